/*
 * Checks the vector FFT methods against a direct long-double DFT over prime, odd, power-of-two and
 * three-times-power-of-four lengths. Complex input is checked, and so is real input, both as the
 * N/2+1-line half spectrum and as all N lines. Other tests round-trip both inverse transforms,
 * check an impulse and a cosine analytically, and transform a vector into itself. They also check
 * the error messages and the wisdom file kept under XDG_CACHE_HOME, and transform raw sample
 * pointers at aligned and shifted addresses.
 */
#include "common/ScopedEnv.h"
#include "files/TempDir.h"
#include "vec/FFT.h"
#include "vec/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Slow, obviously correct DFT of one line, in long double, with the phase
// index reduced exactly so that large N keeps its accuracy.
std::complex<long double> NaiveLine(const std::vector<std::complex<double>>& x, long k) {
    const long n = static_cast<long>(x.size());
    std::complex<long double> s = 0;
    for (long i = 0; i < n; ++i) {
        // Reducing k*i modulo n keeps the angle within one turn, so cos and sin get small
        // arguments even for large lines. Here k*i stays below 2^36.
        long m = (k * i) % n;
        long double ang = -2.0L * 3.14159265358979323846264338327950288L * m / n;
        s += std::complex<long double>(x[i].real(), x[i].imag()) *
             std::complex<long double>(std::cos(ang), std::sin(ang));
    }
    return s;
}

// Small primes and odd lengths, powers of two from 4 to 262144, and 3 << k for even k from 12 to
// 196608.
std::vector<int> Lengths() {
    std::vector<int> n = {2, 3, 5, 7, 9, 15, 17, 31, 100, 127};
    for (int k = 2; k <= 18; ++k) n.push_back(1 << k);
    for (int k = 2; k <= 16; k += 2) n.push_back(3 << k);
    return n;
}

// Lines to check: all of them for short transforms, a spread for long ones.
std::vector<long> LinesOf(int n) {
    std::vector<long> k;
    // Each naive line costs O(n), so above 512 only nine lines are checked: both ends, n/3, and
    // around n/2.
    if (n <= 512) {
        for (long i = 0; i < n; ++i) k.push_back(i);
    } else {
        for (long i : {0L, 1L, 2L, 7L, long(n / 3), long(n / 2 - 1), long(n / 2), long(n / 2 + 1), long(n - 1)})
            k.push_back(i);
    }
    return k;
}

// For n = 1024 the tolerance is 1e-14 * 32 * 11 * 4, about 1.4e-11.
double Tolerance(int n) { return 1e-14 * std::sqrt(double(n)) * (std::log2(double(n)) + 1) * 4; }

} // namespace

TEST(FFT, ComplexAndRealMatchNaiveDft) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : Lengths()) {
        std::vector<std::complex<double>> x(n), xr(n);
        TVec c(n, true), r(n);
        for (int i = 0; i < n; ++i) {
            x[i] = {u(rng), u(rng)};
            c.C(i) = x[i];
            r[i] = x[i].real();
            // xr keeps only the real parts, so the real-input transforms are compared with its DFT
            // rather than the complex one.
            xr[i] = {x[i].real(), 0};
        }
        c.FFT();
        TVec half, full;
        half.FFTFromReal(r);
        full.FFTFromRealFull(r);
        ASSERT_EQ(half.Length(), n / 2 + 1) << "N=" << n;
        ASSERT_EQ(full.Length(), n) << "N=" << n;
        double tol = Tolerance(n);
        for (long k : LinesOf(n)) {
            auto ref = NaiveLine(x, k);
            auto refr = NaiveLine(xr, k);
            EXPECT_LT(std::abs(std::complex<double>(ref) - c.C(k)), tol) << "complex N=" << n << " k=" << k;
            EXPECT_LT(std::abs(std::complex<double>(refr) - full.C(k)), tol) << "real full N=" << n << " k=" << k;
            if (k <= n / 2) {
                EXPECT_LT(std::abs(std::complex<double>(refr) - half.C(k)), tol) << "real N=" << n << " k=" << k;
            }
        }
    }
}

TEST(FFT, InverseRoundTrips) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {2, 3, 12, 1000, 4096, 3 << 12, 1 << 17}) {
        TVec c(n, true), orig;
        for (int i = 0; i < n; ++i) c.C(i) = {u(rng), u(rng)};
        orig.Copy(c);
        c.FFT();
        // The complex round trip must return the original values, so forward and inverse together
        // scale by exactly 1.
        c.IFFT();
        TVec r(n), lines, back;
        for (int i = 0; i < n; ++i) r[i] = u(rng);
        lines.FFTFromReal(r);
        // The real inverse is told n, because n/2+1 lines fit two lengths: both 2 and 3 give 2
        // lines.
        back.IFFTToReal(lines, n);
        double tol = Tolerance(n);
        for (int i = 0; i < n; ++i) {
            ASSERT_LT(std::abs(c.C(i) - orig.C(i)), tol) << "N=" << n << " i=" << i;
            ASSERT_NEAR(back[i], r[i], tol) << "N=" << n << " i=" << i;
        }
    }
}

