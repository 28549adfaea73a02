#include "spectrum/FrfEstimator.h"

#include "spectrum/VectorClones.h"
#include "spectrum/Windows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>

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
    double Dw; // rad/s between lines
};

// What the FRF type divides H by: 1, w (and a quarter turn) or -w^2.
template <TTypeStep Step> [[gnu::always_inline]] inline double Divisor(double w) {
    if constexpr (Step == tsMobility) return w;
    if constexpr (Step == tsReceptance) return w * w;
    return 1.0;
}

// H times s, where s = 1/Divisor: H / (j w) = (im - j re) s, H / (-w^2) = -H s.
template <TTypeStep Step>
[[gnu::always_inline]] inline void Scaled(double cr, double ci, double s, double& re, double& im) {
    if constexpr (Step == tsMobility) {
        re = ci * s;
        im = -cr * s;
    } else if constexpr (Step == tsReceptance) {
        re = -cr * s;
        im = -ci * s;
    } else {
        re = cr * s;
        im = ci * s;
    }
}

constexpr double kMinNormal = 2.2250738585072014e-308;
constexpr double kMaxNormal = 1.7976931348623157e308;

// A line whose force, response and cross sums are all nonzero (and whose
// divisor d is positive) but where |Gfx|^2 or the product p to be inverted is
// not a normal number (it underflowed or overflowed): the shared reciprocal
// cannot serve. A line with a zero sum needs no help: H and the coherence
// are 0 there either way.
[[gnu::always_inline]] inline bool OutOfRange(double sff, double sxx, double cr, double ci,
                                              double c2, double d, double p) {
    // Bitwise, not short-circuit: no branches in the vectorised loop.
    return (sff > 0) & (sxx > 0) & ((cr != 0) | (ci != 0)) & (d > 0) &
           ((p < kMinNormal) | (p > kMaxNormal) | (c2 < kMinNormal) | (c2 > kMaxNormal));
}

// One line from its sums without squaring Gfx: the fallback for line 0 of
// mobility and receptance (where the divisor is 0) and for lines out of
// range. The complex quotient scales its operands, so it neither under- nor
// overflows.
template <TTypeStep Step> void SafeLine(const TLineArrays& a, int k) {
    const double sff = a.Gff[k], sxx = a.Gxx[k];
    const std::complex<double> g(a.Gfx[2 * k], a.Gfx[2 * k + 1]);
    const double d = Divisor<Step>(k * a.Dw);
    const double s = d > 0 ? 1.0 / d : 0.0; // line 0 of mobility and receptance is 0
    std::complex<double> h1 = 0, h2 = 0;
    double coh = 0;
    if (sff > 0) h1 = g / sff;
    if (g != 0.0) h2 = sxx / std::conj(g);
    if (sff > 0 && sxx > 0) {
        const double m = std::abs(g);
        coh = std::min(1.0, (m / sff) * (m / sxx));
    }
    Scaled<Step>(h1.real(), h1.imag(), s, a.H1[2 * k], a.H1[2 * k + 1]);
    Scaled<Step>(h2.real(), h2.imag(), s, a.H2[2 * k], a.H2[2 * k + 1]);
    a.Coh[k] = coh;
}

