// Five real hammer strikes (five-strikes.wav of the shared data: force and
// acceleration recorded at 25.6 kHz) through the capture path and the modal fit the
// batch command reports. The structure's modes are lightly damped: at
// 1518 Hz and 2640 Hz the half-power band (2 zeta f, 1.2 and 1.4 Hz) is
// narrower than a line (1.5625 Hz), where the fit's damping jitters from
// order to order by more than its tolerance.
#include "measure/FileRun.h"
#include "measure/MeasureSession.h"
#include "modal/EstimatorFit.h"
#include "modal/ModalFit.h"

#include "common/SharedData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Strikes = SharedDataPath("five-strikes.wav");

// The recording's own rate and 24 bits, captures of LENGTH samples with the
// force window over the whole of them, five averages.
void StartOnStrikes(TMeasureSession& session, int length) {
    TAcquisitionSettings a;
    a.SamplesPerSec = 25600;
    a.BitsPerSample = 24;
    a.SigLenSamples = length;
    a.EndFrequency = 12800;
    a.ForcePos = double(length) / 25600;
    a.AveragingKind = akLinearFinite;
    a.MaxAverages = 5;
    session.ApplyTriggerSettings(TTriggerSettings::StartDefaults());
    session.Apply(a);
}

// The five strikes averaged as the examples analyse them: 16384 samples,
// calibrated.
void AverageStrikes(TMeasureSession& session) {
    StartOnStrikes(session, 16384);
    TFrfOptions o;
    o.Calibration.ForceSensitivity = 10;   // mV/N
    o.Calibration.ResponseSensitivity = 1; // mV/(m/s^2)
    o.Calibration.ResponseUnit = ruMetrePerSecond2;
    session.SetFrfOptions(o);
    session.SetMeasurement(mtFrf);
    session.SetHitStoreBudget(0);

    TFileRun run(session);
    const TFileRun::TResult r = run.Run({Strikes, 25600, 25600 / 10 + 5 * 25600, 2}, 24);
    ASSERT_EQ(r.Captures.size(), 5u);
    for (const TCaptureResult& c : r.Captures) {
        EXPECT_TRUE(c.Counted) << c.Index;
        EXPECT_FALSE(c.Clipped) << c.Index;
    }
}

TEST(RealStrikes, EveryModeOfTheMeasuredFrfIsFound) {
    HARKON_NEED_SHARED_DATA(Strikes);
    TMeasureSession session(nullptr, nullptr, nullptr);
    AverageStrikes(session);
    if (HasFatalFailure()) return;

    // The resonances of |H| up to where the force has fallen 10 dB
    // (3.3 kHz): each a peak with the phase turning through 180 degrees.
    const std::vector<double> want = {810.3, 900.0, 1518.2, 2067.1, 2640.3, 3007.3, 3035.2};
    const std::vector<TMode> modes = FitEstimatorModes(session.Frf);
    ASSERT_EQ(modes.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(modes[k].Frequency, want[k], 0.3) << k;
        EXPECT_GT(modes[k].DampingRatio, 0) << k;
        EXPECT_LT(modes[k].DampingRatio, 0.002) << k;
    }
}

// A band as wide as 50 to 6000 Hz holds twice the modes of the excited
// band: the order the fit chooses follows it and finds the modes order 100
// finds, where the old fixed order 64 lost five of them.
TEST(RealStrikes, AWideBandFindsItsModesAtTheOrderItChooses) {
    HARKON_NEED_SHARED_DATA(Strikes);
    TMeasureSession session(nullptr, nullptr, nullptr);
    AverageStrikes(session);
    if (HasFatalFailure()) return;
    const TFrfSet set = EstimatorFrfSet(session.Frf, TFrf{});
    TFitSettings s;
    s.BandLow = 50;
    s.BandHigh = 6000;
    const TModalFit chosen(set, s);
    s.MaxOrder = 100;
    const TModalFit hundred(set, s);
    s.MaxOrder = 64;
    const TModalFit low(set, s);
    EXPECT_TRUE(low.TopOrdersAddModes()) << "order 64 is told to be too low";
    EXPECT_GT(chosen.Stability().MaxOrder(), 64);
    for (double f : {810.3, 900.0, 1518.1, 2640.2, 3007.4, 3668.8, 3689.5, 4127.6, 4391.5}) {
        auto near = [&](const TModalFit& fit) {
            for (const TFittedMode& m : fit.Modes())
                if (std::abs(m.Frequency - f) < 0.005 * f) return m.Frequency;
            return 0.0;
        };
        const double at100 = near(hundred);
        ASSERT_GT(at100, 0) << f << " Hz at order 100";
        EXPECT_NEAR(near(chosen), at100, 0.005 * at100) << f << " Hz";
    }
}

