#pragma once
// TVec: the numeric vector every signal, spectrum, window and buffer keeps its
// numbers in. Real or complex; a complex vector stores interleaved (re, im)
// pairs and its length counts complex elements.
//
// Storage is 64-byte aligned (so FFTW's SIMD plans apply) and only grows:
// shrinking and re-growing within the capacity never allocates, which keeps
// the per-update paths allocation free once sizes are stable.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TCplx = std::complex<double>;

// How doubles become integers when written as raw samples.
enum TRounding { rnTrunc, rnRound };

class TVec {
public:
    TVec() = default;
    explicit TVec(int length, bool complex = false);
    TVec(const TVec& other);             // copies contents, not the subscriber
    TVec& operator=(const TVec& other);  // same as Copy
    ~TVec();

    // --- size and kind -------------------------------------------------
    int Length() const { return FLength; }
    bool Complex() const { return FComplex; }
    // Number of doubles stored: Length, or 2*Length when complex.
    int ValueCount() const { return FComplex ? 2 * FLength : FLength; }
    // Resize to n elements; contents up to min(old, n) are kept, new elements
    // are zero. n < 0 raises "Value < 0".
    void SetLength(int n);
    // Resize and set the kind in one step (one notification).
    void Size(int n, bool complex);
    // Resize without the promise of keeping contents (cheapest).
    void SetLengthNoCopy(int n) { SetLength(n); }
    // Switch the kind by reinterpreting the storage: real -> complex halves
    // the length (an odd trailing value is dropped), complex -> real doubles it.
    void SetComplex(bool complex);
    // Copy contents, length and kind of src.
    void Copy(const TVec& src);
    // Reserve storage for at least n doubles without changing the length.
    void Reserve(int values);

    // Called after every change of length or complex flag.
    std::function<void()> OnSetSize;

    // --- element access --------------------------------------------------
    double* Values() { return FData; }
    const double* Values() const { return FData; }
    TCplx* CValues() { return reinterpret_cast<TCplx*>(FData); }
    const TCplx* CValues() const { return reinterpret_cast<const TCplx*>(FData); }
    double& operator[](int i) { return FData[i]; }  // real view (value index)
    double operator[](int i) const { return FData[i]; }
    TCplx& C(int i) { return CValues()[i]; }
    const TCplx& C(int i) const { return CValues()[i]; }

    // --- fill --------------------------------------------------------------
    void SetVal(double value);                         // every value (both parts)
    void SetVal(double value, int index, int len);     // value range
    void SetZero() { SetVal(0.0); }
    void SetZero(int index, int len) { SetVal(0.0, index, len); }
    void SetCplx(TCplx value);                         // complex elements
    void Ramp(double offset, double step);             // x[i] = offset + i*step

    // --- element-wise (value index ranges for real vectors) -----------------
    void Scale(double factor);
    void Scale(double factor, int index, int len);
    void Mul(const TVec& other);                             // element-wise, real or complex
    void Mul(const TVec& other, int srcIndex, int dstIndex, int len);  // real values
    void Add(const TVec& other);
    void Add(const TVec& other, int srcIndex, int dstIndex, int len);
    void Add(double value);
    void Add(double value, int index, int len);
    void Sub(const TVec& other);
    void Sqr();
    void Sqrt();
    void Ln();
    void Log10();
    void LogN(double base);
    void ThreshBottom(double level);          // values below level become level
    void Limit(double lo, double hi);         // clamp to [lo, hi]

    // --- reductions (real vectors) ------------------------------------------
    double Mean() const;
    double Mean(int index, int len) const;
    double Max() const;
    double Min() const;
    double Sum() const;
    // First occurrence of the maximum/minimum; index -1 for an empty vector.
    double MaxIdx(int& index) const;
    double MinIdx(int& index) const;
    double MaxIdx(int& index, int from, int len) const;

    // --- complex -------------------------------------------------------------
    // Results go into this vector, which is sized (real) to fit.
    void Mag(const TVec& src);                // |z|
    void SqrMag(const TVec& src);             // |z|^2
    void Arg(const TVec& src);                // atan2(im, re)
    void RealPart(const TVec& src);
    void ImagPart(const TVec& src);
    // Both parts equal the real vector src (this becomes complex).
    void CplxFromReal(const TVec& src);
    // Real and imaginary parts from two real vectors.
    void CplxFromParts(const TVec& re, const TVec& im);
    void Conj();
    void CMul(const TVec& other);             // complex element-wise product
    void CDiv(const TVec& other);             // complex element-wise quotient
    // Magnitude and phase in one pass (amp and phase become real, length of src).
    static void CartToPolar(const TVec& src, TVec& amp, TVec& phase);

    // --- rearranging -----------------------------------------------------------
    // Element i moves to i+k (circularly); k may be negative.
    void Rotate(int k);
    // Every factor-th element of src from phase into this vector (resized to fit).
    // Errors: "Factor < 1", "Phase < 0", "Phase >= Factor".
    void DownSample(const TVec& src, int factor, int phase = 0);

    // --- raw sample conversion -------------------------------------------------
    // Decode count raw samples into values [dstIndex, dstIndex+count). The vector
    // must already hold them. Unsigned 8-bit is offset binary (128 = zero).
    void LoadUInt8(const uint8_t* src, int count, int dstIndex = 0);
    void LoadInt16(const int16_t* src, int count, int dstIndex = 0);
    void LoadInt24(const uint8_t* src, int count, int dstIndex = 0);  // 3 bytes LE each
    void LoadInt32(const int32_t* src, int count, int dstIndex = 0);
    // Encode values [srcIndex, srcIndex+count) with rounding and saturation.
    void StoreUInt8(uint8_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreInt8(int8_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreInt16(int16_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreUInt16(uint16_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreInt24(uint8_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreInt32(int32_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreUInt32(uint32_t* dst, int count, TRounding r, int srcIndex = 0) const;
    void StoreFloat(float* dst, int count, int srcIndex = 0) const;

    // --- transform (X_k = sum x_n e^(-2 pi i kn/N), unscaled) -------------------
    // Complex, in place, N = Length; inverse is scaled by 1/N.
    void FFT(bool inverse = false);
    void IFFT() { FFT(true); }
    // Real src of N values -> this complex vector of N/2+1 lines.
    void FFTFromReal(const TVec& src);
    // The same from n values anywhere in memory (not inside this vector):
    // transformed where they lie when their alignment suits the transform
    // (as a vector's storage always does), through a scratch copy otherwise.
    void FFTFromReal(const double* src, int n);
    // Real src of N values -> this complex vector of all N lines
    // (the upper half by conjugate symmetry).
    void FFTFromRealFull(const TVec& src);
    // Complex src of N/2+1 lines -> this real vector of n values, scaled by 1/n.
    void IFFTToReal(const TVec& src, int n);

private:
    void Grow(int values, bool keep);
    void Notify() {
        if (OnSetSize) OnSetSize();
    }

    double* FData = nullptr;
    int FCapacity = 0;  // doubles
    int FLength = 0;    // elements
    bool FComplex = false;
};

// Owning list of vectors.
class TVecList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void SetCount(int n);
    TVec& operator[](int i) { return *FItems[i]; }
    const TVec& operator[](int i) const { return *FItems[i]; }
    TVec& Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TVec>> FItems;
};

// Integer rounding used throughout: nearest with ties to even, or toward zero.
double RoundValue(double v, TRounding r);
