#include "spectrum/ModeFinder.h"
#include "spectrum/FrfRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace frfrig;

namespace {

const double kPi = std::numbers::pi;

std::string Describe(const std::vector<TMode>& modes) {
    std::ostringstream s;
    for (const TMode& m : modes)
        s << "  " << m.Frequency << " Hz, zeta " << m.DampingRatio << ", |H| " << m.Magnitude
          << "\n";
    return s.str();
}

// Receptance-like magnitudes of single modes on a grid of lines, for the
// rule tests: |H|^2 = sum 1 / ((f0^2 - f^2)^2 + (2 z f0 f)^2) per mode, plus extras.
TVec Magnitudes(int n, double hz, const std::vector<std::pair<double, double>>& modes) {
    TVec h(n);
    for (int k = 0; k < n; ++k) {
        const double f = k * hz;
        std::complex<double> sum = 0;
        for (auto [f0, z] : modes)
            sum += 1.0 / std::complex<double>(f0 * f0 - f * f, 2 * z * f0 * f);
        h[k] = std::abs(sum);
    }
    return h;
}

} // namespace

TEST(ModeFinder, FindsTheThreeModesOfTheSimulatedStructure) {
    const TScenario& s = ThreeModes();
    TFrfEstimator e = Measure(s, s.Settings);
    TModeFinder finder;
    finder.Search().MinFrequency = 50;
    std::vector<TMode> modes = finder.Find(e);
    ASSERT_EQ(modes.size(), s.Modes.size()) << Describe(modes);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const TModeSpec& want = s.Modes[i];
        const double tol = std::max(0.001 * want.Frequency, e.HzRes() / 2);
        EXPECT_NEAR(modes[i].Frequency, want.Frequency, tol) << Describe(modes);
        EXPECT_NEAR(modes[i].DampingRatio, want.Zeta, 0.05 * want.Zeta) << Describe(modes);
        const double peak = std::abs(Accelerance(s.Modes, 2 * kPi * modes[i].Frequency));
        EXPECT_NEAR(modes[i].Magnitude, peak, 0.03 * peak);
        EXPECT_EQ(modes[i].Line, static_cast<int>(std::lround(modes[i].Frequency / e.HzRes())));
    }
}

TEST(ModeFinder, ExponentialWindowDampingIsRemoved) {
    const TScenario& s = LightMode();
    TFrfEstimator e = Measure(s, s.Settings);
    TModeFinder finder;
    finder.Search().MinFrequency = 50;
    std::vector<TMode> modes = finder.Find(e);
    ASSERT_EQ(modes.size(), 1u) << Describe(modes);
    EXPECT_NEAR(modes[0].Frequency, 200.0, 0.2);
    EXPECT_NEAR(modes[0].DampingRatio, 0.001, 0.0001) << Describe(modes);

    // The window's own damping, 1/(tau w), is several times the mode's: left
    // in, the estimate is far off.
    const double tau = e.ExpWindowTau();
    EXPECT_GT(1 / (tau * 2 * kPi * 200), 2 * 0.001);
}

TEST(ModeFinder, SideLobesOfARecordThatEndsTooSoonMakeNoModes) {
    // Without the exponential window the 0.1 % mode is cut off by the end of
    // the record: its side-lobes, each a clean local maximum with deep nulls
    // either side, must not count.
    const TScenario& s = LightMode();
    TFrfSettings settings = s.Settings;
    settings.ExpWindowEnd.reset();
    TFrfEstimator e = Measure(s, settings);
    TModeFinder finder;
    finder.Search().MinFrequency = 50;
    for (const TMode& m : finder.Find(e))
        EXPECT_NEAR(m.Frequency, 200.0, 0.5) << "side-lobe taken for a mode";

    // A tone that never decays: a main lobe as narrow as the record allows,
    // with side-lobes; nothing in it is a mode.
    TFrfSettings t;
    t.Length = 8192;
    t.ZeroPadding = 4;
    t.SampleRate = 8192;
    TVec f(8192), x(8192);
    for (int i = 0; i < 8192; ++i) {
        f[i] = i < 3 ? 1.0 : 0.0;
        x[i] = std::sin(2 * kPi * 300.3 * i / 8192);
    }
    TFrfEstimator tone(t);
    tone.Add(f, x, 3);
    EXPECT_EQ(finder.Find(tone).size(), 0u) << Describe(finder.Find(tone));
}

