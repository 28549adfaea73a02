#include "spectrum/Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TVec Ones(int n) {
    TVec v(n);
    v.SetVal(1.0);
    return v;
}

std::vector<double> Values(const TVec& v) {
    return {v.Values(), v.Values() + v.Length()};
}

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what, double tol = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << what << " at " << i;
}

using WindowFn = std::function<void(TVec&)>;

struct ReferenceCase {
    std::string name;
    int n;
    WindowFn apply;
    std::vector<double> expected;
};

} // namespace

TEST(Windows, ReferenceValues) {
    std::vector<ReferenceCase> cases = {
        {"periodic Hanning 4",
         4,
         [](TVec& v) { HanningWindow(v, 0, -1, wmPeriodic); },
         {0, 0.5, 1, 0.5}},
        {"symmetric Hanning 4",
         4,
         [](TVec& v) { HanningWindow(v, 0, -1, wmSymmetric); },
         {0, 0.75, 0.75, 0}},
        {"periodic Hamming 4",
         4,
         [](TVec& v) { HammingWindow(v, 0, -1, wmPeriodic); },
         {0.08, 0.54, 1.0, 0.54}},
        {"symmetric Hamming 3",
         3,
         [](TVec& v) { HammingWindow(v, 0, -1, wmSymmetric); },
         {0.08, 1.0, 0.08}},
        {"periodic flat top 4",
         4,
         [](TVec& v) { FlatTopWindow(v, 0, -1, wmPeriodic); },
         {-0.0417934, 0.2810639 - 0.1980399, 0.2810639 + 0.5208972 + 0.1980399,
          0.2810639 - 0.1980399}},
        {"symmetric flat top 3",
         3,
         [](TVec& v) { FlatTopWindow(v, 0, -1, wmSymmetric); },
         {-0.0417934, 0.2810639 + 0.5208972 + 0.1980399, -0.0417934}},
        {"Bartlett 5", 5, [](TVec& v) { BartlettWindow(v, 0, -1); }, {0, 0.5, 1, 0.5, 0}},
        {"Bartlett 4", 4, [](TVec& v) { BartlettWindow(v, 0, -1); }, {0, 2.0 / 3, 2.0 / 3, 0}},
        {"periodic Blackman 4",
         4,
         [](TVec& v) { BlackmanWindow(v, 0, -1, -0.16, wmPeriodic); },
         {0, 0.42 - 0.08, 1.0, 0.42 - 0.08}},
        {"symmetric Blackman-Harris 3",
         3,
         [](TVec& v) { BlackmanHarrisWindow(v, 0, -1, wmSymmetric); },
         {0.42323 - 0.49755 + 0.07922, 0.42323 + 0.49755 + 0.07922, 0.42323 - 0.49755 + 0.07922}},
        {"periodic Blackman exact 2",
         2,
         [](TVec& v) { BlackmanExactWindow(v, 0, -1, wmPeriodic); },
         {0.42659071 - 0.49656062 + 0.07684867, 0.42659071 + 0.49656062 + 0.07684867}},
        {"Kaiser 3, beta 2", 3, [](TVec& v) { KaiserWindow(v, 0, -1, 2.0); }, {0, 1, 0}},
        {"Kaiser 5, beta 3",
         5,
         [](TVec& v) { KaiserWindow(v, 0, -1, 3.0); },
         {0, BesselI0(3.0 * std::sqrt(0.75)) / BesselI0(3.0), 1,
          BesselI0(3.0 * std::sqrt(0.75)) / BesselI0(3.0), 0}},
        // 99 points: c = 49, r = 1/49 does not round-trip exactly.
        {"Kaiser 99 ends",
         99,
         [](TVec& v) {
             KaiserWindow(v, 0, -1, 5.0);
             TVec ends(2);
             ends[0] = v[0];
             ends[1] = v[98];
             v.Copy(ends);
         },
         {0, 0}},
        {"exponent 3 to 0.25", 3, [](TVec& v) { ExponentWindow(v, 0, -1, 0.25); }, {1, 0.5, 0.25}},
        {"cosine taper 75% of 8",
         8,
         [](TVec& v) { CosineTaperedWindow(v, 0, -1, 75); },
         {0, 0.5, 1, 1, 1, 1, 0.5, 0}},
        // Tiny windows are left as they are.
        {"Hanning 2", 2, [](TVec& v) { HanningWindow(v, 0, -1, wmPeriodic); }, {1, 1}},
        {"Hanning 1", 1, [](TVec& v) { HanningWindow(v, 0, -1, wmSymmetric); }, {1}},
        {"Hamming 2", 2, [](TVec& v) { HammingWindow(v, 0, -1, wmSymmetric); }, {1, 1}},
        {"Bartlett 2", 2, [](TVec& v) { BartlettWindow(v, 0, -1); }, {1, 1}},
        {"Blackman 3", 3, [](TVec& v) { BlackmanWindow(v, 0, -1, -0.16, wmPeriodic); }, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        TVec v = Ones(c.n);
        c.apply(v);
        ExpectValues(Values(v), c.expected, c.name, 1e-9);
    }
}

TEST(Windows, PeriodicIsSymmetricOnePointLonger) {
    struct Case {
        std::string name;
        std::function<void(TVec&, TWindowMode)> apply;
    };
    std::vector<Case> cases = {
        {"Hanning", [](TVec& v, TWindowMode m) { HanningWindow(v, 0, -1, m); }},
        {"Hamming", [](TVec& v, TWindowMode m) { HammingWindow(v, 0, -1, m); }},
        {"Blackman", [](TVec& v, TWindowMode m) { BlackmanWindow(v, 0, -1, -0.16, m); }},
        {"Blackman-Harris", [](TVec& v, TWindowMode m) { BlackmanHarrisWindow(v, 0, -1, m); }},
        {"Blackman exact", [](TVec& v, TWindowMode m) { BlackmanExactWindow(v, 0, -1, m); }},
    };
    const int n = 64;
    for (const auto& c : cases) {
        TVec periodic = Ones(n), symmetric = Ones(n + 1);
        c.apply(periodic, wmPeriodic);
        c.apply(symmetric, wmSymmetric);
        std::vector<double> expected = Values(symmetric);
        expected.pop_back();
        ExpectValues(Values(periodic), expected, c.name);
        EXPECT_NEAR(periodic[n / 2], 1.0, 1e-9) << c.name << " peaks at N/2";
    }
}

TEST(Windows, CosineTaperTwentyPercentOfHundred) {
    TVec v = Ones(100);
    CosineTaperedWindow(v, 0, -1, 20);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[99], 0.0);
    for (int j = 1; j < 10; ++j) {
        EXPECT_GT(v[j], v[j - 1]) << "rising at " << j;
        EXPECT_EQ(v[99 - j], v[j]) << "mirrored at " << j;
    }
    for (int j = 10; j < 90; ++j)
        EXPECT_EQ(v[j], 1.0) << j;
    EXPECT_NEAR(v[9], 1.0, 1e-15);
    EXPECT_NEAR(v[90], 1.0, 1e-15);
    EXPECT_LT(v[8], 1.0);
}