// One pass over the lines for one response: scale both transforms, fold them
// into the sums (keep 0 starts the sums anew), and form H1, H2 and the
// coherence from the sums. The force's sum Gff is folded in by the pass of
// the first response only (UpdateForce); the others read it as that pass
// left it, so each response's results are those it would have alone. Division is the dearest step,
// so the quotients share one reciprocal r = 1 / (Gff Gxx |Gfx|^2 d), d the FRF type's divisor (1, w
// or w^2):
//   1/(Gff d) = Gxx |Gfx|^2 r,  Gxx/(|Gfx|^2 d) = Gff Gxx^2 r,
//   coherence = |Gfx|^4 d r.
// Branch free so it vectorises; a line with a zero sum reads 0. Returns true
// when some line's product left the normal range; the caller redoes those
// lines by the plain formulas.
template <TTypeStep Step, bool UpdateForce>
[[gnu::always_inline]] inline bool Lines(const TLineArrays& a, double cf, double cx, double keep,
                                         int n) {
    const double* __restrict f = a.F;
    const double* __restrict x = a.X;
    double* __restrict gff = a.Gff;
    double* __restrict gxx = a.Gxx;
    double* __restrict gfx = a.Gfx;
    double* __restrict h1 = a.H1;
    double* __restrict h2 = a.H2;
    double* __restrict coh = a.Coh;
    const double dw = a.Dw;
    int odd = 0;
#pragma omp simd reduction(| : odd)
    for (int k = 0; k < n; ++k) {
        const double fr = f[2 * k] * cf, fi = f[2 * k + 1] * cf;
        const double xr = x[2 * k] * cx, xi = x[2 * k + 1] * cx;
        const double sff = UpdateForce ? gff[k] * keep + (fr * fr + fi * fi) : gff[k];
        const double sxx = gxx[k] * keep + (xr * xr + xi * xi);
        // conj(F) X
        const double cr = gfx[2 * k] * keep + (fr * xr + fi * xi);
        const double ci = gfx[2 * k + 1] * keep + (fr * xi - fi * xr);
        if constexpr (UpdateForce) gff[k] = sff;
        gxx[k] = sxx;
        gfx[2 * k] = cr;
        gfx[2 * k + 1] = ci;
        const double c2 = cr * cr + ci * ci;
        const double fx = sff * sxx;
        const double d = Divisor<Step>(k * dw);
        const double p = fx * c2 * d;
        odd |= OutOfRange(sff, sxx, cr, ci, c2, d, p);
        // Divided unconditionally, then selected: a blend, not a branch.
        const double q = 1.0 / p;
        const double r = p > 0 ? q : 0.0;
        const double g = c2 * c2 * d * r;
        coh[k] = std::min(g, 1.0);
        Scaled<Step>(cr, ci, sxx * c2 * r, h1[2 * k], h1[2 * k + 1]);
        Scaled<Step>(cr, ci, fx * sxx * r, h2[2 * k], h2[2 * k + 1]);
    }
    return odd != 0;
}

// Lines redone by the plain formulas after the fast pass: line 0 when the
// type divides by w, and any line out of range.
template <TTypeStep Step> void FixLines(const TLineArrays& a, int n, bool odd) {
    if (Step != tsNone && n > 0) SafeLine<Step>(a, 0);
    if (!odd) return;
    for (int k = 0; k < n; ++k) {
        const double sff = a.Gff[k], sxx = a.Gxx[k], cr = a.Gfx[2 * k], ci = a.Gfx[2 * k + 1];
        const double c2 = cr * cr + ci * ci;
        const double d = Divisor<Step>(k * a.Dw);
        if (OutOfRange(sff, sxx, cr, ci, c2, d, sff * sxx * c2 * d)) SafeLine<Step>(a, k);
    }
}

HK_CLONES bool LinesAccelerance(const TLineArrays& a, double cf, double cx, double keep, int n,
                                bool updateForce) {
    return updateForce ? Lines<tsNone, true>(a, cf, cx, keep, n)
                       : Lines<tsNone, false>(a, cf, cx, keep, n);
}
HK_CLONES bool LinesMobility(const TLineArrays& a, double cf, double cx, double keep, int n,
                             bool updateForce) {
    return updateForce ? Lines<tsMobility, true>(a, cf, cx, keep, n)
                       : Lines<tsMobility, false>(a, cf, cx, keep, n);
}
HK_CLONES bool LinesReceptance(const TLineArrays& a, double cf, double cx, double keep, int n,
                               bool updateForce) {
    return updateForce ? Lines<tsReceptance, true>(a, cf, cx, keep, n)
                       : Lines<tsReceptance, false>(a, cf, cx, keep, n);
}

// "128, 100, 128": the lengths of the responses, for a message.
std::string Lengths(std::span<const TVec> responses) {
    std::string t;
    for (const TVec& x : responses)
        t += (t.empty() ? "" : ", ") + std::to_string(x.Length());
    return t;
}

std::string Responses(size_t n) {
    return std::to_string(n) + (n == 1 ? " response" : " responses");
}

