// The FRF estimator with several responses: each response's results are,
// bit for bit, those of a one-response estimator fed the same force and that
// response, and a capture that does not fit changes nothing.

#include "common/ErrorOf.h"
#include "spectrum/FrfCapture.h"
#include "spectrum/FrfEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Equal only when the lengths, the complex flags and all ValueCount doubles match byte for byte.
bool SameBits(const TVec& a, const TVec& b) {
    return a.Length() == b.Length() && a.Complex() == b.Complex() &&
           std::memcmp(a.Values(), b.Values(), sizeof(double) * a.ValueCount()) == 0;
}

// The force side, 2.25 mV/N at 5 V, is the same for every response, because the settings check
// refuses a response whose force calibration differs from the force's.
TFrfCalibration Calibrated(double responseSensitivity, TResponseUnit unit, double volts) {
    TFrfCalibration c;
    c.ForceSensitivity = 2.25;
    c.ForceVoltsFullScale = 5;
    c.ResponseSensitivity = responseSensitivity;
    c.ResponseUnit = unit;
    c.ResponseVoltsFullScale = volts;
    return c;
}

// Captures of a hammer pulse (with rubbish after it, which the force window
// cuts) and three decaying responses of their own frequencies and levels;
// response r is scaled by scales[r].
std::vector<TFrfCapture> Captures(int length, int count, const std::vector<double>& scales) {
    // A fixed seed makes each call give the same captures, so estimators built from separate calls
    // see identical data.
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<TFrfCapture> caps(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        TFrfCapture& cap = caps[size_t(c)];
        cap.Force.Size(length, false);
        for (int i = 0; i < length; ++i)
            cap.Force[i] = (i < 12 ? (30 + 5 * c) * std::sin(3.14159 * i / 12) : 0.2) + noise(rng);
        for (size_t r = 0; r < scales.size(); ++r) {
            TVec x(length);
            // Response r rings at 0.05 + 0.07r rad per sample, decays with a time constant of 80 +
            // 40r samples and starts at 20 + 7r, so no two responses share sums.
            for (int i = 0; i < length; ++i)
                x[i] = scales[r] * ((20 + 7 * r) * std::exp(-i / (80.0 + 40 * r)) *
                                        std::sin((0.05 + 0.07 * r) * i) +
                                    noise(rng));
            cap.Responses.push_back(x);
        }
        // The force window grows by 10 samples with each capture: 40, 50, 60 and 70.
        cap.ForceWindow = 40 + 10 * c;
    }
    return caps;
}

} // namespace