// At high orders the fit lays broad poles on the skirts of the sharp modes
// (0.8 % beside 2640 Hz at 0.026 %) and on the scatter between modes: stable
// in the diagram, and left there, but no modes. A pick by hand still takes
// one.
TEST(RealStrikes, BroadPolesOnASharpModesSkirtAreNotPicked) {
    HARKON_NEED_SHARED_DATA(Strikes);
    TMeasureSession session(nullptr, nullptr, nullptr);
    AverageStrikes(session);
    if (HasFatalFailure()) return;
    const TFrfSet set = EstimatorFrfSet(session.Frf, TFrf{});
    TFitSettings s;
    s.BandLow = 50;
    s.BandHigh = 6000;
    s.MaxOrder = 140;
    const TModalFit fit(set, s);
    auto near = [](double f, double g) { return std::abs(f - g) < 0.01 * g; };
    int sharp = 0;
    for (const TFittedMode& m : fit.Modes()) {
        EXPECT_LT(m.DampingRatio, 0.002) << m.Frequency << " Hz";
        sharp += near(m.Frequency, 2640.3);
    }
    EXPECT_EQ(sharp, 1) << "one mode at 2640 Hz";
    const auto& poles = fit.Stability().Poles();
    int skirt = -1;
    for (int i = 0; i < int(poles.size()); ++i)
        if (near(poles[i].Frequency, 2640.3) &&
            poles[i].DampingRatio > 0.005 && poles[i].Stable >= 2)
            skirt = i;
    ASSERT_GE(skirt, 0) << "the diagram keeps the broad pole";
    s.Poles = {skirt};
    const TModalFit picked(set, s, fit.SharedStability());
    ASSERT_EQ(picked.Modes().size(), 1u);
    EXPECT_GT(picked.Modes()[0].DampingRatio, 0.005);
}

// Captures of 1.28 s on strikes 1 s apart: each holds the strike that
// triggered it and the next, a double hit about 1 s after the first,
// whichever of the two is the harder.
TEST(RealStrikes, ASecondStrikeInALongCaptureIsADoubleHit) {
    HARKON_NEED_SHARED_DATA(Strikes);
    TMeasureSession session(nullptr, nullptr, nullptr);
    StartOnStrikes(session, 32768);
    session.SetMeasurement(mtFrf);
    session.SetHitStoreBudget(0);
    TFileRun run(session);
    const TFileRun::TResult r = run.Run({Strikes, 25600, 25600 / 10 + 5 * 25600, 2}, 24);
    ASSERT_GE(r.Captures.size(), 2u);
    for (size_t i = 0; i + 1 < r.Captures.size(); ++i) {
        const TCaptureResult& c = r.Captures[i];
        EXPECT_TRUE(c.Quality.DoubleHit) << c.Index;
        EXPECT_NEAR(c.Quality.SecondHitDelayS, 1.0, 0.05) << c.Index;
    }
    // The average of such captures is too narrow a band for the default
    // order; the refusal names the band it found, as a band the hammer
    // excited (the band is the way out, not an order the user never gave),
    // and names no option: a command or a view words that.
    const TFrfSet set = EstimatorFrfSet(session.Frf, TFrf{});
    std::string message;
    std::optional<TFitBandError::TKind> kind;
    try {
        FitSettingsFor(TFitSettings{}, set);
    } catch (const TFitBandError& e) {
        message = e.what();
        kind = e.Kind();
    }
    EXPECT_NE(message.find("The band the hammer excited, 0 to "), std::string::npos) << message;
    EXPECT_EQ(kind, TFitBandError::fbExcitedNarrow) << message;
    EXPECT_EQ(message.find("--"), std::string::npos) << message;
}

} // namespace
