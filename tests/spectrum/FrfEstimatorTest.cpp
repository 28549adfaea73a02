/*
 * Tests of the two-channel FRF estimator. A force record and a response record go in through Add,
 * either alone or as a capture, or many at once through Rebuild; the estimator keeps the sums Gff,
 * Gxx and Gfx, and H1, H2 and the coherence are read from them. The tests check H1 against the
 * analytic accelerance of the rig's three-mode scenario, the division by jω for mobility and
 * receptance, calibration into engineering units, the bias that noise gives each estimator, line
 * counts under zero padding, the averaging kinds, the force and exponential windows, and that bad
 * settings or captures are refused without changing state. Many checks compare bits through
 * SameBits, so two results must come from the same arithmetic, not merely lie close.
 */
#include "spectrum/FrfEstimator.h"
#include "common/ErrorOf.h"
#include "spectrum/FrfRig.h"
#include "spectrum/Windows.h"

#include <gtest/gtest.h>
#include <random>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace frfrig;

namespace {

const double kPi = std::numbers::pi;

// Equal only when the lengths, the complex flags and all ValueCount doubles match byte for byte.
// Because memcmp compares bits, a NaN equals a NaN with the same bits, while +0 and -0 differ.
bool SameBits(const TVec& a, const TVec& b) {
    return a.Length() == b.Length() && a.Complex() == b.Complex() &&
           std::memcmp(a.Values(), b.Values(), sizeof(double) * a.ValueCount()) == 0;
}

} // namespace

TEST(FrfEstimator, H1MatchesTheAnalyticAccelerance) {
    const TScenario& s = ThreeModes();
    TFrfEstimator e = Measure(s, s.Settings);
    ASSERT_EQ(e.Averaged(), 5);
    EXPECT_EQ(e.Unit(), "(m/s^2)/N");
    // 16384 lines from a 32768-point transform at 48 kHz, so the lines lie 48000 / 32768 ≈ 1.46 Hz
    // apart.
    EXPECT_EQ(e.Lines(), 16384);
    EXPECT_DOUBLE_EQ(e.HzRes(), 48000.0 / 32768);

    // The band the hammer excited: where Gff is within 10 dB of its maximum.
    const double top = e.ExcitedBandLimit(10);
    // The hammer must excite at least up to 2 kHz, or the band checked below would be too narrow
    // to mean much.
    EXPECT_GT(top, 2000.0);
    int lines = 0, good = 0;
    double worst = 0;
    for (int k = 0; k < e.Lines(); ++k) {
        const double f = e.Frequency(k);
        if (f < 50 || f > top) continue;
        const TCplx a = Accelerance(s.Modes, 2 * kPi * f);
        // The error is relative to the analytic value, so it grows wherever |a| is small; the 95 %
        // allowance leaves room for such lines.
        const double err = std::abs(e.H1().C(k) - a) / std::abs(a);
        ++lines;
        if (err < 0.02) ++good;
        worst = std::max(worst, err);
    }
    // At 1.46 Hz per line, 50 Hz to 2 kHz alone holds about 1330 lines, so fewer than 1000 means
    // the band came out far too small.
    ASSERT_GT(lines, 1000);
    EXPECT_GE(good, 0.95 * lines) << good << " of " << lines << " lines within 2 %; worst "
                                  << worst;

    // Coherence near 1 around every resonance.
    for (const TModeSpec& m : s.Modes) {
        for (int k = 0; k < e.Lines(); ++k) {
            const double f = e.Frequency(k);
            // Only the lines within ±ζ of each mode's frequency are checked: for a mode at 1000 Hz
            // with ζ = 0.01, that is 990 to 1010 Hz.
            if (f < m.Frequency * (1 - m.Zeta) || f > m.Frequency * (1 + m.Zeta)) continue;
            EXPECT_GE(e.Coherence()[k], 0.99) << f << " Hz";
        }
    }
}