TEST(FrfResponses, EachResponseEqualsItsOwnOneResponseEstimator) {
    struct TCase {
        const char* Name;
        int Length, Padding;
        TFrfType Type;
        TAveraging Averaging;
        std::optional<double> ExpWindowEnd;
        bool Calibrate;
        // At 1e-150 the products of that response's sums fall out of double range, while the other
        // two responses stay normal.
        std::vector<double> Scales; // one per response; 1e-150 takes its lines out of range
    };
    const TCase cases[] = {
        // No window, no padding: responses are transformed where they lie.
        {"accelerance, in place", 1024, 1, ftAccelerance, avLinearInf, {}, true, {1, 1, 1}},
        {"mobility, window, padded", 1024, 2, ftMobility, avLinearInf, 5.0, true, {1, 1, 1}},
        {"receptance, no average, 1000 samples",
         1000,
         1,
         ftReceptance,
         avNone,
         {},
         false,
         {1, 1, 1}},
        {"a tiny response", 512, 1, ftMobility, avLinear, {}, true, {1, 1e-150, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrfSettings s;
        s.Length = c.Length;
        s.ZeroPadding = c.Padding;
        s.SampleRate = 4096;
        s.Type = c.Type;
        s.Averaging = c.Averaging;
        s.Averages = 3;
        s.ExpWindowEnd = c.ExpWindowEnd;
        if (c.Calibrate) {
            // Pressure only where an accelerance is measured.
            const TResponseUnit third = c.Type == ftAccelerance ? ruPascal : ruMetrePerSecond2;
            s.Responses = {Calibrated(10.2, ruG, 1), Calibrated(98.7, ruG, 10),
                           Calibrated(50, third, 2)};
            // The force is calibrated like response 1, so every response's force side matches the
            // force's.
            s.Calibration = s.Responses[0];
        } else {
            s.Responses.assign(3, TFrfCalibration{});
        }
        const std::vector<TFrfCapture> caps = Captures(c.Length, 4, c.Scales);

        TFrfEstimator all(s);
        ASSERT_EQ(all.ResponseCount(), 3);
        for (const TFrfCapture& cap : caps)
            all.Add(cap);
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE("response " + std::to_string(r + 1));
            TFrfSettings one = s;
            one.Responses.clear();
            // The single-response estimator takes response r's calibration as its only
            // calibration.
            one.Calibration = s.Responses[size_t(r)];
            TFrfEstimator single(one);
            for (const TFrfCapture& cap : caps)
                single.Add(cap.Force, cap.Responses[size_t(r)], cap.ForceWindow);
            EXPECT_EQ(all.Averaged(), single.Averaged());
            EXPECT_TRUE(SameBits(all.Gff(), single.Gff()));
            EXPECT_TRUE(SameBits(all.Gxx(r), single.Gxx()));
            EXPECT_TRUE(SameBits(all.Gfx(r), single.Gfx()));
            EXPECT_TRUE(SameBits(all.H1(r), single.H1()));
            EXPECT_TRUE(SameBits(all.H2(r), single.H2()));
            EXPECT_TRUE(SameBits(all.Coherence(r), single.Coherence()));
            TVec a, b;
            all.ResponseAutoSpectrum(a, r);
            single.ResponseAutoSpectrum(b);
            EXPECT_TRUE(SameBits(a, b));
            EXPECT_EQ(all.Unit(r), single.Unit());
        }
        // Responses of their own: the sums differ from one to the next.
        EXPECT_FALSE(SameBits(all.Gxx(0), all.Gxx(1)));

        // A rebuild from the captures gives the same bits as the run.
        TFrfEstimator rebuilt(s);
        rebuilt.Add(caps[0]);
        // Rebuild starts from empty sums: capture 0, added first, is not counted twice.
        rebuilt.Rebuild(caps);
        for (int r = 0; r < 3; ++r) {
            EXPECT_TRUE(SameBits(rebuilt.H1(r), all.H1(r))) << r;
            EXPECT_TRUE(SameBits(rebuilt.Coherence(r), all.Coherence(r))) << r;
        }
    }
}

TEST(FrfResponses, ACaptureThatDoesNotFitChangesNothing) {
    TFrfSettings s;
    s.Length = 256;
    s.Responses.assign(3, TFrfCalibration{});
    TFrfEstimator e(s);
    const std::vector<TFrfCapture> caps = Captures(256, 2, {1, 1, 1});
    e.Add(caps[0]);
    const TVec gff = e.Gff(), gfx0 = e.Gfx(0), gxx2 = e.Gxx(2);

    const TVec& f = caps[1].Force;
    const std::vector<TVec>& x = caps[1].Responses;
    // complexOne has 256 samples but is complex, so the length check refuses it even though its
    // sample count matches.
    TVec shortOne(200), complexOne(256, true), nan = x[2];
    nan[100] = std::numeric_limits<double>::quiet_NaN();
    // The null middle pointer stands for a missing channel; with the force, the estimator needs
    // all four.
    const double* ptrs[3] = {x[0].Values(), nullptr, x[2].Values()};
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {"no responses", [&] { e.Add(f, std::span<const TVec>()); },
         "An FRF capture needs 3 responses, not 0"},
        {"one response", [&] { e.Add(f, x[0]); }, "An FRF capture needs 3 responses, not 1"},
        {"four responses",
         [&] {
             e.Add(f, std::vector<TVec>{x[0], x[1], x[2], x[0]});
         },
         "An FRF capture needs 3 responses, not 4"},
        {"a short response",
         [&] {
             e.Add(f, std::vector<TVec>{x[0], shortOne, x[2]});
         },
         "An FRF capture needs 256 real samples on each channel; it has 256 force and 256, "
         "200, 256 response samples"},
        {"a complex response",
         [&] {
             e.Add(f, std::vector<TVec>{x[0], x[1], complexOne});
         },
         "An FRF capture needs 256 real samples on each channel; it has 256 force and 256, "
         "256, 256 response samples"},
        {"a missing channel", [&] { e.Add(f.Values(), std::span<const double* const>(ptrs)); },
         "An FRF capture needs all 4 channels"},
        // The last response is transformed after the others: theirs must not
        // have reached the sums.
        {"a NaN in the last response",
         [&] {
             e.Add(f, std::vector<TVec>{x[0], x[1], nan});
         },
         "An FRF capture holds a sample that is not a finite number"},
        {"a rebuild with one bad capture",
         [&] {
             std::vector<TFrfCapture> bad = caps;
             bad[1].Responses[2] = nan;
             e.Rebuild(bad);
         },
         "An FRF capture holds a sample that is not a finite number"},
        {"a rebuild with a capture short of a response",
         [&] {
             std::vector<TFrfCapture> bad = caps;
             bad[1].Responses.pop_back();
             e.Rebuild(bad);
         },
         "An FRF capture needs 3 responses, not 2"},
    };
    // After each refusal the count stays 1 and the sums keep their bits, whether the call was Add
    // or Rebuild.
    for (const TCase& c : cases) {
        EXPECT_EQ(ErrorOf(c.Call), c.Message) << c.Name;
        EXPECT_EQ(e.Averaged(), 1) << c.Name;
        EXPECT_TRUE(SameBits(e.Gff(), gff)) << c.Name;
        EXPECT_TRUE(SameBits(e.Gfx(0), gfx0)) << c.Name;
        EXPECT_TRUE(SameBits(e.Gxx(2), gxx2)) << c.Name;
    }
    // An index outside 0 to 2 throws std::out_of_range, whether it is 3 or -1.
    EXPECT_THROW(e.H(3), std::out_of_range);
    EXPECT_THROW(e.Unit(-1), std::out_of_range);
    // The refused captures leave the estimator able to take a good one.
    EXPECT_TRUE(e.Add(caps[1]));
}

