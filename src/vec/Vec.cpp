/*
 * Holds the storage, sizing and arithmetic of TVec and TVecList. Every change of length or kind
 * goes through Size or SetComplex, which call Notify so OnSetSize runs. Storage comes only from
 * Grow, is never shrunk and is released once in the destructor. Element-wise and reduction methods
 * walk the raw doubles (ValueCount of them), while the complex methods read interleaved (re, im)
 * pairs and write real results into a destination they size themselves. The Load and Store methods
 * convert between those doubles and packed integer samples, clamping on the way out.
 */
#include "vec/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Alignment in bytes for every buffer; aligned_alloc needs the size to be a multiple of it.
constexpr std::size_t kAlign = 64;

double* AlignedAlloc(int values) {
    std::size_t bytes = static_cast<std::size_t>(values) * sizeof(double);
    // Rounds the byte count up to a multiple of kAlign, e.g. 3 doubles = 24 bytes becomes 64.
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    // A zero-value request still gets one block, so the result is a real allocation and never the
    // null aligned_alloc may give for size zero.
    if (bytes == 0) bytes = kAlign;
    void* p = std::aligned_alloc(kAlign, bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<double*>(p);
}

// Converts one double to an integer sample: NaN becomes 0, otherwise it is rounded first and then
// clamped. With rnRound and 0..255, 300.6 gives 301 and then 255, and -0.4 gives -0 and then 0.
template <typename T> T Saturate(double v, TRounding r, double lo, double hi) {
    if (std::isnan(v)) return T(0);
    v = RoundValue(v, r);
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<T>(v);
}

} // namespace

// rnTrunc goes toward zero (-2.7 gives -2); rnRound ties to even (2.5 gives 2, 3.5 gives 4).
double RoundValue(double v, TRounding r) {
    // nearbyint follows the current rounding mode, which is left at
    // round-to-nearest-even for the whole process.
    return r == rnRound ? std::nearbyint(v) : std::trunc(v);
}

// Size on a fresh vector with no storage allocates and zero-fills every value.
TVec::TVec(int length, bool complex) { Size(length, complex); }

// OnSetSize is not copied; the new vector starts with no subscriber.
TVec::TVec(const TVec& other) { Copy(other); }

// Goes through Copy, so self-assignment is a no-op and the target keeps its own OnSetSize.
TVec& TVec::operator=(const TVec& other) {
    Copy(other);
    return *this;
}

TVec::~TVec() { std::free(FData); }

// Allocates exactly what is asked, with a floor of 16 doubles. With keep it copies ValueCount()
// doubles, which is the old shape, so callers must grow before they change FLength or FComplex.
void TVec::Grow(int values, bool keep) {
    if (values <= FCapacity) return;
    int cap = std::max(values, 16);
    double* p = AlignedAlloc(cap);
    if (keep && FData) std::memcpy(p, FData, sizeof(double) * ValueCount());
    std::free(FData);
    FData = p;
    FCapacity = cap;
}

void TVec::Reserve(int values) { Grow(values, true); }

// Values added past the old count are zeroed, even within capacity. Real length 10 shrunk to 4 and
// grown to 8 gives zeros in values 4..7, not the old data.
void TVec::Size(int n, bool complex) {
    if (n < 0) throw std::runtime_error("Value < 0");
    // An unchanged shape returns before Notify, so subscribers are only called on real changes.
    if (n == FLength && complex == FComplex) return;
    int oldValues = ValueCount();
    int newValues = complex ? 2 * n : n;
    Grow(newValues, true);
    if (newValues > oldValues)
        std::memset(FData + oldValues, 0, sizeof(double) * (newValues - oldValues));
    FLength = n;
    FComplex = complex;
    Notify();
}

void TVec::SetLength(int n) { Size(n, FComplex); }

// No data moves: the same doubles are read as pairs or as single values. Real length 7 becomes
// complex length 3; complex length 3 becomes real length 6.
void TVec::SetComplex(bool complex) {
    if (complex == FComplex) return;
    if (complex) {
        FLength = FLength / 2;
    } else {
        FLength = FLength * 2;
    }
    FComplex = complex;
    Notify();
}