TEST(ModeFinder, NoiseMakesNoModes) {
    // The hammer strikes, but the response is unrelated noise: coherence is
    // low everywhere, so no peak of |H| counts however it looks.
    const TScenario& s = ThreeModes();
    TFrfSettings settings = s.Settings;
    TFrfEstimator e(settings);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 1.0);
    for (const TFrfCapture& c : s.Captures) {
        TVec x(settings.Length);
        for (int i = 0; i < settings.Length; ++i)
            x[i] = noise(rng);
        e.Add(c.Force, x, c.ForceWindow);
    }
    TModeFinder finder;
    finder.Search().MinFrequency = 50;
    EXPECT_EQ(finder.Find(e).size(), 0u) << Describe(finder.Find(e));
}

TEST(ModeFinder, RulesOnSyntheticMagnitudes) {
    // 4096 lines of 0.5 Hz; modes far wider than the record's resolution
    // (0.25 Hz). Each case holds more local maxima than modes, so a finder
    // that took every peak would fail it.
    const int n = 4096;
    const double hz = 0.5;
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> modes;
        std::function<void(TVec&)> edit;
        std::vector<double> want; // frequencies
    } cases[] = {
        {"shoulder on a flank (rule 1)",
         {{300, 0.02}},
         [](TVec& h) {
             // A bump on the upper flank: a local maximum, but towards the
             // mode |H| rises above it before falling 3 dB.
             for (int k = 680; k < 696; ++k)
                 h[k] *= 1 + 0.3 * std::sin(kPi * (k - 680) / 16);
         },
         {300}},
        {"bumps in the floor (rule 2)",
         {{300, 0.02}, {900, 0.01}},
         [](TVec& h) {
             // 4.5 dB bumps between the modes: well formed, but not 6 dB
             // above the lows beside them.
             for (int k = 1100; k < 1300; ++k)
                 h[k] *= 1 + 0.68 * std::pow(std::sin(kPi * (k - 1100) / 20), 2);
         },
         {300, 900}},
        {"peak cut by the end (rule 1)", {{1000, 0.01}, {2040, 0.01}}, nullptr, {1000}},
        {"rise towards 0 Hz (rule 1)",
         {{300, 0.02}},
         [](TVec& h) {
             // As receptance rises at low frequencies; line 0 reads 0.
             h[0] = 0;
             for (int k = 1; k < 4096; ++k)
                 h[k] += 1e-5 / std::pow(k * 0.5, 2);
         },
         {300}},
    };
    for (const Case& c : cases) {
        TVec h = Magnitudes(n, hz, c.modes);
        if (c.edit) c.edit(h);
        int peaks = 0;
        for (int k = 1; k + 1 < n; ++k)
            peaks += h[k] > h[k - 1] && h[k] >= h[k + 1];
        EXPECT_GT(peaks, static_cast<int>(c.want.size())) << c.what;
        TModeSpectrum sp;
        sp.H = &h;
        sp.HzRes = hz;
        sp.RecordResolution = 0.25;
        std::vector<TMode> modes = TModeFinder().Find(sp);
        ASSERT_EQ(modes.size(), c.want.size()) << c.what << "\n" << Describe(modes);
        for (std::size_t i = 0; i < modes.size(); ++i)
            EXPECT_NEAR(modes[i].Frequency, c.want[i], 0.001 * c.want[i]) << c.what;
    }
}

TEST(ModeFinder, HalfPowerDampingAndWindowCorrection) {
    // A single mode with 1.5 % damping on lines of 0.5 Hz: the half-power
    // estimate reads it, and a window time constant is taken off as 1/(tau w).
    TVec h = Magnitudes(2048, 0.5, {{400.2, 0.015}});
    TModeSpectrum sp;
    sp.H = &h;
    sp.HzRes = 0.5;
    sp.RecordResolution = 0.5;
    std::vector<TMode> modes = TModeFinder().Find(sp);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_NEAR(modes[0].Frequency, 400.2 * std::sqrt(1 - 2 * 0.015 * 0.015), 0.01);
    EXPECT_NEAR(modes[0].DampingRatio, 0.015, 0.015 * 0.002);
    sp.ExpWindowTau = 0.1;
    modes = TModeFinder().Find(sp);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_NEAR(modes[0].DampingRatio, 0.015 - 1 / (0.1 * 2 * kPi * modes[0].Frequency),
                0.015 * 0.002);
    // Narrower than the window makes anything: not a mode.
    sp.ExpWindowTau = 0.02;
    EXPECT_EQ(TModeFinder().Find(sp).size(), 0u);
}