TEST(Windows, CosineTaperRejectsPercentOutsideRange) {
    for (double p : {0.0, 100.0, -5.0, 150.0}) {
        TVec v = Ones(10);
        try {
            CosineTaperedWindow(v, 0, -1, p);
            ADD_FAILURE() << "no error for percent " << p;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "not (0 < Percent < 100)");
        }
        ExpectValues(Values(v), std::vector<double>(10, 1.0), "untouched");
    }
}

TEST(Windows, KaiserBetaFromAttenuation) {
    struct Case {
        double att, beta;
    } cases[] = {
        {10, 0},
        {13.2, 0},
        {40, 0.76609 * std::pow(26.74, 0.4) + 0.09834 * 26.74},
        {60, 0.76609 * std::pow(46.74, 0.4) + 0.09834 * 46.74},
        {100, 13.221594},
        {1000, 0.12438 * 306.3},
    };
    for (auto c : cases)
        EXPECT_NEAR(KaiserBeta(c.att), c.beta, 1e-9) << "attenuation " << c.att;
    EXPECT_NEAR(KaiserBeta(40), 5.48157767, 1e-8);
}

TEST(Windows, BesselI0KnownValues) {
    EXPECT_DOUBLE_EQ(BesselI0(0), 1.0);
    EXPECT_NEAR(BesselI0(1), 1.2660658777520082, 1e-15);
    EXPECT_NEAR(BesselI0(5) / 27.239871823604442, 1.0, 1e-14);
}

