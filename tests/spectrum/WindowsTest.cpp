/*
 * Checks the signal window functions by multiplying a vector of ones by each window, so the vector
 * then holds the window's own coefficients, and comparing the result with values worked out by
 * hand. Further checks cover the link between periodic and symmetric modes, the shape of a cosine
 * taper and the Chebyshev window's equal-ripple side lobes. The side lobes are measured by
 * MeasureSideLobes, which sums the window's transform directly. The tests also cover windowing a
 * sub-range, complex data, rejected arguments, the Kaiser beta and Bessel I0 helpers, and the
 * display names.
 */
#include "spectrum/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Windowing multiplies in place, so after a window is applied to this vector it holds that
// window's coefficients.
TVec Ones(int n) {
    TVec v(n);
    v.SetVal(1.0);
    return v;
}

// Copies the Length() values starting at Values() into a std::vector so they can be compared with
// an expected list.
std::vector<double> Values(const TVec& v) {
    return {v.Values(), v.Values() + v.Length()};
}

// The size check stops the comparison at once on a length mismatch. After that, each element
// outside tol is reported with its index, so one bad value does not hide the others.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what, double tol = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << what << " at " << i;
}

using WindowFn = std::function<void(TVec&)>;

// One table row holds a vector length, a call that windows a vector of ones of that length, and
// the coefficients the call must leave.
struct ReferenceCase {
    std::string name;
    int n;
    WindowFn apply;
    std::vector<double> expected;
};

} // namespace

TEST(Windows, ReferenceValues) {
    // Expected lists follow the window formulas. For example, periodic Hanning of 4 is 0.5 - 0.5
    // cos(2 pi i / 4), giving 0, 0.5, 1, 0.5. Symmetric Hanning divides by N-1 = 3, giving 0,
    // 0.75, 0.75, 0. Bartlett 4 is 1 - |2i/3 - 1|, giving 2/3 at i = 1.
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
         // I0(3 sqrt(0.75)) / I0(3), from the series to double precision
         {0, 0.7269255302876364, 1, 0.7269255302876364, 0}},
        // 99 points: c = 49, r = 1/49 does not round-trip exactly.
        {"Kaiser 99 ends",
         99,
         [](TVec& v) {
             KaiserWindow(v, 0, -1, 5.0);
             // Keeps only the two end samples: Copy replaces the 99-point window with this
             // two-element vector, so the row's expected list checks only v[0] and v[98].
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
    // Each case starts from fresh ones of its own length, and its name labels any failure.
    for (const auto& c : cases) {
        TVec v = Ones(c.n);
        c.apply(v);
        ExpectValues(Values(v), c.expected, c.name, 1e-9);
    }
}

// A periodic window of N points must equal the first N points of the symmetric window of N+1
// points. With N = 64, the symmetric window's centre is index 32 = N/2, which is why the periodic
// window must peak at 1 there.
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
        // The last symmetric point mirrors the first, so dropping it leaves exactly N points to
        // compare.
        expected.pop_back();
        ExpectValues(Values(periodic), expected, c.name);
        EXPECT_NEAR(periodic[n / 2], 1.0, 1e-9) << c.name << " peaks at N/2";
    }
}

// The taper covers 20 percent of 100 points, split into 10 at each end. Indices 0 to 9 rise from
// exactly 0, 90 to 99 mirror them exactly, and 10 to 89 stay exactly 1.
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
    // The innermost taper points come within rounding of 1, while the point before them is still
    // below 1.
    EXPECT_NEAR(v[9], 1.0, 1e-15);
    EXPECT_NEAR(v[90], 1.0, 1e-15);
    EXPECT_LT(v[8], 1.0);
}

// Each percent outside the open range (0, 100), the bounds included, must throw std::runtime_error
// with this exact message. The vector must then still hold its ones.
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