// With one noise-free capture, H1 = Gfx/Gff and H2 = Gxx/Gxf agree and the coherence is 1, so only
// rounding separates them.
TEST(FrfEstimator, OneNoiseFreeCaptureGivesEqualEstimatorsAndFullCoherence) {
    const TScenario& s = ThreeModes();
    TFrfSettings settings = s.Settings;
    settings.Length = 8192;
    std::vector<double> fN, a;
    Simulate(s.Modes, TStrike{}, settings.Length, settings.SampleRate, fN, a);
    TVec force(settings.Length), response(settings.Length);
    const TFrfCalibration& c = settings.Calibration;
    for (int i = 0; i < settings.Length; ++i) {
        // The check compares H1 with H2 and the coherence with 1, and no common gain changes
        // those. The response is divided by 9.80665 to turn m/s^2 into g before the mV/g
        // sensitivity is applied.
        force[i] = fN[i] * c.ForceSensitivity / 10;
        response[i] = a[i] / 9.80665 * c.ResponseSensitivity / 10;
    }
    TFrfEstimator e(settings);
    e.Add(force, response);
    for (int k = 1; k < e.Lines(); k += 7) {
        EXPECT_NEAR(std::abs(e.H1().C(k) - e.H2().C(k)), 0.0, 1e-9 * std::abs(e.H1().C(k))) << k;
        EXPECT_NEAR(e.Coherence()[k], 1.0, 1e-9) << k;
    }
    // H is the chosen estimator.
    EXPECT_EQ(&e.H(), &e.H1());
    settings.Estimate = feH2;
    e.Configure(settings);
    EXPECT_EQ(&e.H(), &e.H2());
}

// Mobility is accelerance / jω and receptance is accelerance / (jω)². At 100 Hz, jω = j628.3, so
// mobility is accelerance scaled down by 628.3 and turned by -90°.
TEST(FrfEstimator, MobilityAndReceptanceDivideByJOmega) {
    const TScenario& s = ThreeModes();
    TFrfSettings settings = s.Settings;
    TFrfEstimator acc = Measure(s, settings);
    settings.Type = ftMobility;
    TFrfEstimator mob = Measure(s, settings);
    settings.Type = ftReceptance;
    TFrfEstimator rec = Measure(s, settings);
    EXPECT_EQ(mob.Unit(), "(m/s)/N");
    EXPECT_EQ(rec.Unit(), "m/N");
    for (const TFrfEstimator* e : {&mob, &rec})
        for (const TVec* h : {&e->H1(), &e->H2()}) {
            EXPECT_EQ(h->C(0), TCplx(0, 0));
        }
    for (int k = 1; k < acc.Lines(); ++k) {
        const TCplx jw(0, 2 * kPi * acc.Frequency(k));
        for (int which = 0; which < 2; ++which) {
            const TCplx a = which ? acc.H2().C(k) : acc.H1().C(k);
            const TCplx m = which ? mob.H2().C(k) : mob.H1().C(k);
            const TCplx r = which ? rec.H2().C(k) : rec.H1().C(k);
            // The tolerance is relative, 1e-9 of the expected value, so it holds from the lowest
            // line up to the highest.
            ASSERT_LE(std::abs(m - a / jw), 1e-9 * std::abs(a / jw)) << "line " << k;
            ASSERT_LE(std::abs(r - a / (jw * jw)), 1e-9 * std::abs(a / (jw * jw))) << "line " << k;
        }
    }
    // The sums and the coherence do not depend on the type.
    EXPECT_TRUE(SameBits(acc.Gfx(), mob.Gfx()));
    for (int k = 0; k < acc.Lines(); ++k) {
        ASSERT_NEAR(mob.Coherence()[k], acc.Coherence()[k], 1e-12) << "line " << k;
        ASSERT_NEAR(rec.Coherence()[k], acc.Coherence()[k], 1e-12) << "line " << k;
    }
}

