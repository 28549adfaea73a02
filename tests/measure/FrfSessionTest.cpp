// The session in FRF mode: two channels from one trigger on the simulated
// hammer and structure, the estimator fed per counted capture, and what the
// FRF mode refuses.
#include "SessionRig.h"

#include "measure/FileRun.h"
#include "platform/Simulation.h"
#include "spectrum/ModeFinder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

TAcquisitionSettings FrfAcquisition(int averages = 5) {
    TAcquisitionSettings a;
    a.SamplesPerSec = 48000;
    a.SigLenSamples = 32768;
    a.EndFrequency = 24000;
    a.ForcePos = 32768.0 / 48000;
    a.AveragingKind = akLinearFinite;
    a.MaxAverages = averages;
    a.ResetMode = rsAuto;
    return a;
}

struct FrfRig : SessionRig {
    FrfRig() : SessionRig(HammerAndStructure(), FrfAcquisition()) {
        session.SetMeasurement(mtFrf);
    }
};

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(FrfSession, FindsTheSimulatedStructuresModes) {
    FrfRig r;
    r.session.Start();
    ASSERT_TRUE(r.rig.AdvanceUntil([&] { return r.session.State() == ssFinished; }, 20000));
    EXPECT_EQ(r.session.AverageCount(), 5u);
    EXPECT_EQ(r.session.Frf.Averaged(), 5);
    EXPECT_EQ(r.session.SignalIn.ChannelCount(), 2);

    const std::vector<TMode> modes = TModeFinder().Find(r.session.Frf);
    const TSimulation sim = HammerAndStructure();
    ASSERT_EQ(modes.size(), sim.Modes.size());
    for (size_t i = 0; i < modes.size(); ++i) {
        SCOPED_TRACE(i);
        // The simulated modes' own frequencies and damping, read back from
        // the measured H1 of two channels.
        EXPECT_NEAR(modes[i].Frequency, sim.Modes[i].FrequencyHz, 0.005 * sim.Modes[i].FrequencyHz);
        EXPECT_NEAR(modes[i].DampingRatio, sim.Modes[i].Zeta, 0.1 * sim.Modes[i].Zeta);
    }
    // The force channel is analysed as in the spectrum mode.
    EXPECT_EQ(r.session.SpectrumAnalyzerForce.Stats().Averaged(), 5u);
    EXPECT_EQ(r.session.RawResponse().Length(), r.session.RawSignal().Length());
}

TEST(FrfSession, AForceWindowCutsEveryCaptureAgain) {
    FrfRig r;
    r.session.Start();
    ASSERT_TRUE(r.rig.AdvanceUntil([&] { return r.session.AverageCount() == 3; }, 20000));
    r.session.Stop();
    const TVec before = r.session.Frf.H();
    const double pos = r.session.ForcePos();
    r.session.SetForcePos(0.002); // cuts the force well before its end
    EXPECT_EQ(r.session.Frf.Averaged(), 3);
    double changed = 0;
    for (int k = 0; k < before.Length(); ++k)
        changed = std::max(changed, std::abs(r.session.Frf.H().C(k) - before.C(k)));
    EXPECT_GT(changed, 0);
    // Back where it was: the very same sums as before, not a fourth capture.
    r.session.SetForcePos(pos);
    EXPECT_EQ(r.session.Frf.Averaged(), 3);
    for (int k = 0; k < before.Length(); ++k)
        ASSERT_EQ(r.session.Frf.H().C(k), before.C(k)) << "line " << k;
}