TEST(Windows, ChebyshevSymmetricWithPeakOne) {
    for (int n : {2, 7, 8, 63, 64, 1000}) {
        for (double att : {13.0, 40.0, 100.0, 300.0}) {
            TVec v = Ones(n);
            ChebyshevWindow(v, 0, -1, att);
            double mx = 0;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(v[i], v[n - 1 - i]) << "n " << n << " att " << att << " at " << i;
                EXPECT_TRUE(std::isfinite(v[i])) << "n " << n << " att " << att << " at " << i;
                EXPECT_GT(v[i], 0.0) << "n " << n << " att " << att << " at " << i;
                mx = std::max(mx, v[i]);
            }
            EXPECT_DOUBLE_EQ(mx, 1.0) << "n " << n << " att " << att;
        }
    }
}

TEST(Windows, ChebyshevFollowsTheRecurrence) {
    // Five points by hand: s from the attenuation, then the centre gets one
    // extra series term, the inner pair none.
    const int n = 5;
    const double att = 40;
    double d = std::pow(10.0, att * 2.5 / 20);
    double s = std::pow(std::tanh(std::log10(d + std::sqrt(d * d - 1)) / (n - 1)), 2);
    double inner = s;                                            // j = 2: no terms
    double centre = s + s * s * (3 - 1 - 1) * (5 - 3 - 1) * 0.5; // j = 3, k = 1
    double ends = 0.25;
    double r = std::max({ends, inner, centre});
    TVec v = Ones(n);
    ChebyshevWindow(v, 0, -1, att);
    ExpectValues(Values(v), {ends / r, inner / r, centre / r, inner / r, ends / r}, "5 points",
                 1e-15);
}

TEST(Windows, ExponentReachesEndValue) {
    TVec v = Ones(101);
    ExponentWindow(v, 0, -1, 0.01);
    EXPECT_NEAR(v[0], 1.0, 1e-15);
    EXPECT_NEAR(v[50], 0.1, 1e-14);
    EXPECT_NEAR(v[100], 0.01, 1e-15);
}

TEST(Windows, RangeAndComplexData) {
    // Only the given range is multiplied; a complex vector has both parts scaled.
    TVec v = Ones(8);
    v.Scale(2.0);
    HanningWindow(v, 2, 4, wmPeriodic);
    ExpectValues(Values(v), {2, 2, 0, 1, 2, 1, 2, 2}, "range");

    TVec c(4, true);
    for (int i = 0; i < 4; ++i)
        c.C(i) = TCplx(3.0, -1.0);
    HanningWindow(c, 0, -1, wmPeriodic);
    const double w[] = {0, 0.5, 1, 0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.C(i).real(), 3.0 * w[i], 1e-15) << i;
        EXPECT_NEAR(c.C(i).imag(), -1.0 * w[i], 1e-15) << i;
    }

    TVec bad = Ones(4);
    EXPECT_THROW(HanningWindow(bad, 2, 4, wmPeriodic), std::runtime_error);
    EXPECT_THROW(HanningWindow(bad, -1, 2, wmPeriodic), std::runtime_error);
}

TEST(Windows, DisplayNames) {
    const char* names[] = {"Rectangular",     "Hanning",  "Hamming",         "Flat top",
                           "Bartlett",        "Blackman", "Blackman-Harris", "Blackman exact",
                           "Cosine tappered", "Kaiser",   "Chebyshev",       "Exponent down"};
    for (int i = 0; i <= wtExponent; ++i)
        EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(i)), names[i]) << i;
    EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(12)), "");
    EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(-1)), "");
}
