#include "spectrum/FrfEstimator.h"

#include "spectrum/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// An AVX2/AVX-512 variant of the per-line loop, chosen once at load time, as
// the spectrum kernels do: the transform it follows dispatches the same way.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define HK_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define HK_CLONES
#endif

namespace {

enum TTypeStep { tsNone, tsMobility, tsReceptance };

struct TLineArrays {
    const double* F; // transforms, interleaved complex
    const double* X;
    double* Gff;
    double* Gxx;
    double* Gfx;
    double* H1;
    double* H2;
    double* Coh;
    const double* Factor; // per line, for the FRF type
};

// One pass over the lines: scale both transforms, fold them into the sums
// (keep 0 starts the sums anew), and form H1, H2 and the coherence from the
// sums. Branch free so it vectorises; a zero denominator gives 0.
template <TTypeStep Step>
[[gnu::always_inline]] inline void Lines(const TLineArrays& a, double cf, double cx, double keep, int n) {
    const double* __restrict f = a.F;
    const double* __restrict x = a.X;
    double* __restrict gff = a.Gff;
    double* __restrict gxx = a.Gxx;
    double* __restrict gfx = a.Gfx;
    double* __restrict h1 = a.H1;
    double* __restrict h2 = a.H2;
    double* __restrict coh = a.Coh;
    const double* __restrict t = a.Factor;
#pragma omp simd
    for (int k = 0; k < n; ++k) {
        const double fr = f[2 * k] * cf, fi = f[2 * k + 1] * cf;
        const double xr = x[2 * k] * cx, xi = x[2 * k + 1] * cx;
        const double sff = gff[k] * keep + (fr * fr + fi * fi);
        const double sxx = gxx[k] * keep + (xr * xr + xi * xi);
        // conj(F) X
        const double cr = gfx[2 * k] * keep + (fr * xr + fi * xi);
        const double ci = gfx[2 * k + 1] * keep + (fr * xi - fi * xr);
        gff[k] = sff;
        gxx[k] = sxx;
        gfx[2 * k] = cr;
        gfx[2 * k + 1] = ci;
        const double c2 = cr * cr + ci * ci;
        const double den = sff * sxx;
        const double iff = sff > 0 ? 1.0 / sff : 0.0;
        const double ic2 = c2 > 0 ? sxx / c2 : 0.0; // Gxx / conj(Gfx) = Gxx Gfx / |Gfx|^2
        double g = den > 0 ? c2 / den : 0.0;
        coh[k] = g > 1.0 ? 1.0 : g;
        double ar = cr * iff, ai = ci * iff;
        double br = cr * ic2, bi = ci * ic2;
        if constexpr (Step == tsMobility) {
            // H / (j w) = (im - j re) / w
            const double s = t[k];
            const double ar0 = ar, br0 = br;
            ar = ai * s;
            ai = -ar0 * s;
            br = bi * s;
            bi = -br0 * s;
        } else if constexpr (Step == tsReceptance) {
            // H / (-w^2)
            const double s = t[k];
            ar *= s;
            ai *= s;
            br *= s;
            bi *= s;
        }
        h1[2 * k] = ar;
        h1[2 * k + 1] = ai;
        h2[2 * k] = br;
        h2[2 * k + 1] = bi;
    }
}

HK_CLONES void LinesAccelerance(const TLineArrays& a, double cf, double cx, double keep, int n) {
    Lines<tsNone>(a, cf, cx, keep, n);
}
HK_CLONES void LinesMobility(const TLineArrays& a, double cf, double cx, double keep, int n) {
    Lines<tsMobility>(a, cf, cx, keep, n);
}
HK_CLONES void LinesReceptance(const TLineArrays& a, double cf, double cx, double keep, int n) {
    Lines<tsReceptance>(a, cf, cx, keep, n);
}

// Transform length of the spectrum mode: the length rounded up to a power of
// two (at least 2), times the zero padding.
int TransformLength(int length, int padding) {
    int p2 = 2;
    while (p2 < length) {
        if (p2 > INT_MAX / 4) throw std::runtime_error("The FRF capture length is too large");
        p2 *= 2;
    }
    if (p2 > INT_MAX / 2 / padding) throw std::runtime_error("The FRF transform length is too large");
    return p2 * padding;
}

} // namespace

TFrfEstimator::TFrfEstimator() {
    Configure(TFrfSettings{});
}

TFrfEstimator::TFrfEstimator(const TFrfSettings& settings) {
    Configure(settings);
}

void TFrfEstimator::Configure(const TFrfSettings& s) {
    CheckFrfSettings(s);
    const int n = TransformLength(s.Length, s.ZeroPadding);
    TVec window;
    if (s.ExpWindowEnd) ExponentialWindow(window, s.Length, *s.ExpWindowEnd);

    FSettings = s;
    FFFTLength = n;
    FWindow.Copy(window);
    const int lines = n / 2;
    // The spectrum mode's amplitude scale with a rectangular window: 2/Length.
    FForceScale = 2.0 / s.Length * s.Calibration.ForceUnitsPerPercent();
    FResponseScale = 2.0 / s.Length * s.Calibration.ResponseUnitsPerPercent();

    FTypeFactor.Size(lines, false);
    const double dw = 2 * std::numbers::pi * s.SampleRate / n;
    for (int k = 0; k < lines; ++k) {
        const double w = k * dw;
        double v = 1.0;
        if (s.Type == ftMobility) v = k == 0 ? 0.0 : 1.0 / w;
        if (s.Type == ftReceptance) v = k == 0 ? 0.0 : -1.0 / (w * w);
        FTypeFactor[k] = v;
    }
    // Padding stays zero: only the first Length values are ever written, and
    // the real-input transform preserves its input.
    FForceWork.Size(0, false);
    FForceWork.Size(n, false);
    FResponseWork.Size(0, false);
    FResponseWork.Size(n, false);
    FForceSpectrum.Size(n / 2 + 1, true);
    FResponseSpectrum.Size(n / 2 + 1, true);
    FGff.Size(lines, false);
    FGxx.Size(lines, false);
    FGfx.Size(lines, true);
    FH1.Size(lines, true);
    FH2.Size(lines, true);
    FCoherence.Size(lines, false);
    Reset();
}