// Keep is false because every value is overwritten; shrinking or equal sizes reuse the buffer
// without allocating.
void TVec::Copy(const TVec& src) {
    if (&src == this) return;
    // Computed before the fields change, so Notify fires only when the shape differs from before.
    bool changed = src.FLength != FLength || src.FComplex != FComplex;
    Grow(src.ValueCount(), false);
    if (src.ValueCount() > 0) std::memcpy(FData, src.FData, sizeof(double) * src.ValueCount());
    FLength = src.FLength;
    FComplex = src.FComplex;
    if (changed) Notify();
}

// --- fill ---------------------------------------------------------------------

void TVec::SetVal(double value) { std::fill(FData, FData + ValueCount(), value); }

// Positions are value indices, so on a complex vector each element covers two of them.
void TVec::SetVal(double value, int index, int len) {
    if (len <= 0) return;
    std::fill(FData + index, FData + index + len, value);
}

void TVec::SetCplx(TCplx value) { std::fill(CValues(), CValues() + FLength, value); }

// Runs over raw values, so a complex vector gets the ramp across its interleaved parts.
void TVec::Ramp(double offset, double step) {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = offset + i * step;
}

// --- element-wise ------------------------------------------------------------------

void TVec::Scale(double factor) {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] *= factor;
}

// No bounds check: the range must lie within the stored values.
void TVec::Scale(double factor, int index, int len) {
    for (int i = index; i < index + len; ++i) FData[i] *= factor;
}

void TVec::Mul(const TVec& other) {
    if (FComplex && other.FComplex) {
        CMul(other);
        return;
    }
    // Element i of the complex vector (values 2i and 2i+1) is multiplied by real value i of other.
    if (FComplex) {  // complex times real: scale both parts
        int n = std::min(FLength, other.FLength);
        for (int i = 0; i < n; ++i) {
            FData[2 * i] *= other.FData[i];
            FData[2 * i + 1] *= other.FData[i];
        }
        return;
    }
    // The count is limited by the shorter operand, so the extra values of the longer one stay as
    // they were.
    int n = std::min(FLength, other.ValueCount());
    for (int i = 0; i < n; ++i) FData[i] *= other.FData[i];
}

// Indices and len count raw doubles; both ranges must lie inside their vectors.
void TVec::Mul(const TVec& other, int srcIndex, int dstIndex, int len) {
    for (int i = 0; i < len; ++i) FData[dstIndex + i] *= other.FData[srcIndex + i];
}

// Adds raw values pairwise, so real and complex vectors alike are added part by part up to the
// shorter count.
void TVec::Add(const TVec& other) {
    int n = std::min(ValueCount(), other.ValueCount());
    for (int i = 0; i < n; ++i) FData[i] += other.FData[i];
}

void TVec::Add(const TVec& other, int srcIndex, int dstIndex, int len) {
    for (int i = 0; i < len; ++i) FData[dstIndex + i] += other.FData[srcIndex + i];
}

void TVec::Add(double value) {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] += value;
}

void TVec::Add(double value, int index, int len) {
    for (int i = index; i < index + len; ++i) FData[i] += value;
}

void TVec::Sub(const TVec& other) {
    int n = std::min(ValueCount(), other.ValueCount());
    for (int i = 0; i < n; ++i) FData[i] -= other.FData[i];
}

void TVec::Sqr() {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] *= FData[i];
}

void TVec::Sqrt() {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = std::sqrt(FData[i]);
}

void TVec::Ln() {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = std::log(FData[i]);
}

void TVec::Log10() {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = std::log10(FData[i]);
}

// Uses log_b x = ln x / ln b with the divisor inverted once: for base 2, f is about 1.4427 and ln
// 8 is about 2.079, giving 3.
void TVec::LogN(double base) {
    double f = 1.0 / std::log(base);
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = std::log(FData[i]) * f;
}

void TVec::ThreshBottom(double level) {
    int n = ValueCount();
    for (int i = 0; i < n; ++i)
        if (FData[i] < level) FData[i] = level;
}

void TVec::Limit(double lo, double hi) {
    int n = ValueCount();
    for (int i = 0; i < n; ++i) FData[i] = std::clamp(FData[i], lo, hi);
}

// --- reductions ----------------------------------------------------------------------

double TVec::Sum() const {
    double s = 0;
    int n = ValueCount();
    for (int i = 0; i < n; ++i) s += FData[i];
    return s;
}

