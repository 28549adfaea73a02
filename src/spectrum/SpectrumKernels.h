#pragma once
// The inner loops of a spectrum update, each one pass over raw arrays.
// They are written so the compiler vectorises them (and, on x86-64, builds an
// AVX2 variant picked at run time), without relaxing IEEE semantics for the
// rest of the program.

// Mean of x[0..n-1]; 0 for n <= 0. Summed in several lanes.
double KernelMean(const double* x, int n);

// dst[i] = (src[i] - offset) * window[i] for i < len (window may be null: no
// multiplication), dst[len..total-1] = 0.
void KernelWindowedCopy(double* dst, const double* src, const double* window, int len,
                        double offset, int total);

// amp[i] = sqrt(re^2 + im^2) * scale for n interleaved complex values z.
// Returns the largest amp[i] (NaNs ignored; -inf when there is none).
double KernelScaledMagnitude(double* amp, const double* z, int n, double scale);

// dst[i] = src[i]; returns the largest value as KernelScaledMagnitude does.
double KernelCopyMax(double* dst, const double* src, int n);

// acc[i] = (acc[i] * keep + x[i]) * inv: one step of a running mean.
void KernelRunningMean(double* acc, const double* x, int n, double keep, double inv);

// acc[i] = (acc[i] * keep + sqrt(re^2 + im^2) * scale) * inv over n complex
// values z: the magnitude pass and a running-mean step in one, with the same
// arithmetic as KernelScaledMagnitude followed by KernelRunningMean.
// Returns the largest acc[i] as KernelCopyMax does.
double KernelMagnitudeRunningMean(double* acc, const double* z, int n, double scale, double keep,
                                  double inv);

// Largest and smallest value (NaNs ignored unless every value is NaN), and
// the first index of the largest; -1 and NaNs for n <= 0.
struct TKernelExtremes {
    double Max, Min;
    int MaxIndex;
};
TKernelExtremes KernelExtremes(const double* x, int n);

// Largest value, NaNs ignored; NaN for n <= 0 or when every value is NaN.
double KernelMax(const double* x, int n);

// x[i] := 20*log10(max(src[i] / divisor, floor)) (NaN stays NaN), src
// being x itself when null. divisor 1 skips the division. Returns the
// extremes of the result, as KernelExtremes would.
TKernelExtremes KernelDecibel(double* x, int n, double divisor, double floor,
                              const double* src = nullptr);

// 20*log10(x) for one value, by the same method as KernelDecibel.
double FastDecibel(double x);
