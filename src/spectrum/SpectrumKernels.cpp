#include "spectrum/SpectrumKernels.h"

#include "spectrum/VectorClones.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Bits of sqrt(0.5): mantissas are reduced to [sqrt(0.5), sqrt(2)).
constexpr uint64_t kSqrtHalfBits = 0x3FE6A09E667F3BCDull;
constexpr uint64_t kOneBits = 0x3FF0000000000000ull;
constexpr uint64_t kShift = kOneBits - kSqrtHalfBits;
constexpr uint64_t kMagicBits = 0x4330000000000000ull; // 2^52
constexpr double kDbPerOctave = 6.020599913279624;     // 20*log10(2)
constexpr double kDbPerNeper = 8.685889638065035;      // 20/ln(10)

// 20*log10(x) for a positive normal x. x = 2^k * m with m in [sqrt(.5), sqrt(2));
// ln(m) = 2 atanh(s), s = (m-1)/(m+1), |s| <= 0.1716, by its series to s^19,
// whose remainder is below 1e-17 relative. The whole thing is branch free so
// the loops around it vectorise; values that are not positive normals are
// redone by the caller with std::log10.
[[gnu::always_inline]] inline double DecibelCore(double x) {
    uint64_t b = Bits(x);
    uint64_t e = (b + kShift) >> 52; // biased exponent of the reduced value
    double m = FromBits(b - (e << 52) + (uint64_t(1023) << 52));
    double k = FromBits(e | kMagicBits) - (4503599627370496.0 + 1023.0);
    double f = m - 1.0;
    double s = f / (2.0 + f);
    double z = s * s;
    double q = 1.0 / 19;
    q = q * z + 1.0 / 17;
    q = q * z + 1.0 / 15;
    q = q * z + 1.0 / 13;
    q = q * z + 1.0 / 11;
    q = q * z + 1.0 / 9;
    q = q * z + 1.0 / 7;
    q = q * z + 1.0 / 5;
    q = q * z + 1.0 / 3;
    double s2 = 2.0 * s;
    double ln = s2 + s2 * z * q;
    return k * kDbPerOctave + ln * kDbPerNeper;
}

// Non-short-circuit form, so loops testing it stay branch free.
inline int IsPositiveNormal(double x) {
    return int(x >= DBL_MIN) & int(x <= DBL_MAX);
}

} // namespace

HK_CLONES double KernelMean(const double* x, int n) {
    if (n <= 0) return 0.0;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i];
        s1 += x[i + 1];
        s2 += x[i + 2];
        s3 += x[i + 3];
    }
    for (; i < n; ++i)
        s0 += x[i];
    return ((s0 + s1) + (s2 + s3)) / n;
}

HK_CLONES void KernelWindowedCopy(double* __restrict dst, const double* __restrict src,
                                  const double* __restrict window, int len, double offset,
                                  int total) {
    if (window) {
        for (int i = 0; i < len; ++i)
            dst[i] = (src[i] - offset) * window[i];
    } else if (offset != 0.0) {
        for (int i = 0; i < len; ++i)
            dst[i] = src[i] - offset;
    } else {
        std::memcpy(dst, src, sizeof(double) * len);
    }
    if (total > len) std::memset(dst + len, 0, sizeof(double) * (total - len));
}

HK_CLONES double KernelScaledMagnitude(double* __restrict amp, const double* __restrict z, int n,
                                       double scale) {
    double mx = -std::numeric_limits<double>::infinity();
#pragma omp simd reduction(max : mx)
    for (int i = 0; i < n; ++i) {
        double re = z[2 * i], im = z[2 * i + 1];
        double a = std::sqrt(re * re + im * im) * scale;
        amp[i] = a;
        mx = a > mx ? a : mx;
    }
    return mx;
}

HK_CLONES double KernelCopyMax(double* __restrict dst, const double* __restrict src, int n) {
    double mx = -std::numeric_limits<double>::infinity();
#pragma omp simd reduction(max : mx)
    for (int i = 0; i < n; ++i) {
        double a = src[i];
        dst[i] = a;
        mx = a > mx ? a : mx;
    }
    return mx;
}

HK_CLONES void KernelRunningMean(double* __restrict acc, const double* __restrict x, int n,
                                 double keep, double inv) {
    for (int i = 0; i < n; ++i)
        acc[i] = (acc[i] * keep + x[i]) * inv;
}