// An empty vector gives 0 rather than dividing by zero.
double TVec::Mean() const {
    int n = ValueCount();
    return n > 0 ? Sum() / n : 0.0;
}

// The range must lie within the values; len of zero or less gives 0.
double TVec::Mean(int index, int len) const {
    if (len <= 0) return 0.0;
    double s = 0;
    for (int i = index; i < index + len; ++i) s += FData[i];
    return s / len;
}

// Delegates to MaxIdx and drops the index; an empty vector gives 0.
double TVec::Max() const {
    int idx;
    return MaxIdx(idx);
}

double TVec::Min() const {
    int idx;
    return MinIdx(idx);
}

double TVec::MaxIdx(int& index) const { return MaxIdx(index, 0, ValueCount()); }

// Strict comparison keeps the first of equal maxima. From must be a valid value index when len is
// positive.
double TVec::MaxIdx(int& index, int from, int len) const {
    index = -1;
    if (len <= 0) return 0.0;
    index = from;
    double m = FData[from];
    for (int i = from + 1; i < from + len; ++i)
        if (FData[i] > m) {
            m = FData[i];
            index = i;
        }
    return m;
}

double TVec::MinIdx(int& index) const {
    int n = ValueCount();
    index = -1;
    if (n <= 0) return 0.0;
    index = 0;
    double m = FData[0];
    for (int i = 1; i < n; ++i)
        if (FData[i] < m) {
            m = FData[i];
            index = i;
        }
    return m;
}

// --- complex --------------------------------------------------------------------------

void TVec::Mag(const TVec& src) {
    // Result i depends on source values 2i and 2i+1, which are never below i, so an in-place pass
    // reads every pair before it is overwritten. The later Size shrinks within capacity, so
    // nothing is reallocated or zeroed.
    int n = src.FLength;
    const double* s = src.FData;
    if (&src == this) {
        // In place: results land before the values they are made of.
        for (int i = 0; i < n; ++i) FData[i] = std::sqrt(s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1]);
        Size(n, false);
        return;
    }
    // For a separate source the destination is sized first, because its storage may be
    // reallocated.
    Size(n, false);
    for (int i = 0; i < n; ++i) {
        double re = s[2 * i], im = s[2 * i + 1];
        FData[i] = std::sqrt(re * re + im * im);
    }
}

void TVec::SqrMag(const TVec& src) {
    int n = src.FLength;
    const double* s = src.FData;
    if (&src == this) {
        for (int i = 0; i < n; ++i) FData[i] = s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1];
        Size(n, false);
        return;
    }
    Size(n, false);
    for (int i = 0; i < n; ++i) {
        double re = s[2 * i], im = s[2 * i + 1];
        FData[i] = re * re + im * im;
    }
}

void TVec::Arg(const TVec& src) {
    int n = src.FLength;
    const double* s = src.FData;
    if (&src == this) {
        for (int i = 0; i < n; ++i) FData[i] = std::atan2(s[2 * i + 1], s[2 * i]);
        Size(n, false);
        return;
    }
    Size(n, false);
    for (int i = 0; i < n; ++i) FData[i] = std::atan2(s[2 * i + 1], s[2 * i]);
}

void TVec::RealPart(const TVec& src) {
    int n = src.FLength;
    const double* s = src.FData;
    if (&src == this) {
        for (int i = 0; i < n; ++i) FData[i] = s[2 * i];
        Size(n, false);
        return;
    }
    Size(n, false);
    for (int i = 0; i < n; ++i) FData[i] = s[2 * i];
}

void TVec::ImagPart(const TVec& src) {
    int n = src.FLength;
    const double* s = src.FData;
    if (&src == this) {
        for (int i = 0; i < n; ++i) FData[i] = s[2 * i + 1];
        Size(n, false);
        return;
    }
    Size(n, false);
    for (int i = 0; i < n; ++i) FData[i] = s[2 * i + 1];
}