TEST(FrfEstimator, CalibrationGivesEngineeringUnitAutospectra) {
    // A sine on line 64 of a 1024-sample record reads its amplitude in the
    // spectrum mode, so its autospectrum line is the amplitude squared.
    // Force: 2 mV/N at 2 V full scale, so 10 % FS = 0.2 V = 100 N.
    // Response: 100 mV/g at 1 V full scale, so 10 % FS = 0.1 V = 1 g.
    TFrfSettings s;
    s.Length = 1024;
    s.SampleRate = 1024;
    s.Calibration.ForceSensitivity = 2;
    s.Calibration.ForceVoltsFullScale = 2;
    s.Calibration.ResponseSensitivity = 100;
    s.Calibration.ResponseUnit = ruG;
    TVec f(1024), x(1024);
    for (int i = 0; i < 1024; ++i) {
        f[i] = 10 * std::sin(2 * kPi * 64 * i / 1024);
        x[i] = 10 * std::cos(2 * kPi * 64 * i / 1024);
    }
    struct Case {
        TResponseUnit unit;
        double responseVoltsFullScale;
        double responseAmplitude; // m/s^2 or Pa
        const char* hUnit;
    } cases[] = {{ruG, 1, 9.80665, "(m/s^2)/N"},
                 {ruMetrePerSecond2, 1, 1.0, "(m/s^2)/N"},
                 {ruPascal, 1, 1.0, "Pa/N"},
                 // 0.5 V at full scale: 10 % FS = 0.05 V = 0.5 g.
                 {ruG, 0.5, 0.5 * 9.80665, "(m/s^2)/N"}};
    for (const Case& c : cases) {
        s.Calibration.ResponseUnit = c.unit;
        s.Calibration.ResponseVoltsFullScale = c.responseVoltsFullScale;
        TFrfEstimator e(s);
        e.Add(f, x);
        // The same capture is added twice. The averaged autospectrum still reads the
        // single-capture value, which shows that ForceAutoSpectrum divides the sum by the count.
        e.Add(f, x);
        TVec gf, gx;
        e.ForceAutoSpectrum(gf);
        e.ResponseAutoSpectrum(gx);
        EXPECT_NEAR(gf[64], 100.0 * 100.0, 1e-6);
        EXPECT_NEAR(gx[64], c.responseAmplitude * c.responseAmplitude, 1e-9);
        EXPECT_NEAR(gf[63], 0.0, 1e-9);
        // cos over sin: H = A/F * e^{j pi/2}.
        const TCplx want = TCplx(0, c.responseAmplitude / 100.0);
        EXPECT_NEAR(std::abs(e.H1().C(64) - want), 0.0, 1e-12);
        EXPECT_EQ(e.Unit(), c.hUnit);
    }
    // Uncalibrated: percent of full scale on both sides.
    s.Calibration = TFrfCalibration{};
    TFrfEstimator e(s);
    e.Add(f, x);
    TVec gf;
    e.ForceAutoSpectrum(gf);
    // Uncalibrated, the force amplitude of 10 % FS squares to 100, and H = x/f reads j, because
    // both channels have amplitude 10.
    EXPECT_NEAR(gf[64], 100.0, 1e-9);
    EXPECT_EQ(e.Unit(), "FS/FS");
    EXPECT_NEAR(std::abs(e.H1().C(64) - TCplx(0, 1)), 0.0, 1e-12);
}