HK_CLONES double KernelMagnitudeRunningMean(double* __restrict acc, const double* __restrict z,
                                            int n, double scale, double keep, double inv) {
    // Block by block through a buffer that stays in L1: written as one loop,
    // the compiler may fuse the multiply by scale with the mean's addition
    // and round differently from the two kernels this stands for.
    constexpr int kBlock = 512;
    alignas(64) double a[kBlock];
    double mx = -std::numeric_limits<double>::infinity();
    for (int at = 0; at < n; at += kBlock) {
        const int len = n - at < kBlock ? n - at : kBlock;
        const double* zz = z + 2 * at;
        for (int i = 0; i < len; ++i) {
            double re = zz[2 * i], im = zz[2 * i + 1];
            a[i] = std::sqrt(re * re + im * im) * scale;
        }
        double* m = acc + at;
#pragma omp simd reduction(max : mx)
        for (int i = 0; i < len; ++i) {
            double v = (m[i] * keep + a[i]) * inv;
            m[i] = v;
            mx = v > mx ? v : mx;
        }
    }
    return mx;
}

HK_CLONES double KernelMax(const double* x, int n) {
    double mx = -std::numeric_limits<double>::infinity();
#pragma omp simd reduction(max : mx)
    for (int i = 0; i < n; ++i)
        mx = x[i] > mx ? x[i] : mx;
    if (mx != -std::numeric_limits<double>::infinity()) return mx;
    // Empty, all NaN, or all -inf: tell them apart.
    for (int i = 0; i < n; ++i)
        if (x[i] == x[i]) return mx;
    return kNaN;
}

HK_CLONES TKernelExtremes KernelExtremes(const double* x, int n) {
    if (n <= 0) return {kNaN, kNaN, -1};
    double mx = -std::numeric_limits<double>::infinity();
    double mn = std::numeric_limits<double>::infinity();
#pragma omp simd reduction(max : mx) reduction(min : mn)
    for (int i = 0; i < n; ++i) {
        mx = x[i] > mx ? x[i] : mx;
        mn = x[i] < mn ? x[i] : mn;
    }
    int index = 0;
    while (index < n && !(x[index] == mx))
        ++index;
    if (index == n) return {kNaN, kNaN, 0}; // every value NaN
    return {mx, mn, index};
}

namespace {

// One block of KernelDecibel. Values the fast path cannot take (zero,
// subnormal, infinite, NaN) are rare and go through std::log10.
// x may be src (in place): each element is read before it is written.
template <bool Divide>
[[gnu::always_inline]] inline void DecibelBlock(double* x, const double* src, int n, double divisor,
                                                double floor, double& mx, double& mn) {
    // A cheap check pass over the block (it stays in L1) decides whether the
    // fast path covers every value; otherwise the block goes the careful way.
    int odd = 0;
#pragma omp simd reduction(| : odd)
    for (int i = 0; i < n; ++i) {
        double v = src[i];
        if constexpr (Divide) v = v / divisor;
        v = v < floor ? floor : v;
        odd |= IsPositiveNormal(v) ^ 1;
    }
    double hi = mx, lo = mn;
    if (!odd) {
#pragma omp simd reduction(max : hi) reduction(min : lo)
        for (int i = 0; i < n; ++i) {
            double v = src[i];
            if constexpr (Divide) v = v / divisor;
            v = v < floor ? floor : v;
            double d = DecibelCore(v);
            x[i] = d;
            hi = d > hi ? d : hi;
            lo = d < lo ? d : lo;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            double v = src[i];
            if constexpr (Divide) v = v / divisor;
            v = v < floor ? floor : v;
            double d = IsPositiveNormal(v) ? DecibelCore(v) : 20 * std::log10(v);
            x[i] = d;
            hi = d > hi ? d : hi;
            lo = d < lo ? d : lo;
        }
    }
    mx = hi;
    mn = lo;
}

} // namespace

HK_CLONES TKernelExtremes KernelDecibel(double* x, int n, double divisor, double floor,
                                        const double* src) {
    if (!src) src = x;
    if (n <= 0) return {kNaN, kNaN, -1};
    constexpr int kBlock = 1024;
    double mx = -std::numeric_limits<double>::infinity();
    double mn = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; i += kBlock) {
        int len = n - i < kBlock ? n - i : kBlock;
        if (divisor == 1.0)
            DecibelBlock<false>(x + i, src + i, len, divisor, floor, mx, mn);
        else
            DecibelBlock<true>(x + i, src + i, len, divisor, floor, mx, mn);
    }
    int index = 0;
    while (index < n && !(x[index] == mx))
        ++index;
    if (index == n) return {kNaN, kNaN, 0}; // every value NaN
    return {mx, mn, index};
}

double FastDecibel(double x) {
    if (!IsPositiveNormal(x)) return 20 * std::log10(x);
    return DecibelCore(x);
}