// Each real value x becomes the complex element (x, x).
void TVec::CplxFromReal(const TVec& src) {
    int n = src.ValueCount();
    if (&src == this) {
        // Growing keeps the old values in front; writing pair i at 2i and 2i+1 only touches
        // indices at or after i, and those above i were already read.
        Size(n, true);  // grows; fill from the back so nothing is overwritten early
        for (int i = n - 1; i >= 0; --i) FData[2 * i] = FData[2 * i + 1] = FData[i];
        return;
    }
    Size(n, true);
    for (int i = 0; i < n; ++i) FData[2 * i] = FData[2 * i + 1] = src.FData[i];
}

void TVec::CplxFromParts(const TVec& re, const TVec& im) {
    int n = std::min(re.ValueCount(), im.ValueCount());
    // If this is one of the sources, both are copied first, since Size would reinterpret or zero
    // their values before they are read.
    if (&re == this || &im == this) {
        TVec r(re), m(im);
        CplxFromParts(r, m);
        return;
    }
    Size(n, true);
    for (int i = 0; i < n; ++i) {
        FData[2 * i] = re.FData[i];
        FData[2 * i + 1] = im.FData[i];
    }
}

void TVec::Conj() {
    // Negates the imaginary parts only; on a real vector it would negate the odd-indexed values.
    for (int i = 0; i < FLength; ++i) FData[2 * i + 1] = -FData[2 * i + 1];
}

// Multiplies in place over the shorter of the two lengths; both vectors must be complex.
void TVec::CMul(const TVec& other) {
    int n = std::min(FLength, other.FLength);
    TCplx* a = CValues();
    const TCplx* b = other.CValues();
    for (int i = 0; i < n; ++i) a[i] *= b[i];
}

void TVec::CDiv(const TVec& other) {
    int n = std::min(FLength, other.FLength);
    TCplx* a = CValues();
    const TCplx* b = other.CValues();
    for (int i = 0; i < n; ++i) {
        // Plain formula: a zero divisor gives inf/NaN, as with masked FP exceptions.
        double c = b[i].real(), d = b[i].imag();
        double den = c * c + d * d;
        double re = a[i].real(), im = a[i].imag();
        a[i] = TCplx((re * c + im * d) / den, (im * c - re * d) / den);
    }
}

void TVec::CartToPolar(const TVec& src, TVec& amp, TVec& phase) {
    int n = src.FLength;
    // If amp or phase is src, sizing it would reinterpret src before reading, so the work is done
    // from a copy.
    if (&amp == &src || &phase == &src) {
        TVec copy(src);
        CartToPolar(copy, amp, phase);
        return;
    }
    amp.Size(n, false);
    phase.Size(n, false);
    const double* s = src.FData;
    for (int i = 0; i < n; ++i) {
        double re = s[2 * i], im = s[2 * i + 1];
        amp.FData[i] = std::sqrt(re * re + im * im);
        phase.FData[i] = std::atan2(im, re);
    }
}

// --- rearranging ----------------------------------------------------------------------

void TVec::Rotate(int k) {
    int n = FLength;
    if (n <= 1) return;
    // Normalises k into [0, n): k = -1 with n = 5 becomes 4, k = 7 becomes 2.
    k %= n;
    if (k < 0) k += n;
    if (k == 0) return;
    if (FComplex) {
        TCplx* c = CValues();
        // Making element n-k the first one moves each element i to (i+k) mod n, keeping pairs
        // together for complex vectors.
        std::rotate(c, c + (n - k), c + n);
    } else {
        std::rotate(FData, FData + (n - k), FData + n);
    }
}

// Resizes this vector, so a self-call downsamples from a copy first.
void TVec::DownSample(const TVec& src, int factor, int phase) {
    if (factor < 1) throw std::runtime_error("Factor < 1");
    if (phase < 0) throw std::runtime_error("Phase < 0");
    if (phase >= factor) throw std::runtime_error("Phase >= Factor");
    if (&src == this) {
        TVec copy(src);
        DownSample(copy, factor, phase);
        return;
    }
    // Counts the indices phase, phase+factor, and so on that are below the length: length 10,
    // factor 3, phase 1 gives (9+2)/3 = 3 elements, from indices 1, 4 and 7.
    int n = src.FLength > phase ? (src.FLength - phase + factor - 1) / factor : 0;
    Size(n, src.FComplex);
    if (src.FComplex) {
        for (int i = 0; i < n; ++i) C(i) = src.C(phase + i * factor);
    } else {
        for (int i = 0; i < n; ++i) FData[i] = src.FData[phase + i * factor];
    }
}