TEST(FFT, AnalyticCases) {
    // A unit impulse is flat; a cosine on line 3 puts N/2 on lines 3 and N-3.
    const int n = 64;
    TVec imp(n), lines;
    imp[0] = 1;
    lines.FFTFromRealFull(imp);
    // The impulse at sample 0 gives every line exactly 1 + 0j.
    for (int k = 0; k < n; ++k) EXPECT_NEAR(std::abs(lines.C(k) - TCplx(1, 0)), 0, 1e-15) << k;
    TVec cosv(n);
    for (int i = 0; i < n; ++i) cosv[i] = std::cos(2 * M_PI * 3 * i / n);
    lines.FFTFromRealFull(cosv);
    EXPECT_NEAR(lines.C(3).real(), n / 2.0, 1e-12);
    EXPECT_NEAR(lines.C(n - 3).real(), n / 2.0, 1e-12);
    EXPECT_NEAR(std::abs(lines.C(4)), 0, 1e-12);
}

TEST(FFT, InPlaceSourceAndErrors) {
    TVec r(8);
    r.Ramp(0, 1);
    TVec ref;
    ref.FFTFromReal(r);
    r.FFTFromReal(r);  // source and destination the same vector
    // Eight real samples give 8/2 + 1 = 5 lines, and each must equal the transform into a separate
    // vector exactly.
    ASSERT_EQ(r.Length(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.C(k), ref.C(k));

    // Returns the exception's message, or an empty string when nothing throws. rfind(prefix, 0) ==
    // 0 tests that the message starts with the prefix.
    auto err = [](auto f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // A one-point complex vector and a real vector are refused by FFT, and a one-point real source
    // is refused by FFTFromReal.
    TVec one(1, true), realv(8);
    EXPECT_EQ(err([&] { one.FFT(); }).rfind("TVec.FFT: ", 0), 0u);
    EXPECT_EQ(err([&] { realv.FFT(); }).rfind("TVec.FFT: ", 0), 0u);
    TVec dst;
    EXPECT_EQ(err([&] { dst.FFTFromReal(TVec(1)); }).rfind("TVec.FFT: ", 0), 0u);
}

TEST(FFT, LearnedPlansAreKeptInTheCacheFolderAndStayCorrect) {
    TTempDir cache;
    // TScopedEnv points XDG_CACHE_HOME at the temporary folder, so the wisdom path must lie inside
    // it.
    TScopedEnv cacheHome("XDG_CACHE_HOME", cache.Path().c_str());
    EXPECT_EQ(FFTWisdomFile(), cache.File("harkon3/fftw-wisdom"));
    FFTLearn({24, 64});
    FILE* f = std::fopen(FFTWisdomFile().c_str(), "r");
    EXPECT_NE(f, nullptr) << "no wisdom file written";
    if (f) std::fclose(f);
    // A length planned after learning still transforms correctly.
    TVec x(24), lines;
    x[1] = 1;
    // A unit impulse at sample 1 gives lines exp(-2 pi i k / 24).
    lines.FFTFromReal(x);
    for (int k = 0; k <= 12; ++k)
        EXPECT_NEAR(std::abs(lines.C(k) - std::polar(1.0, -2 * M_PI * k / 24)), 0, 1e-14) << k;
}

TEST(FFT, RealTransformFromRawSamplesAlignedOrNot) {
    // Samples outside a vector, where they lie (aligned) or through a copy
    // (one value off the alignment): both equal the transform of a vector.
    for (int n : {8, 1000, 4096}) {
        // Holds n + 1 samples, so an offset of 1 still leaves n values to read.
        TVec src(n + 1), want, got;
        for (int i = 0; i <= n; ++i)
            src[i] = std::sin(0.37 * i) + (i % 3);
        for (int offset : {0, 1}) {
            TVec copy(n);
            for (int i = 0; i < n; ++i)
                copy[i] = src[i + offset];
            want.FFTFromReal(copy);
            // The pointer overload must match the vector overload bit for bit at both offsets.
            got.FFTFromReal(src.Values() + offset, n);
            ASSERT_EQ(got.Length(), n / 2 + 1);
            ASSERT_TRUE(got.Complex());
            for (int k = 0; k <= n / 2; ++k)
                ASSERT_EQ(got.C(k), want.C(k)) << "n " << n << " offset " << offset << " line " << k;
            // The source is left as it was.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(src[i + offset], copy[i]);
        }
    }
    TVec v;
    // A null pointer or a single sample throws std::runtime_error.
    EXPECT_THROW(v.FFTFromReal(static_cast<const double*>(nullptr), 8), std::runtime_error);
    double one = 1;
    EXPECT_THROW(v.FFTFromReal(&one, 1), std::runtime_error);
}