// Attenuations of 10 and 13.2 must both give a beta of 0. The other attenuations are compared to
// 1e-9 against fixed values.
TEST(Windows, KaiserBetaFromAttenuation) {
    struct Case {
        double att, beta;
    } cases[] = {
        {10, 0},      {13.2, 0},           {40, 5.481577671231781}, {60, 8.162197609094012},
        {100, 13.221594}, {1000, 38.097594}, // 1000 is kept at 300
    };
    for (auto c : cases)
        EXPECT_NEAR(KaiserBeta(c.att), c.beta, 1e-9) << "attenuation " << c.att;
}

// I0(0) is exactly 1, the first term of its power series. I0(5) is near 27, so it is compared as a
// ratio to get a relative tolerance.
TEST(Windows, BesselI0KnownValues) {
    EXPECT_DOUBLE_EQ(BesselI0(0), 1.0);
    EXPECT_NEAR(BesselI0(1), 1.2660658777520082, 1e-15);
    EXPECT_NEAR(BesselI0(5) / 27.239871823604442, 1.0, 1e-14);
}

// For odd and even lengths from 2 to 1000 and attenuations up to 300 dB, the window must be
// exactly mirror-symmetric, finite and strictly positive. Its largest coefficient must be exactly
// 1.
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

namespace {

// The side lobes of the window, measured on its spectrum: the transform of
// the window summed directly at any frequency, scanned 16 points per bin and
// each lobe's top then found by a ternary search between its neighbours (the
// lobes next to the main lobe are too narrow for an interpolation).
// Returns the highest and the lowest side-lobe top in dB below the main lobe.
struct TSideLobes {
    double HighestDb, LowestDb;
};

// The lambda evaluates the transform magnitude of w at any frequency by summing directly, so lobe
// tops can be searched between the grid points.
TSideLobes MeasureSideLobes(const TVec& w) {
    const int n = w.Length(), m = 16 * n;
    const auto magnitude = [&](double cycles) { // cycles per sample
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            re += w[i] * std::cos(2 * M_PI * cycles * i);
            im -= w[i] * std::sin(2 * M_PI * cycles * i);
        }
        return std::hypot(re, im);
    };
    // Samples the spectrum on a grid from 0 to half a cycle per sample, 16 points per bin of width
    // 1/n.
    std::vector<double> mag(m / 2 + 1);
    for (int k = 0; k <= m / 2; ++k)
        mag[k] = magnitude(double(k) / m);
    // Starting next to the main-lobe peak at frequency 0, k advances while the magnitude keeps
    // falling. It stops at the first local minimum or at m/2.
    int k = 1;
    while (k < m / 2 && mag[k + 1] < mag[k]) // down the main lobe to its first null
        ++k;
    double highest = 0, lowest = INFINITY;
    // Each interior local maximum past that null is a side-lobe top. The ternary search keeps two
    // thirds of the bracket per round, so 40 rounds shrink the two-step bracket by about 9e-8.
    for (int j = k + 1; j < m / 2; ++j)
        if (mag[j] >= mag[j - 1] && mag[j] >= mag[j + 1]) {
            double lo = double(j - 1) / m, hi = double(j + 1) / m;
            for (int i = 0; i < 40; ++i) {
                const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
                // Keeps the side holding the larger value, which relies on the magnitude having a
                // single peak inside the bracket.
                if (magnitude(a) < magnitude(b))
                    lo = a;
                else
                    hi = b;
            }
            const double top = magnitude((lo + hi) / 2);
            highest = std::max(highest, top);
            lowest = std::min(lowest, top);
        }
    // Both values are in dB below mag[0]. If no side lobe is found, highest stays 0 and lowest
    // stays infinite, giving +inf and -inf.
    return {20 * std::log10(mag[0] / highest), 20 * std::log10(mag[0] / lowest)};
}

} // namespace