// --- raw sample conversion -----------------------------------------------------------

void TVec::LoadUInt8(const uint8_t* src, int count, int dstIndex) {
    // Offset binary: byte 0 becomes -128, 128 becomes 0 and 255 becomes 127.
    double* d = FData + dstIndex;
    for (int i = 0; i < count; ++i) d[i] = static_cast<double>(src[i]) - 128.0;
}

// The destination range must already fit inside the stored values; nothing is resized.
void TVec::LoadInt16(const int16_t* src, int count, int dstIndex) {
    double* d = FData + dstIndex;
    for (int i = 0; i < count; ++i) d[i] = src[i];
}

void TVec::LoadInt24(const uint8_t* src, int count, int dstIndex) {
    double* d = FData + dstIndex;
    // Four bytes at a time (the sample and the next one's first byte, shifted
    // out with the sign kept): one load per sample instead of three. The
    // last sample is read byte by byte, so nothing past the source is read.
    int i = 0;
    for (; i + 1 < count; ++i) {
        uint32_t u;
        std::memcpy(&u, src + 3 * i, 4);
        if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap32(u);
        // Shifting left by 8 drops the next sample's byte, and the signed shift right fills with
        // the sign bit. Bytes FF FF 7F give 8388607; bytes 00 00 80 give -8388608.
        d[i] = static_cast<int32_t>(u << 8) >> 8;
    }
    // Handles only the final sample, whose fourth byte would lie past the source.
    for (; i < count; ++i) {
        const uint8_t* b = src + 3 * i;
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                         (static_cast<uint32_t>(b[2]) << 16));
        // Sign-extends from bit 23, e.g. 0xFFFFFF becomes -1.
        if (v & 0x800000) v -= 0x1000000;
        d[i] = v;
    }
}

void TVec::LoadInt32(const int32_t* src, int count, int dstIndex) {
    double* d = FData + dstIndex;
    for (int i = 0; i < count; ++i) d[i] = src[i];
}

void TVec::StoreUInt8(uint8_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<uint8_t>(s[i], r, 0, 255);
}

void TVec::StoreInt8(int8_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<int8_t>(s[i], r, -128, 127);
}

void TVec::StoreInt16(int16_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<int16_t>(s[i], r, -32768, 32767);
}

void TVec::StoreUInt16(uint16_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<uint16_t>(s[i], r, 0, 65535);
}

// Writes three little-endian bytes per sample after clamping to the 24-bit range; -1 becomes FF FF
// FF.
void TVec::StoreInt24(uint8_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) {
        int32_t v = Saturate<int32_t>(s[i], r, -8388608.0, 8388607.0);
        uint32_t u = static_cast<uint32_t>(v);
        dst[3 * i] = static_cast<uint8_t>(u & 0xff);
        dst[3 * i + 1] = static_cast<uint8_t>((u >> 8) & 0xff);
        dst[3 * i + 2] = static_cast<uint8_t>((u >> 16) & 0xff);
    }
}

// Both limits are exact in a double, so the clamp cannot push a value past the int32 range.
void TVec::StoreInt32(int32_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<int32_t>(s[i], r, -2147483648.0, 2147483647.0);
}

void TVec::StoreUInt32(uint32_t* dst, int count, TRounding r, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = Saturate<uint32_t>(s[i], r, 0.0, 4294967295.0);
}

// Only narrows to float: no rounding mode and no clamping.
void TVec::StoreFloat(float* dst, int count, int srcIndex) const {
    const double* s = FData + srcIndex;
    for (int i = 0; i < count; ++i) dst[i] = static_cast<float>(s[i]);
}

// --- list -----------------------------------------------------------------------------------

void TVecList::SetCount(int n) {
    // Shrinking destroys the trailing vectors; growing appends empty ones, so existing vectors are
    // kept.
    if (n < 0) throw std::runtime_error("Value < 0");
    while (Count() > n) FItems.pop_back();
    while (Count() < n) FItems.push_back(std::make_unique<TVec>());
}

// Each vector is allocated on its own, so the returned reference stays valid when the list grows
// later.
TVec& TVecList::Add() {
    FItems.push_back(std::make_unique<TVec>());
    return *FItems.back();
}
