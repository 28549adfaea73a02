#include "vec/ElementMaths.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The loops are written once, on vectors of a lane count chosen by the
// caller, and built twice: two lanes, what every x86-64 (and most other
// targets) does at once, and four with fused multiply-add, in functions built
// for AVX2 and called only where the processor has it. The helpers are always
// inlined into those, so the compiler's note that passing 32-byte vectors
// without AVX changes the ABI (silenced for this file) concerns calls that
// are never made.

#define ELEMENT_INLINE [[gnu::always_inline]] inline

namespace {

// Written as vectors since the compiler would not vectorise the bit
// manipulation and selects below on its own.
typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));

// The unsigned and mask vectors of the same lanes as V.
template <class V> struct TLanes;
template <> struct TLanes<V2> {
    typedef std::uint64_t U __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
    static constexpr std::size_t Count = 2;
};
template <> struct TLanes<V4> {
    typedef std::uint64_t U __attribute__((vector_size(32)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
    static constexpr std::size_t Count = 4;
};

template <class V> ELEMENT_INLINE V Splat(double d) {
    return V{} + d;
}

template <class V> ELEMENT_INLINE V Load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V> ELEMENT_INLINE void Store(double* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

template <class V> ELEMENT_INLINE V Min(V a, V b) {
    return a < b ? a : b;
}

// Every lane of smallest at least least, and every lane of finite 0.
template <class V> ELEMENT_INLINE bool AllOrdinary(V smallest, double least, V finite) {
    bool all = true;
    for (std::size_t i = 0; i < TLanes<V>::Count; ++i)
        all = all && smallest[i] >= least && finite[i] == 0;
    return all;
}

// log of a normal positive double. x = 2^k m with m in [sqrt(1/2), sqrt(2)),
// taken apart on its bits; with f = m - 1 and s = f / (2 + f),
//   log m = 2 atanh s = 2s + s R,  R = 2 (z/3 + z^2/5 + ...),  z = s^2,
// and 2s = f - f^2/2 + s f^2/2 (from s (2 + f) = f), which keeps the exact f
// as the leading term. |s| <= 0.1716, so z <= 0.0295 and nine terms of R
// leave a truncation error near a tenth of a unit in the last place.
template <class V> ELEMENT_INLINE V Log10Normal(V x) {
    using U = typename TLanes<V>::U;
    constexpr std::uint64_t SqrtHalfBits = 0x3fe6a09e667f3bcdULL;
    // Keeps the shifted exponent positive for every normal x.
    constexpr std::uint64_t Bias = 1100;
    const U bits = std::bit_cast<U>(x);
    const U kBiased = (bits - SqrtHalfBits + (Bias << 52)) >> 52;
    const V m = std::bit_cast<V>(bits - ((kBiased - Bias) << 52));
    // kBiased < 2^52: its double by the bits of 2^52 + kBiased, no conversion.
    const V k = std::bit_cast<V>(kBiased | 0x4330000000000000ULL) - 0x1p52 - double(Bias);
    const V f = m - 1;
    const V s = f / (2 + f);
    const V z = s * s;
    V r = Splat<V>(2.0 / 19);
    r = 2.0 / 17 + z * r;
    r = 2.0 / 15 + z * r;
    r = 2.0 / 13 + z * r;
    r = 2.0 / 11 + z * r;
    r = 2.0 / 9 + z * r;
    r = 2.0 / 7 + z * r;
    r = 2.0 / 5 + z * r;
    r = 2.0 / 3 + z * r;
    r *= z;
    const V halfF2 = 0.5 * f * f;
    const V logM = f - (halfF2 - s * (halfF2 + r));
    // log10 2 split so that k times its high part is exact.
    constexpr double Log10TwoHi = 3.01029995663611771306e-01;
    constexpr double Log10TwoLo = 3.69423907715893078616e-13;
    constexpr double InvLn10 = 4.34294481903251816668e-01;
    return k * Log10TwoHi + (k * Log10TwoLo + logM * InvLn10);
}

// atan t for t in [0, 1]: reduced to |u| <= tan(pi/16) about the nearest of
// 0, tan(pi/8) and 1, atan t = j pi/8 + atan u with u = (t - c) / (1 + c t);
// u^2 <= 0.0396, so the series u - u^3/3 + ... to u^23 is exact to below a
// tenth of a unit in the last place.
template <class V> ELEMENT_INLINE V AtanUnit(V t) {
    using Mask = typename TLanes<V>::Mask;
    constexpr double TanPi16 = 0.19891236737965800691;
    constexpr double Tan3Pi16 = 0.66817863791929891999;
    constexpr double TanPi8 = 0.41421356237309504880;
    constexpr double Pi8 = 0.39269908169872415481;
    const Mask high = t > Tan3Pi16;
    const Mask mid = t > TanPi16;
    const V c = high ? Splat<V>(1) : mid ? Splat<V>(TanPi8) : Splat<V>(0);
    const V base = high ? Splat<V>(2 * Pi8) : mid ? Splat<V>(Pi8) : Splat<V>(0);
    const V u = (t - c) / (1 + c * t);
    const V z = u * u;
    V p = Splat<V>(1.0 / 23);
    p = -1.0 / 21 + z * p;
    p = 1.0 / 19 + z * p;
    p = -1.0 / 17 + z * p;
    p = 1.0 / 15 + z * p;
    p = -1.0 / 13 + z * p;
    p = 1.0 / 11 + z * p;
    p = -1.0 / 9 + z * p;
    p = 1.0 / 7 + z * p;
    p = -1.0 / 5 + z * p;
    p = 1.0 / 3 + z * p;
    return base + (u - u * z * p);
}

// smallest: lowered to the larger of |re| and |im| when that is less.
template <class V> ELEMENT_INLINE V Arg(V re, V im, V& smallest) {
    using U = typename TLanes<V>::U;
    using Mask = typename TLanes<V>::Mask;
    constexpr double Pi = 3.14159265358979323846;
    const U signBit = U{} + (std::uint64_t(1) << 63);
    const V ax = std::bit_cast<V>(std::bit_cast<U>(re) & ~signBit);
    const V ay = std::bit_cast<V>(std::bit_cast<U>(im) & ~signBit);
    const Mask steep = ay > ax;
    const V hi = steep ? ay : ax, lo = steep ? ax : ay;
    smallest = Min(smallest, hi);
    V a = AtanUnit(lo / hi);
    a = steep ? Pi / 2 - a : a;
    a = re < 0 ? Pi - a : a;
    // The sign of im, -0 included.
    return std::bit_cast<V>(std::bit_cast<U>(a) | (std::bit_cast<U>(im) & signBit));
}

// Every lane computed, so that the loop has no branch; one off the normal
// range (the smallest is below DBL_MIN, or x - x is not 0) gives nonsense
// and is redone by the library after. False when there is one.
template <class V>
ELEMENT_INLINE bool Log10Lanes(const double* x, double* y, std::size_t n, double scale,
                               std::size_t& k) {
    constexpr std::size_t Lanes = TLanes<V>::Count;
    V smallest = Splat<V>(1), finite = Splat<V>(0);
    for (; k + Lanes <= n; k += Lanes) {
        const V v = Load<V>(x + k);
        smallest = Min(smallest, v);
        finite += v - v;
        Store(y + k, Log10Normal(v) * scale);
    }
    return AllOrdinary(smallest, DBL_MIN, finite);
}

template <class V> ELEMENT_INLINE void AbsLanes(const double* values, double* abs, std::size_t n) {
    // Vectorised by the compiler: this file is built without errno from
    // sqrt (the square root of a sum of squares is never negative anyway).
    for (std::size_t k = 0; k < n; ++k)
        abs[k] = std::sqrt(values[2 * k] * values[2 * k] + values[2 * k + 1] * values[2 * k + 1]);
}

// As Log10Lanes: both parts zero (the larger of |re|, |im| is 0), or one
// infinite or NaN, is redone by the library.
template <class V>
ELEMENT_INLINE bool ArgLanes(const double* values, double* angle, std::size_t n, double scale,
                             std::size_t& k) {
    constexpr std::size_t Lanes = TLanes<V>::Count;
    V smallest = Splat<V>(1), finite = Splat<V>(0);
    for (; k + Lanes <= n; k += Lanes) {
        const V a = Load<V>(values + 2 * k), b = Load<V>(values + 2 * k + Lanes);
        V re, im;
        if constexpr (Lanes == 2) {
            re = __builtin_shufflevector(a, b, 0, 2);
            im = __builtin_shufflevector(a, b, 1, 3);
        } else {
            re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
            im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        }
        finite += (re - re) + (im - im);
        Store(angle + k, Arg(re, im, smallest) * scale);
    }
    return AllOrdinary(smallest, std::numeric_limits<double>::denorm_min(), finite); // > 0
}

bool Log10Two(const double* x, double* y, std::size_t n, double scale, std::size_t& k) {
    return Log10Lanes<V2>(x, y, n, scale, k);
}
void AbsTwo(const double* values, double* abs, std::size_t n) {
    AbsLanes<V2>(values, abs, n);
}
bool ArgTwo(const double* values, double* angle, std::size_t n, double scale, std::size_t& k) {
    return ArgLanes<V2>(values, angle, n, scale, k);
}

#if defined(__x86_64__)
#define ELEMENT_WIDE __attribute__((target("avx2,fma")))
ELEMENT_WIDE bool Log10Four(const double* x, double* y, std::size_t n, double scale,
                            std::size_t& k) {
    return Log10Lanes<V4>(x, y, n, scale, k);
}
ELEMENT_WIDE void AbsFour(const double* values, double* abs, std::size_t n) {
    AbsLanes<V4>(values, abs, n);
}
ELEMENT_WIDE bool ArgFour(const double* values, double* angle, std::size_t n, double scale,
                          std::size_t& k) {
    return ArgLanes<V4>(values, angle, n, scale, k);
}
#endif

bool UseFour(TElementLanes lanes) {
    return lanes != elTwo && FourLanesAvailable();
}

} // namespace

bool FourLanesAvailable() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

bool Log10Of(const double* x, double* y, std::size_t n, double scale, TElementLanes lanes) {
    std::size_t k = 0;
    bool ordinary;
#if defined(__x86_64__)
    if (UseFour(lanes))
        ordinary = Log10Four(x, y, n, scale, k);
    else
#endif
        ordinary = Log10Two(x, y, n, scale, k);
    for (; k < n; ++k) {
        y[k] = std::log10(x[k]) * scale;
        ordinary = ordinary && x[k] >= DBL_MIN && x[k] <= DBL_MAX;
    }
    if (ordinary) return true;
    for (k = 0; k < n; ++k)
        if (!(x[k] >= DBL_MIN && x[k] <= DBL_MAX)) y[k] = std::log10(x[k]) * scale;
    return false;
}

void AbsOf(const double* values, double* abs, std::size_t n, TElementLanes lanes) {
#if defined(__x86_64__)
    if (UseFour(lanes)) return AbsFour(values, abs, n);
#endif
    AbsTwo(values, abs, n);
}

void ArgOf(const double* values, double* angle, std::size_t n, double scale, TElementLanes lanes) {
    std::size_t k = 0;
    bool ordinary;
#if defined(__x86_64__)
    if (UseFour(lanes))
        ordinary = ArgFour(values, angle, n, scale, k);
    else
#endif
        ordinary = ArgTwo(values, angle, n, scale, k);
    for (; k < n; ++k)
        angle[k] = std::atan2(values[2 * k + 1], values[2 * k]) * scale;
    if (ordinary) return;
    for (k = 0; k < n; ++k) {
        const double re = values[2 * k], im = values[2 * k + 1];
        if (!(std::isfinite(re) && std::isfinite(im) && (re != 0 || im != 0)))
            angle[k] = std::atan2(im, re) * scale;
    }
}