TEST(FrfSession, RefusesWhatMakesNoFrf) {
    {
        SessionRig r(HammerAndStructure(), FrfAcquisition());
        r.session.SetRecordingMode(rmContinuous);
        EXPECT_EQ(ErrorOf([&] { r.session.SetMeasurement(mtFrf); }),
                  TMeasureSession::FrfContinuousMessage);
        EXPECT_EQ(r.session.Measurement(), mtSpectrum);
        EXPECT_EQ(r.session.SignalIn.ChannelCount(), 1);
    }
    {
        SessionRig r(HammerAndStructure(), FrfAcquisition());
        r.session.SetAveragingKind(akPeakHold);
        EXPECT_EQ(ErrorOf([&] { r.session.SetMeasurement(mtFrf); }),
                  "Peak hold does not apply to an FRF");
    }
    {
        // A spectrum window is no reason to refuse: the FRF uses the
        // rectangular one, and the spectrum gets its own back.
        SessionRig r(HammerAndStructure(), FrfAcquisition());
        r.session.SetWindow(wtHanning);
        r.session.SetMeasurement(mtFrf);
        EXPECT_EQ(r.session.Measurement(), mtFrf);
        EXPECT_EQ(r.session.SpectrumAnalyzerForce.Window(), wtRectangular);
        r.session.SetWindow(wtFlatTop); // chosen while in FRF mode
        EXPECT_EQ(r.session.SpectrumAnalyzerForce.Window(), wtRectangular);
        r.session.SetMeasurement(mtSpectrum);
        EXPECT_EQ(r.session.SpectrumAnalyzerForce.Window(), wtFlatTop);
        EXPECT_EQ(r.session.SpectrumWindow(), wtFlatTop);
    }
    FrfRig r;
    EXPECT_EQ(ErrorOf([&] { r.session.SetAveragingKind(akPeakHold); }),
              "Peak hold does not apply to an FRF");
    EXPECT_EQ(ErrorOf([&] { r.session.SetRecordingMode(rmContinuous); }),
              TMeasureSession::FrfContinuousMessage);
    TFrfOptions o;
    o.Calibration.ForceSensitivity = 2.25; // the response left uncalibrated
    EXPECT_NE(ErrorOf([&] { r.session.SetFrfOptions(o); }).find("Calibrate both channels"),
              std::string::npos);
    o.Calibration.ResponseSensitivity = 10;
    o.Calibration.ResponseUnit = ruPascal;
    o.Type = ftMobility;
    EXPECT_NE(ErrorOf([&] { r.session.SetFrfOptions(o); }), "");
    // Refused options leave the ones in force.
    EXPECT_EQ(r.session.FrfOptions().Calibration.ForceSensitivity, 0);
    EXPECT_EQ(r.session.FrfOptions().Type, ftAccelerance);
    // Back to the spectrum: one channel again.
    r.session.SetMeasurement(mtSpectrum);
    EXPECT_EQ(r.session.SignalIn.ChannelCount(), 1);
    EXPECT_EQ(r.session.SignalIn.TriggerChannel(), chLeft);
}

TEST(FrfSession, AMonoFileIsRefusedBeforeItRuns) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "harkon3-frf-mono.wav").string();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> x(48000, 0);
    for (int k = 0; k < 48; ++k) x[24000 + k] = short(16000 * std::sin(M_PI * k / 48));
    sf_writef_short(f, x.data(), sf_count_t(x.size()));
    sf_close(f);

    FrfRig r;
    TFileRun run(r.session);
    const std::string e = ErrorOf([&] { run.Run({path, 48000, 48000, 1}, 16); });
    EXPECT_NE(e.find("has one channel"), std::string::npos) << e;
    EXPECT_EQ(r.seen.Captures.size(), 0u);
    std::filesystem::remove(path);
}

// The FRF put aside for the spectrum comes back as it was; a force window
// moved meanwhile rebuilds it from its kept hits, exactly as a drag of the
// marker in FRF mode would have.
TEST(FrfSession, AFrfPutAsideComesBackWithTheForceWindowAsItIsNow) {
    auto strikes = [](FrfRig& r, int n) {
        r.session.Start();
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(r.NextCapture()) << i;
        r.session.Stop();
    };
    const double moved = 0.02;
    FrfRig direct;
    strikes(direct, 3);
    direct.session.SetForcePos(moved);

    FrfRig aside;
    strikes(aside, 3);
    TVec kept;
    kept.Copy(aside.session.Frf.H());
    aside.session.SetMeasurement(mtSpectrum);
    EXPECT_EQ(aside.session.AverageCount(), 0u);
    aside.session.SetMeasurement(mtFrf);
    ASSERT_EQ(aside.session.Frf.Averaged(), 3);
    EXPECT_EQ(aside.session.Hits().size(), 3u);
    for (int k = 0; k < kept.Length(); ++k)
        ASSERT_EQ(aside.session.Frf.H().C(k), kept.C(k)) << k;

    aside.session.SetMeasurement(mtSpectrum);
    aside.session.SetForcePos(moved);
    aside.session.SetMeasurement(mtFrf);
    ASSERT_EQ(aside.session.Frf.Averaged(), 3);
    EXPECT_EQ(aside.session.AverageCount(), 3u);
    const TVec& h = aside.session.Frf.H();
    const TVec& want = direct.session.Frf.H();
    ASSERT_EQ(h.Length(), want.Length());
    double worst = 0, top = 0;
    for (int k = 0; k < want.Length(); ++k) {
        worst = std::max(worst, std::abs(h.C(k) - want.C(k)));
        top = std::max(top, std::abs(want.C(k)));
    }
    EXPECT_LE(worst, 1e-12 * top);
}