TEST(Windows, ChebyshevSideLobesLieAtTheAttenuation) {
    // A Dolph-Chebyshev window's transform is T_{N-1}(x0 cos(theta/2)): every
    // side lobe has height 1 and the main lobe T_{N-1}(x0) = cosh((N-1) acosh x0).
    // The recurrence's s is tanh^2 of acosh x0, and its attenuation sets
    // (N-1) acosh x0 = log10(d + sqrt(d^2 - 1)) with d = 10^(A/8), so the side
    // lobes lie 20 log10 cosh(log10(d + sqrt(d^2 - 1))) dB below the main lobe:
    // A itself at the default 40 dB, about 1.086 A - 3.4 dB elsewhere.
    struct Case {
        double att, sideLobeDb;
    } cases[] = {
        {13, 10.891}, {20, 18.341}, {40, 40.024}, {60, 61.738}, {100, 105.168}, {150, 159.455},
    };
    for (const Case& c : cases) {
        // At A = 40, d = 1e5 and log10(d + sqrt(d^2 - 1)) is about log10(2e5) = 5.301. Its cosh is
        // about 100.3, which gives the table's 40.024 dB.
        const double d = std::pow(10.0, c.att / 8);
        EXPECT_NEAR(20 * std::log10(std::cosh(std::log10(d + std::sqrt(d * d - 1)))), c.sideLobeDb,
                    0.001)
            << "attenuation " << c.att;
        for (int n : {16, 63, 64, 128}) {
            TVec v = Ones(n);
            ChebyshevWindow(v, 0, -1, c.att);
            // Each attenuation is measured at 16, 63, 64 and 128 points, both odd and even
            // lengths.
            const TSideLobes lobes = MeasureSideLobes(v);
            EXPECT_NEAR(lobes.HighestDb, c.sideLobeDb, 0.002) << "n " << n << " att " << c.att;
            // Equal ripple: the lowest top is as high as the highest one.
            EXPECT_NEAR(lobes.LowestDb, lobes.HighestDb, 0.001) << "n " << n << " att " << c.att;
        }
    }
}

// The window falls geometrically from 1 to the end value. With 101 points and an end value of
// 0.01, index 50 is 0.01^(50/100) = 0.1.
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
    // Starting at index 2, four points get the periodic Hanning of length 4 (0, 0.5, 1, 0.5) times
    // 2. Every other element stays 2.
    HanningWindow(v, 2, 4, wmPeriodic);
    ExpectValues(Values(v), {2, 2, 0, 1, 2, 1, 2, 2}, "range");

    // Four complex values 3 - 1j; the same real coefficients must scale both parts.
    TVec c(4, true);
    for (int i = 0; i < 4; ++i)
        c.C(i) = TCplx(3.0, -1.0);
    HanningWindow(c, 0, -1, wmPeriodic);
    const double w[] = {0, 0.5, 1, 0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.C(i).real(), 3.0 * w[i], 1e-15) << i;
        EXPECT_NEAR(c.C(i).imag(), -1.0 * w[i], 1e-15) << i;
    }

    // A range past the end (2 + 4 > 4) or starting below 0 throws std::runtime_error.
    TVec bad = Ones(4);
    EXPECT_THROW(HanningWindow(bad, 2, 4, wmPeriodic), std::runtime_error);
    EXPECT_THROW(HanningWindow(bad, -1, 2, wmPeriodic), std::runtime_error);
}

// Types 0 to wtExponent map to these names in enumeration order; 12 and -1 give an empty name.
TEST(Windows, DisplayNames) {
    const char* names[] = {"Rectangular",     "Hanning",  "Hamming",         "Flat top",
                           "Bartlett",        "Blackman", "Blackman-Harris", "Blackman exact",
                           "Cosine tappered", "Kaiser",   "Chebyshev",       "Exponent down"};
    for (int i = 0; i <= wtExponent; ++i)
        EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(i)), names[i]) << i;
    EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(12)), "");
    EXPECT_EQ(SignalWindowName(static_cast<TSignalWindowType>(-1)), "");
}