// Noise on one channel only, over many captures of a broadband force
// through a pure gain g: noise on the response leaves H1 unbiased and lifts
// H2 by (1 + N/S); noise on the force lowers H1 by the same factor and
// leaves H2 alone. Either way the coherence is 1 / (1 + N/S), N/S being the
// noise power over the power it is added to.
TEST(FrfEstimator, NoiseOnOneChannelBiasesTheOtherEstimator) {
    // 400 captures give each line a scatter of about 1/sqrt(400) = 5 %. Averaging over 511 lines
    // brings that far below the 0.01 tolerance.
    constexpr int length = 1024, captures = 400;
    constexpr double g = 0.5, signal = 10, noise = 2.5; // %FS RMS
    struct TCase {
        const char* Name;
        bool NoiseOnResponse;
        double NoiseToSignal; // noise power over the noisy channel's signal power
        double H1OverG, H2OverG;
    };
    const double onResponse = (noise * noise) / (g * g * signal * signal); // 0.25
    const double onForce = (noise * noise) / (signal * signal);            // 0.0625
    // The expected ratios: with noise on the response, H2 reads 1.25 g; with noise on the force,
    // H1 reads g / 1.0625 ≈ 0.941 g.
    const TCase cases[] = {
        {"noise on the response", true, onResponse, 1.0, 1 + onResponse},
        {"noise on the force", false, onForce, 1 / (1 + onForce), 1.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrfSettings s;
        s.Length = length;
        s.SampleRate = 1024;
        TFrfEstimator e(s);
        // Each case restarts the generator from seed 7, so the run repeats the same way every
        // time.
        std::mt19937 rng(7);
        std::normal_distribution<double> sig(0, signal), nse(0, noise);
        TVec f(length), x(length);
        for (int n = 0; n < captures; ++n) {
            for (int i = 0; i < length; ++i) {
                const double clean = sig(rng);
                f[i] = clean + (c.NoiseOnResponse ? 0 : nse(rng));
                x[i] = g * clean + (c.NoiseOnResponse ? nse(rng) : 0);
            }
            e.Add(f, x);
        }
        // Means over the lines; each line's scatter is about 1/sqrt(captures).
        double h1 = 0, h2 = 0, coh = 0;
        const int lines = e.Lines();
        for (int k = 1; k < lines; ++k) {
            h1 += e.H1().C(k).real();
            h2 += e.H2().C(k).real();
            coh += e.Coherence()[k];
        }
        h1 /= (lines - 1) * g;
        h2 /= (lines - 1) * g;
        coh /= lines - 1;
        EXPECT_NEAR(h1, c.H1OverG, 0.01);
        EXPECT_NEAR(h2, c.H2OverG, 0.01);
        EXPECT_NEAR(coh, 1 / (1 + c.NoiseToSignal), 0.01);
    }
}

TEST(FrfEstimator, ZeroPaddingSetsTheLinesAsTheSpectrumModeDoes) {
    struct Case {
        int length, padding, fft;
    } cases[] = {{1024, 1, 1024}, {1024, 4, 4096}, {1000, 1, 1024}, {3000, 2, 8192}, {2, 1, 2}};
    for (const Case& c : cases) {
        TFrfSettings s;
        s.Length = c.length;
        s.ZeroPadding = c.padding;
        s.SampleRate = 1000;
        TFrfEstimator e(s);
        EXPECT_EQ(e.FFTLength(), c.fft) << c.length << " x" << c.padding;
        EXPECT_EQ(e.Lines(), c.fft / 2);
        EXPECT_DOUBLE_EQ(e.HzRes(), 1000.0 / c.fft);
    }
}

TEST(FrfEstimator, AveragingKinds) {
    const TScenario& full = ThreeModes();
    TFrfSettings s = full.Settings;
    s.Length = 4096;
    std::vector<TFrfCapture> caps(4);
    // Each capture keeps the first 4096 samples of one of the scenario's first four captures,
    // together with its force window.
    for (int i = 0; i < 4; ++i) {
        caps[i].Force.Size(4096, false);
        caps[i].Responses.resize(1);
        caps[i].Responses[0].Size(4096, false);
        std::memcpy(caps[i].Force.Values(), full.Captures[i].Force.Values(), 4096 * sizeof(double));
        std::memcpy(caps[i].Responses[0].Values(), full.Captures[i].Responses[0].Values(),
                    4096 * sizeof(double));
        caps[i].ForceWindow = full.Captures[i].ForceWindow;
    }
    // Builds a fresh estimator with the given settings and adds the listed captures in their
    // order.
    auto fresh = [&](TFrfSettings settings, std::vector<int> which) {
        TFrfEstimator e(settings);
        for (int i : which)
            e.Add(caps[i]);
        return e;
    };

    // None: the last capture only.
    TFrfSettings none = s;
    none.Averaging = avNone;
    // avNone keeps only the last capture: after three captures the sums equal those of capture 2
    // alone, bit for bit.
    TFrfEstimator a = fresh(none, {0, 1, 2});
    EXPECT_EQ(a.Averaged(), 1);
    TFrfEstimator b = fresh(none, {2});
    EXPECT_TRUE(SameBits(a.Gfx(), b.Gfx()));
    EXPECT_TRUE(SameBits(a.H1(), b.H1()));

    // Finite: the third capture of a 2-average is refused and changes nothing.
    TFrfSettings finite = s;
    finite.Averaging = avLinear;
    finite.Averages = 2;
    TFrfEstimator c = fresh(finite, {0, 1});
    EXPECT_TRUE(c.Finished());
    // Once a finite average is full, Add returns false and leaves the sums exactly as they were.
    EXPECT_FALSE(c.Add(caps[2]));
    EXPECT_EQ(c.Averaged(), 2);
    EXPECT_TRUE(SameBits(c.Gff(), fresh(finite, {0, 1}).Gff()));

    // Infinite: sums of every capture; dropping one by rebuilding equals never
    // having had it, bit for bit.
    TFrfSettings inf = s;
    inf.Averaging = avLinearInf;
    TFrfEstimator d = fresh(inf, {0, 1, 2, 3});
    EXPECT_EQ(d.Averaged(), 4);
    std::vector<TFrfCapture> kept = {caps[0], caps[2], caps[3]};
    // The rebuilt sums must equal fresh sums over captures 0, 2 and 3 in that order. Taking
    // capture 1's terms back out of the four-capture sums would leave rounding that breaks this
    // bit comparison.
    d.Rebuild(kept);
    TFrfEstimator want = fresh(inf, {0, 2, 3});
    EXPECT_EQ(d.Averaged(), 3);
    for (auto pair :
         {std::make_pair(&d.Gff(), &want.Gff()), std::make_pair(&d.Gxx(), &want.Gxx()),
          std::make_pair(&d.Gfx(), &want.Gfx()), std::make_pair(&d.H1(), &want.H1()),
          std::make_pair(&d.H2(), &want.H2()), std::make_pair(&d.Coherence(), &want.Coherence())})
        EXPECT_TRUE(SameBits(*pair.first, *pair.second));
    // The sums are sums: Gff over four captures is the sum of the single ones.
    TFrfEstimator all = fresh(inf, {0, 1, 2, 3});
    double single = 0;
    for (int i = 0; i < 4; ++i)
        single += fresh(inf, {i}).Gff()[10];
    // Gff holds the plain sum over the captures, not their mean.
    EXPECT_NEAR(all.Gff()[10], single, 1e-12 * single);
    TVec avg;
    all.ForceAutoSpectrum(avg);
    // ForceAutoSpectrum divides the sum by the count: four captures give the sum / 4.
    EXPECT_NEAR(avg[10], single / 4, 1e-12 * single);

    d.Reset();
    EXPECT_EQ(d.Averaged(), 0);
    // Reset clears both the count and the sums.
    EXPECT_EQ(d.Gff()[10], 0.0);
}

TEST(FrfEstimator, ForceWindowCutsTheForceChannelOnly) {
    TFrfSettings s;
    s.Length = 256;
    s.SampleRate = 256;
    TVec f(256), x(256), fCut(256), xNoisy(256);
    for (int i = 0; i < 256; ++i) {
        f[i] = i < 10 ? std::sin(kPi * i / 10) : 0.3 * std::sin(0.7 * i); // pulse, then rubbish
        fCut[i] = i < 10 ? f[i] : 0.0;
        x[i] = std::exp(-i / 40.0) * std::sin(0.5 * i);
    }
    TFrfEstimator cut(s), clean(s), whole(s);
    // The third argument is where the force window ends: force samples from 10 on are zeroed, and
    // the response keeps every sample.
    cut.Add(f, x, 10);
    clean.Add(fCut, x);
    whole.Add(f, x);
    EXPECT_TRUE(SameBits(cut.Gfx(), clean.Gfx()));
    EXPECT_TRUE(SameBits(cut.Gxx(), whole.Gxx())); // the response keeps every sample
    EXPECT_FALSE(SameBits(cut.Gff(), whole.Gff()));
    // A window beyond the record, or before it, is clamped.
    TFrfEstimator beyond(s), before(s);
    // A window end past the record keeps the whole force. A negative end keeps none of it, which
    // leaves Gff all zero.
    beyond.Add(f, x, 100000);
    before.Add(f, x, -5);
    EXPECT_TRUE(SameBits(beyond.Gff(), whole.Gff()));
    EXPECT_EQ(before.Gff().Max(), 0.0);
    // With Gff zero, H and the coherence would be 0/0; the estimator writes 0 there instead.
    EXPECT_EQ(before.H1().C(3), TCplx(0, 0)); // no force: H reads 0, not NaN
    EXPECT_EQ(before.Coherence()[3], 0.0);
}

TEST(FrfEstimator, ExponentialWindow) {
    TVec w;
    ExponentialWindow(w, 5, 1.0);
    ASSERT_EQ(w.Length(), 5);
    // The window falls geometrically to the end value at its last sample. An end of 1 % over 5
    // samples gives r = 0.01^(1/4) ≈ 0.316, so the weights are 1, 0.316, 0.1, 0.0316 and 0.01.
    const double r = std::pow(0.01, 0.25);
    for (int n = 0; n < 5; ++n)
        EXPECT_NEAR(w[n], std::pow(r, n), 1e-15) << n;
    // 48001 samples at 48 kHz span exactly 1 s, and falling to 1 % over that span gives τ = 1 / ln
    // 100 ≈ 0.217 s.
    EXPECT_NEAR(ExponentialWindowTau(48001, 1.0 / 48000, 1.0), 1.0 / std::log(100.0), 1e-15);
    // The end must lie strictly between 0 and 100 %: 0 and 100 are refused as well as values
    // outside that range, and so is NaN.
    for (double bad : {0.0, -1.0, 100.0, 150.0, std::nan("")})
        EXPECT_EQ(ErrorOf([&] { ExponentialWindow(w, 5, bad); }),
                  "The exponential window's end value must lie between 0 and 100 %")
            << bad;

    // Both channels are weighted: an estimator with the window equals one fed
    // windowed samples by hand.
    TFrfSettings s;
    s.Length = 512;
    s.SampleRate = 512;
    TVec f(512), x(512), fw(512), xw(512);
    ExponentialWindow(w, 512, 5.0);
    for (int i = 0; i < 512; ++i) {
        f[i] = i < 8 ? 1.0 : 0.0;
        x[i] = std::sin(0.3 * i) * std::exp(-i / 300.0);
        fw[i] = f[i] * w[i];
        xw[i] = x[i] * w[i];
    }
    TFrfEstimator plain(s);
    plain.Add(fw, xw);
    s.ExpWindowEnd = 5.0;
    TFrfEstimator windowed(s);
    windowed.Add(f, x);
    for (int k = 0; k < windowed.Lines(); ++k)
        ASSERT_NEAR(std::abs(windowed.Gfx().C(k) - plain.Gfx().C(k)), 0.0,
                    1e-15 * (1 + std::abs(plain.Gfx().C(k))));
    // 512 samples at 512 Hz span 511/512 s; falling to 5 % over that span gives τ = (511/512) / ln
    // 20 ≈ 0.333 s. Without the window, τ reads 0.
    EXPECT_NEAR(windowed.ExpWindowTau(), 511.0 / 512 / -std::log(0.05), 1e-15);
    EXPECT_EQ(plain.ExpWindowTau(), 0.0);
}

TEST(FrfEstimator, BadSettingsAreRefusedWithAClearMessage) {
    struct Case {
        const char* what;
        void (*edit)(TFrfSettings&);
        const char* message;
    } cases[] = {
        {"peak hold", [](TFrfSettings& s) { s.Averaging = avPeakHold; },
         "Peak hold does not apply to an FRF"},
        {"peak hold inf", [](TFrfSettings& s) { s.Averaging = avPeakHoldInf; },
         "Peak hold does not apply to an FRF"},
        {"exponential", [](TFrfSettings& s) { s.Averaging = avExponentInf; },
         "An FRF is averaged linearly (finite or infinite) or not at all"},
        {"no averages", [](TFrfSettings& s) { s.Averaging = avLinear, s.Averages = 0; },
         "A finite average needs at least 1 capture, not 0"},
        {"force only", [](TFrfSettings& s) { s.Calibration.ForceSensitivity = 2.25; },
         "Calibrate both channels or neither: give the force and the response sensitivity "
         "together"},
        {"response only", [](TFrfSettings& s) { s.Calibration.ResponseSensitivity = 10; },
         "Calibrate both channels or neither: give the force and the response sensitivity "
         "together"},
        {"negative",
         [](TFrfSettings& s) {
             // Both sensitivities are given, so the check that asks for both or neither passes and
             // only the sign check fires.
             s.Calibration.ForceSensitivity = -1, s.Calibration.ResponseSensitivity = 1;
         },
         "The force sensitivity (mV/N) must be above 0, not -1"},
        {"volts", [](TFrfSettings& s) { s.Calibration.ResponseVoltsFullScale = 0; },
         "The response input's volts at full scale must be above 0, not 0"},
        {"mobility of pressure",
         [](TFrfSettings& s) { s.Calibration.ResponseUnit = ruPascal, s.Type = ftMobility; },
         "Mobility needs an acceleration response; a pressure response gives Pa/N only"},
        {"receptance of pressure",
         [](TFrfSettings& s) { s.Calibration.ResponseUnit = ruPascal, s.Type = ftReceptance; },
         "Receptance needs an acceleration response; a pressure response gives Pa/N only"},
        {"exp 0", [](TFrfSettings& s) { s.ExpWindowEnd = 0.0; },
         "The exponential window's end value must lie between 0 and 100 %, not 0"},
        {"exp 150", [](TFrfSettings& s) { s.ExpWindowEnd = 150.0; },
         "The exponential window's end value must lie between 0 and 100 %, not 150"},
        {"length", [](TFrfSettings& s) { s.Length = 1; },
         "An FRF capture needs at least 2 samples, not 1"},
        {"padding", [](TFrfSettings& s) { s.ZeroPadding = 0; },
         "Zero padding must be 1 or more, not 0"},
        {"rate", [](TFrfSettings& s) { s.SampleRate = 0; },
         "The sample rate must be above 0 Hz, not 0"},
        {"estimator", [](TFrfSettings& s) { s.Estimate = TFrfEstimate(7); },
         "Unknown FRF estimator"},
    };
    // Each case starts from default settings with Length 1024, so only its own edit is wrong.
    for (const Case& c : cases) {
        TFrfSettings s;
        s.Length = 1024;
        c.edit(s);
        EXPECT_EQ(ErrorOf([&] { CheckFrfSettings(s); }), c.message) << c.what;
        // A refused configuration leaves the estimator as it was.
        TFrfSettings good;
        good.Length = 1024;
        TFrfEstimator e(good);
        // Configure gives the same message as CheckFrfSettings and keeps the old settings: still
        // 512 lines and the default avLinearInf.
        EXPECT_EQ(ErrorOf([&] { e.Configure(s); }), c.message) << c.what;
        EXPECT_EQ(e.Lines(), 512);
        EXPECT_EQ(e.Settings().Averaging, avLinearInf);
    }
    // Pressure is fine as accelerance.
    TFrfSettings ok;
    ok.Calibration.ResponseUnit = ruPascal;
    // ErrorOf reads "(no error)" when the call throws nothing.
    EXPECT_EQ(ErrorOf([&] { CheckFrfSettings(ok); }), "(no error)");
}

TEST(FrfEstimator, BadCapturesChangeNothing) {
    TFrfSettings s;
    s.Length = 128;
    TFrfEstimator e(s);
    TVec f(128), x(128);
    for (int i = 0; i < 128; ++i) {
        f[i] = i < 4 ? 1.0 : 0.0;
        x[i] = std::sin(i * 0.2);
    }
    e.Add(f, x);
    TVec gfx = e.Gfx();
    TVec shortOne(100);
    // A channel of the wrong length is refused, and the message gives both channels' sample
    // counts.
    EXPECT_EQ(ErrorOf([&] { e.Add(shortOne, x); }),
              "An FRF capture needs 128 real samples on each channel; it has 100 force and 128 "
              "response samples");
    // Anywhere in either channel; the check reads the transform, not each sample.
    for (int at : {0, 77, 127})
        for (double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
            TVec bad = x;
            bad[at] = v;
            EXPECT_EQ(ErrorOf([&] { e.Add(f, bad); }),
                      "An FRF capture holds a sample that is not a finite number")
                << at << " " << v;
            EXPECT_EQ(ErrorOf([&] { e.Add(bad, x); }),
                      "An FRF capture holds a sample that is not a finite number")
                << at << " " << v;
        }
    TVec bad = x;
    bad[77] = INFINITY;
    std::vector<TFrfCapture> caps(2);
    caps[0].Force = f;
    caps[0].Responses = {x};
    caps[1].Force = f;
    caps[1].Responses = {bad};
    // A single bad capture makes the whole Rebuild fail. The count and Gfx stay as they were, so
    // the captures are checked before any sum is replaced.
    EXPECT_EQ(ErrorOf([&] { e.Rebuild(caps); }),
              "An FRF capture holds a sample that is not a finite number");
    EXPECT_EQ(e.Averaged(), 1);
    EXPECT_TRUE(SameBits(e.Gfx(), gfx));
    // A non-finite force sample after the force window is cut away anyway.
    EXPECT_TRUE(e.Add(bad, x, 50));
}

TEST(FrfEstimator, ExtremeScalesGiveTheSameH) {
    // H, H2 and the coherence are ratios: both channels scaled alike change
    // nothing, even where the products of the sums leave the range of a double
    // (about 1e-600 and 1e+600 here), for every FRF type.
    const TScenario& s = ThreeModes();
    TFrfSettings settings = s.Settings;
    settings.Length = 4096;
    settings.Calibration = TFrfCalibration{};
    for (TFrfType type : {ftAccelerance, ftMobility, ftReceptance}) {
        settings.Type = type;
        TFrfEstimator plain(settings), tiny(settings), huge(settings);
        for (int i = 0; i < 3; ++i) {
            TVec f(4096), x(4096), ft(4096), xt(4096), fh(4096), xh(4096);
            for (int j = 0; j < 4096; ++j) {
                f[j] = s.Captures[i].Force[j];
                x[j] = s.Captures[i].Responses[0][j];
                ft[j] = f[j] * 1e-100, xt[j] = x[j] * 1e-100;
                fh[j] = f[j] * 1e100, xh[j] = x[j] * 1e100;
            }
            // All three estimators cut the force at sample 400, so they differ only in scale.
            plain.Add(f, x, 400);
            tiny.Add(ft, xt, 400);
            huge.Add(fh, xh, 400);
        }
        for (const TFrfEstimator* e : {&tiny, &huge})
            for (int k = 0; k < plain.Lines(); ++k) {
                const TCplx h1 = plain.H1().C(k), h2 = plain.H2().C(k);
                ASSERT_LE(std::abs(e->H1().C(k) - h1), 1e-12 * std::abs(h1))
                    << type << " line " << k;
                ASSERT_LE(std::abs(e->H2().C(k) - h2), 1e-12 * std::abs(h2))
                    << type << " line " << k;
                ASSERT_NEAR(e->Coherence()[k], plain.Coherence()[k], 1e-12)
                    << type << " line " << k;
            }
    }
}