TEST(FrfResponses, SettingsOfSeveralResponsesAreChecked) {
    struct TCase {
        const char* Name;
        void (*Edit)(TFrfSettings&);
        const char* Message;
    } cases[] = {
        {"another force", [](TFrfSettings& s) { s.Responses[1].ForceSensitivity = 3; },
         "Response 2: its force calibration differs from the force's"},
        {"another force range", [](TFrfSettings& s) { s.Responses[2].ForceVoltsFullScale = 1; },
         "Response 3: its force calibration differs from the force's"},
        {"one response uncalibrated",
         [](TFrfSettings& s) { s.Responses[0].ResponseSensitivity = 0; },
         "Response 1: calibrate both channels or neither: give the force and the response "
         "sensitivity together"},
        {"negative volts", [](TFrfSettings& s) { s.Responses[1].ResponseVoltsFullScale = -2; },
         "Response 2: the response input's volts at full scale must be above 0, not -2"},
        {"mobility of pressure",
         [](TFrfSettings& s) { s.Type = ftMobility, s.Responses[2].ResponseUnit = ruPascal; },
         "Response 3: mobility needs an acceleration response; a pressure response gives Pa/N "
         "only"},
        {"32 responses", [](TFrfSettings& s) { s.Responses.resize(32, s.Responses[0]); },
         "An FRF capture holds at most 31 responses, not 32"},
    };
    TFrfSettings good;
    good.Length = 512;
    good.Responses = {Calibrated(10, ruG, 1), Calibrated(20, ruG, 1), Calibrated(30, ruG, 1)};
    good.Calibration = good.Responses[0];
    for (const TCase& c : cases) {
        TFrfSettings s = good;
        c.Edit(s);
        // Configure on an estimator built from good settings must throw and still leave three
        // responses.
        TFrfEstimator e(good);
        EXPECT_EQ(ErrorOf([&] { e.Configure(s); }), c.Message) << c.Name;
        EXPECT_EQ(e.ResponseCount(), 3) << c.Name;
    }
    // 31 responses are fine, and one response is the two-channel estimator.
    good.Responses.resize(31, good.Responses[0]);
    EXPECT_EQ(TFrfEstimator(good).ResponseCount(), 31);
    good.Responses.clear();
    // With no responses listed, the estimator has one, calibrated by Calibration.
    EXPECT_EQ(TFrfEstimator(good).ResponseCount(), 1);
}
