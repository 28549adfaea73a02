// The simulated hammer and beam recorded at its far end (a roving-hammer
// test's last point) and averaged over few strikes: above the beam's four
// modes the FRF is smooth and its scatter grows as the force falls. The fit
// used to lay a stable pole on that scatter and report it as a fifth mode
// (near 1.9 kHz, |H| a thousandth of the modes'); only the beam's modes are
// modes.
#include "measure/FileRun.h"
#include "measure/MeasureSession.h"
#include "measure/SimulatedRecording.h"
#include "modal/EstimatorFit.h"
#include "platform/SimulatedBeam.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BeamNoiseFit, OnlyTheBeamsModesAreReportedOverItsNoise) {
    TTempFolder dir;
    const std::string wav = dir / "point9.wav";
    TSimulation sim = HammerAndBeam(TSimulatedBeam().Length);
    sim.Seed = 9;
    WriteSimulatedRecording(wav, sim, 12.0);

    const struct {
        int Length, Averages;
    } cases[] = {{8192, 2}, {16384, 2}, {65536, 3}};
    const TSimulatedBeam beam;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Length) + " samples, " + std::to_string(c.Averages) +
                     " averages");
        TMeasureSession session(nullptr, nullptr, nullptr);
        TAcquisitionSettings a;
        a.SigLenSamples = c.Length;
        a.ForcePos = double(c.Length) / a.SamplesPerSec;
        a.AveragingKind = akLinearFinite;
        a.MaxAverages = c.Averages;
        session.ApplyTriggerSettings(TTriggerSettings::StartDefaults());
        session.Apply(a);
        session.SetMeasurement(mtFrf);
        session.SetHitStoreBudget(0);
        TFileRun run(session);
        run.Run({wav, a.SamplesPerSec, int64_t(12.0 * a.SamplesPerSec), 2}, 16);
        ASSERT_EQ(session.Frf.Averaged(), c.Averages);
        const std::vector<TMode> modes = FitEstimatorModes(session.Frf);
        ASSERT_EQ(modes.size(), std::size_t(TSimulatedBeam::ModeCount))
            << "last at " << modes.back().Frequency << " Hz";
        for (int n = 0; n < TSimulatedBeam::ModeCount; ++n)
            EXPECT_NEAR(modes[n].Frequency, beam.FrequencyHz(n), 0.005 * beam.FrequencyHz(n));
    }
}

} // namespace