// Transform length of the spectrum mode: the length rounded up to a power of
// two (at least 2), times the zero padding.
int TransformLength(int length, int padding) {
    int p2 = 2;
    while (p2 < length) {
        if (p2 > INT_MAX / 4) throw std::runtime_error("The FRF capture length is too large");
        p2 *= 2;
    }
    if (p2 > INT_MAX / 2 / padding)
        throw std::runtime_error("The FRF transform length is too large");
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

    // Padding stays zero: only the first Length values are ever written, and
    // the real-input transform preserves its input.
    FForceWork.Size(0, false);
    FForceWork.Size(n, false);
    FForceWritten = 0;
    FForceSpectrum.Size(n / 2 + 1, true);
    FGff.Size(lines, false);
    FResponses.resize(size_t(s.ResponseCount()));
    for (size_t r = 0; r < FResponses.size(); ++r) {
        TResponse& x = FResponses[r];
        x.Scale = 2.0 / s.Length * s.ResponseCalibration(int(r)).ResponseUnitsPerPercent();
        x.Work.Size(0, false);
        x.Work.Size(n, false);
        x.Written = 0;
        x.Spectrum.Size(n / 2 + 1, true);
        x.Gxx.Size(lines, false);
        x.Gfx.Size(lines, true);
        x.H1.Size(lines, true);
        x.H2.Size(lines, true);
        x.Coherence.Size(lines, false);
    }
    Reset();
}

void TFrfEstimator::Reset() {
    FAveraged = 0;
    FGff.SetZero();
    for (TResponse& x : FResponses) {
        x.Gxx.SetZero();
        x.Gfx.SetZero();
        x.H1.SetZero();
        x.H2.SetZero();
        x.Coherence.SetZero();
    }
}

void TFrfEstimator::Load(TVec& work, const double* src, int count, int& written) {
    double* d = work.Values();
    if (FWindow.Length()) {
        const double* w = FWindow.Values();
        for (int i = 0; i < count; ++i)
            d[i] = src[i] * w[i];
    } else {
        std::copy(src, src + count, d);
    }
    // Beyond count only what the last capture wrote needs clearing: the
    // padding is never written.
    if (written > count) std::fill(d + count, d + written, 0.0);
    written = count;
}

bool TFrfEstimator::Add(const double* force, std::span<const double* const> responses,
                        int forceWindow) {
    const size_t count = FResponses.size();
    if (responses.size() != count)
        throw std::runtime_error("An FRF capture needs " + Responses(count) + ", not " +
                                 std::to_string(responses.size()));
    if (!force || std::find(responses.begin(), responses.end(), nullptr) != responses.end())
        throw std::runtime_error(count == 1 ? std::string("An FRF capture needs both channels")
                                            : "An FRF capture needs all " +
                                                  std::to_string(count + 1) + " channels");
    if (Finished()) return false;
    const int len = FSettings.Length;
    Load(FForceWork, force, std::clamp(forceWindow, 0, len), FForceWritten);
    FForceSpectrum.FFTFromReal(FForceWork);
    // Line 0 sums every sample, so an infinity or a NaN anywhere in a block
    // leaves it non-finite: one test per channel instead of one per sample.
    // Every channel is transformed and tested before any sum changes.
    bool finite = std::isfinite(FForceSpectrum[0]);
    for (size_t r = 0; r < count; ++r) {
        TResponse& x = FResponses[r];
        if (FWindow.Length() == 0 && len == FFFTLength) {
            // Nothing to weight or pad: transform the response where it lies.
            x.Spectrum.FFTFromReal(responses[r], len);
        } else {
            Load(x.Work, responses[r], len, x.Written);
            x.Spectrum.FFTFromReal(x.Work);
        }
        finite = finite && std::isfinite(x.Spectrum[0]);
    }
    if (!finite)
        throw std::runtime_error("An FRF capture holds a sample that is not a finite number");

    // With no averaging each capture starts the sums anew.
    const bool first = FAveraged == 0 || FSettings.Averaging == avNone;
    const double keep = first ? 0.0 : 1.0;
    const int lines = Lines();
    const double dw = 2 * std::numbers::pi * FSettings.SampleRate / FFFTLength;
    for (size_t r = 0; r < count; ++r) {
        TResponse& x = FResponses[r];
        const TLineArrays a{FForceSpectrum.Values(), x.Spectrum.Values(),  FGff.Values(),
                            x.Gxx.Values(),          x.Gfx.Values(),       x.H1.Values(),
                            x.H2.Values(),           x.Coherence.Values(), dw};
        // The first response's pass folds the force into Gff.
        const bool update = r == 0;
        switch (FSettings.Type) {
        case ftMobility:
            FixLines<tsMobility>(a, lines,
                                 LinesMobility(a, FForceScale, x.Scale, keep, lines, update));
            break;
        case ftReceptance:
            FixLines<tsReceptance>(a, lines,
                                   LinesReceptance(a, FForceScale, x.Scale, keep, lines, update));
            break;
        default:
            FixLines<tsNone>(a, lines,
                             LinesAccelerance(a, FForceScale, x.Scale, keep, lines, update));
            break;
        }
    }
    FAveraged = first ? 1 : FAveraged + 1;
    return true;
}