void TFrfEstimator::Reset() {
    FAveraged = 0;
    FGff.SetZero();
    FGxx.SetZero();
    FGfx.SetZero();
    FH1.SetZero();
    FH2.SetZero();
    FCoherence.SetZero();
}

void TFrfEstimator::Load(TVec& work, const double* src, int count) {
    double* d = work.Values();
    const double* w = FWindow.Length() ? FWindow.Values() : nullptr;
    // x * 0 is NaN exactly for an infinity or a NaN; summed, one is enough.
    double probe = 0;
    if (w) {
        for (int i = 0; i < count; ++i) {
            d[i] = src[i] * w[i];
            probe += src[i] * 0.0;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            d[i] = src[i];
            probe += src[i] * 0.0;
        }
    }
    std::fill(d + count, d + FSettings.Length, 0.0);
    if (std::isnan(probe)) throw std::runtime_error("An FRF capture holds a sample that is not a finite number");
}

bool TFrfEstimator::Add(const double* force, const double* response, int forceWindow) {
    if (!force || !response) throw std::runtime_error("An FRF capture needs both channels");
    if (Finished()) return false;
    const int len = FSettings.Length;
    Load(FForceWork, force, std::clamp(forceWindow, 0, len));
    Load(FResponseWork, response, len);
    FForceSpectrum.FFTFromReal(FForceWork);
    FResponseSpectrum.FFTFromReal(FResponseWork);

    // With no averaging each capture starts the sums anew.
    const bool first = FAveraged == 0 || FSettings.Averaging == avNone;
    TLineArrays a{FForceSpectrum.Values(), FResponseSpectrum.Values(), FGff.Values(), FGxx.Values(),
                  FGfx.Values(), FH1.Values(), FH2.Values(), FCoherence.Values(), FTypeFactor.Values()};
    const double keep = first ? 0.0 : 1.0;
    const int lines = Lines();
    switch (FSettings.Type) {
    case ftMobility:
        LinesMobility(a, FForceScale, FResponseScale, keep, lines);
        break;
    case ftReceptance:
        LinesReceptance(a, FForceScale, FResponseScale, keep, lines);
        break;
    default:
        LinesAccelerance(a, FForceScale, FResponseScale, keep, lines);
        break;
    }
    FAveraged = first ? 1 : FAveraged + 1;
    return true;
}

bool TFrfEstimator::Add(const TVec& force, const TVec& response, int forceWindow) {
    const int len = FSettings.Length;
    if (force.Complex() || response.Complex() || force.Length() != len || response.Length() != len)
        throw std::runtime_error("An FRF capture needs " + std::to_string(len) +
                                 " real samples on each channel; it has " + std::to_string(force.Length()) +
                                 " force and " + std::to_string(response.Length()) + " response samples");
    return Add(force.Values(), response.Values(), forceWindow);
}

void TFrfEstimator::Rebuild(std::span<const TFrfCapture> captures) {
    // Check every capture first, so a bad one leaves the average untouched.
    const int len = FSettings.Length;
    for (const TFrfCapture& c : captures) {
        if (c.Force.Complex() || c.Response.Complex() || c.Force.Length() != len || c.Response.Length() != len)
            throw std::runtime_error("An FRF capture needs " + std::to_string(len) +
                                     " real samples on each channel");
        const int cut = std::clamp(c.ForceWindow, 0, len);
        for (int i = 0; i < len; ++i)
            if ((i < cut && !std::isfinite(c.Force[i])) || !std::isfinite(c.Response[i]))
                throw std::runtime_error("An FRF capture holds a sample that is not a finite number");
    }
    Reset();
    for (const TFrfCapture& c : captures)
        Add(c);
}

void TFrfEstimator::ForceAutoSpectrum(TVec& dst) const {
    dst.Size(FAveraged ? Lines() : 0, false);
    for (int k = 0; k < dst.Length(); ++k)
        dst[k] = FGff[k] / FAveraged;
}

void TFrfEstimator::ResponseAutoSpectrum(TVec& dst) const {
    dst.Size(FAveraged ? Lines() : 0, false);
    for (int k = 0; k < dst.Length(); ++k)
        dst[k] = FGxx[k] / FAveraged;
}

double TFrfEstimator::ExcitedBandLimit(double dropDb) const {
    if (FAveraged == 0) return 0;
    const int lines = Lines();
    int top = 0;
    FGff.MaxIdx(top);
    const double floor = FGff[top] * std::pow(10.0, -dropDb / 10);
    for (int k = top + 1; k < lines; ++k)
        if (FGff[k] < floor) return Frequency(k);
    return Frequency(lines - 1);
}

double TFrfEstimator::ExpWindowTau() const {
    if (!FSettings.ExpWindowEnd) return 0;
    return ExponentialWindowTau(FSettings.Length, 1.0 / FSettings.SampleRate, *FSettings.ExpWindowEnd);
}
