// The vectorised log10 and argument against the maths library's, over
// every range of input they meet, and the inputs they hand to it.
#include "vec/ElementMaths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Distance in units of the last place of want.
double Ulps(double got, double want) {
    if (got == want) return 0;
    const double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
    return std::fabs(got - want) / ulp;
}

// Same value, sign of zero and NaN included.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Each build of the loops this processor runs.
std::vector<TElementLanes> LaneCounts() {
    std::vector<TElementLanes> lanes{elTwo};
    if (FourLanesAvailable()) lanes.push_back(elFour);
    return lanes;
}

} // namespace

// Magnitudes over the whole normal range, around 1 (where log10 is small
// and its relative error shows) and at the split point sqrt(1/2); an odd
// count, so the last value takes the path after the vector loop.
TEST(ElementMaths, Log10WithinTwoUnitsInTheLastPlace) {
    std::vector<double> x;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> exponent(-307, 307), mantissa(1, 10);
    for (int i = 0; i < 100001; ++i)
        x.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    for (int i = -500; i < 500; ++i) {
        x.push_back(1 + i * 1e-6);
        x.push_back(std::sqrt(0.5) * (1 + i * 1e-15));
    }
    x.push_back(DBL_MIN);
    x.push_back(DBL_MAX);
    for (TElementLanes lanes : LaneCounts()) {
        std::vector<double> y(x.size());
        EXPECT_TRUE(Log10Of(x.data(), y.data(), x.size(), 1, lanes));
        double worst = 0;
        size_t at = 0;
        for (size_t k = 0; k < x.size(); ++k)
            if (const double u = Ulps(y[k], std::log10(x[k])); u > worst) worst = u, at = k;
        EXPECT_LE(worst, 2) << "lanes " << lanes << " at x = " << x[at] << ": " << y[at]
                            << " against " << std::log10(x[at]);
    }
}

// The scale applied after the logarithm and the argument, as a caller's
// own multiplication would (20 log10 for dB, degrees), in each build.
TEST(ElementMaths, ScaledResults) {
    const double x[] = {2, 1000, 0.5, 1e-5, 7};
    const double v[] = {1, 1, 0, -2, -3, 0, 1, -1, -1, -1};
    for (TElementLanes lanes : LaneCounts()) {
        double db[5], deg[5];
        Log10Of(x, db, 5, 20, lanes);
        ArgOf(v, deg, 5, 180 / M_PI, lanes);
        const double wantDeg[] = {45, -90, 180, -45, -135};
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(db[k], 20 * std::log10(x[k]), 1e-12) << "lanes " << lanes << " at " << k;
            EXPECT_NEAR(deg[k], wantDeg[k], 1e-12) << "lanes " << lanes << " at " << k;
        }
    }
}

// Every direction (a grid round the circle and random values of every size)
// and the axes, where the quadrant logic decides the answer.
TEST(ElementMaths, ArgWithinTwoUnitsInTheLastPlace) {
    std::vector<double> v;
    for (int i = 0; i < 4096; ++i) {
        const double a = -M_PI + 2 * M_PI * i / 4096;
        v.push_back(std::cos(a));
        v.push_back(std::sin(a));
    }
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> part(-1, 1), exponent(-12, 12);
    for (int i = 0; i < 100001; ++i) {
        v.push_back(part(rng) * std::pow(10.0, exponent(rng)));
        v.push_back(part(rng) * std::pow(10.0, exponent(rng)));
    }
    for (double re : {-2.0, 2.0})
        for (double im : {-3.0, 3.0}) {
            v.insert(v.end(), {re, 0, 0, im, re, im, re, re});
        }
    const size_t n = v.size() / 2;
    for (TElementLanes lanes : LaneCounts()) {
        std::vector<double> a(n);
        ArgOf(v.data(), a.data(), n, 1, lanes);
        double worst = 0;
        size_t at = 0;
        for (size_t k = 0; k < n; ++k)
            if (const double u = Ulps(a[k], std::atan2(v[2 * k + 1], v[2 * k])); u > worst)
                worst = u, at = k;
        EXPECT_LE(worst, 2) << "lanes " << lanes << " at " << v[2 * at] << " + " << v[2 * at + 1]
                            << "j: " << a[at] << " against "
                            << std::atan2(v[2 * at + 1], v[2 * at]);
    }
}

// Against the plain formula, an odd count so the last value takes any path
// after a vector loop.
TEST(ElementMaths, AbsOfComplexValues) {
    const double v[] = {3, 4, -5, 12, 0, -0.0, -1e-3, 0, 7, -24};
    const double want[] = {5, 13, 0, 1e-3, 25};
    for (TElementLanes lanes : LaneCounts()) {
        double a[5];
        AbsOf(v, a, 5, lanes);
        for (int k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(a[k], want[k]) << "lanes " << lanes << " at " << k;
    }
}

// Zeros of both signs, negatives, subnormals, infinities and NaN give what
// the library gives, each at places inside the vector loops and after them
// among ordinary values.
TEST(ElementMaths, SpecialInputsAsTheLibraryGivesThem) {
    const double specials[] = {0.0, -0.0, -1.0, 4.9e-324, 1e-310, INFINITY, -INFINITY, NAN};
    for (TElementLanes lanes : LaneCounts())
        for (double s : specials)
            for (size_t place : {0u, 1u, 2u, 5u, 8u}) {
                std::vector<double> x(9, 7.5), y(9);
                x[place] = s;
                EXPECT_EQ(Log10Of(x.data(), y.data(), x.size(), 1, lanes),
                          s >= DBL_MIN && s <= DBL_MAX);
                EXPECT_TRUE(Same(y[place], std::log10(s)))
                    << "lanes " << lanes << ": log10 of " << s << ": " << y[place];
                EXPECT_DOUBLE_EQ(y[place ? 0 : 1], std::log10(7.5));
            }
    for (TElementLanes lanes : LaneCounts())
        for (double re : specials)
            for (double im : specials)
                for (size_t place : {0u, 1u, 3u, 4u, 8u}) {
                    std::vector<double> v(18, 0.5), a(9);
                    v[2 * place] = re;
                    v[2 * place + 1] = im;
                    ArgOf(v.data(), a.data(), a.size(), 1, lanes);
                    const double want = std::atan2(im, re);
                    EXPECT_TRUE(Same(a[place], want) || Ulps(a[place], want) <= 2)
                        << "lanes " << lanes << ": arg of " << re << " + " << im
                        << "j: " << a[place] << " against " << want;
                    EXPECT_TRUE(std::signbit(a[place]) == std::signbit(want) || std::isnan(want))
                        << re << " + " << im << "j";
                }
}