bool TFrfEstimator::Add(const double* force, const double* response, int forceWindow) {
    const double* responses[1] = {response};
    return Add(force, std::span<const double* const>(responses), forceWindow);
}

void TFrfEstimator::CheckShape(const TVec& force, std::span<const TVec> responses) const {
    const size_t count = FResponses.size();
    if (responses.size() != count)
        throw std::runtime_error("An FRF capture needs " + Responses(count) + ", not " +
                                 std::to_string(responses.size()));
    const int len = FSettings.Length;
    bool fits = !force.Complex() && force.Length() == len;
    for (const TVec& x : responses)
        fits = fits && !x.Complex() && x.Length() == len;
    if (!fits)
        throw std::runtime_error("An FRF capture needs " + std::to_string(len) +
                                 " real samples on each channel; it has " +
                                 std::to_string(force.Length()) + " force and " +
                                 Lengths(responses) + " response samples");
}

bool TFrfEstimator::Add(const TVec& force, std::span<const TVec> responses, int forceWindow) {
    CheckShape(force, responses);
    // At most 31 responses: their pointers fit on the stack.
    std::array<const double*, kMaxFrfResponses> values{};
    for (size_t r = 0; r < responses.size(); ++r)
        values[r] = responses[r].Values();
    return Add(force.Values(), std::span<const double* const>(values.data(), responses.size()),
               forceWindow);
}

bool TFrfEstimator::Add(const TVec& force, const TVec& response, int forceWindow) {
    return Add(force, std::span<const TVec>(&response, 1), forceWindow);
}

void TFrfEstimator::Rebuild(std::span<const TFrfCapture> captures) {
    // Check every capture first, so a bad one leaves the average untouched.
    const int len = FSettings.Length;
    for (const TFrfCapture& c : captures) {
        CheckShape(c.Force, c.Responses);
        const int cut = std::clamp(c.ForceWindow, 0, len);
        bool finite = true;
        for (int i = 0; i < cut; ++i)
            finite = finite && std::isfinite(c.Force[i]);
        for (const TVec& x : c.Responses)
            for (int i = 0; i < len; ++i)
                finite = finite && std::isfinite(x[i]);
        if (!finite)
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

void TFrfEstimator::ResponseAutoSpectrum(TVec& dst, int r) const {
    const TVec& gxx = Response(r).Gxx;
    dst.Size(FAveraged ? Lines() : 0, false);
    for (int k = 0; k < dst.Length(); ++k)
        dst[k] = gxx[k] / FAveraged;
}

double TFrfEstimator::ExcitedBandLimit(double dropDb) const {
    if (FAveraged == 0) return 0;
    return Frequency(
        ExcitedBandTopLine(std::span<const double>(FGff.Values(), size_t(Lines())), dropDb));
}

double TFrfEstimator::ExpWindowTau() const {
    if (!FSettings.ExpWindowEnd) return 0;
    return ExponentialWindowTau(FSettings.Length, 1.0 / FSettings.SampleRate,
                                *FSettings.ExpWindowEnd);
}
