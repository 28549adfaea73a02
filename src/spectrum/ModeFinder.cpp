/*
 * Finds modes as local maxima of |H|^2 that pass the header's four rules, working on y = 1/|H|^2,
 * which is near quadratic at a lightly damped resonance. For each peak it fits the vertex, walks
 * out to the half-power lines, refines both crossings with Crossing, then tests width, coherence
 * and prominence before storing the mode. The TFrfEstimator overload packs the estimator's data
 * into a TModeSpectrum, caps the band on a copy of the finder and calls the spectrum overload.
 */
#include "spectrum/ModeFinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Where the parabola through (m-1, y[m-1]), (m, y[m]), (m+1, y[m+1]) reaches
// target between lines lo and hi (lo < hi, adjacent); linear interpolation
// between them when it does not (or the values are not finite).
double Crossing(const std::vector<double>& y, int m, int lo, int hi, double target) {
    const double a = y[m - 1], b = y[m], c = y[m + 1];
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c)) {
        // With t = x - m the parabola is b + lin t + quad t^2, so a crossing solves quad t^2 + lin
        // t + (b - target) = 0.
        const double lin = (c - a) / 2, quad = (c + a) / 2 - b;
        const double t0 = lo - m, t1 = hi - m;
        auto inside = [&](double t) { return t >= t0 - 1e-9 && t <= t1 + 1e-9; };
        if (quad != 0) {
            const double disc = lin * lin - 4 * quad * (b - target);
            if (disc >= 0) {
                const double s = std::sqrt(disc);
                // The root formula without cancellation.
                const double q = -0.5 * (lin + std::copysign(s, lin));
                // The second root is (b - target) / q, from the product of the roots, which avoids
                // subtracting nearly equal numbers; the 1e-9 slack admits a root on the interval's
                // edge before clamping.
                const double r1 = q / quad, r2 = q != 0 ? (b - target) / q : r1;
                if (inside(r1)) return m + std::clamp(r1, t0, t1);
                if (inside(r2)) return m + std::clamp(r2, t0, t1);
            }
        } else if (lin != 0) {
            const double t = (target - b) / lin;
            if (inside(t)) return m + std::clamp(t, t0, t1);
        }
    }
    // Fallback straight line through the two lines: y[lo] 1, y[hi] 3 and target 2 give lo + 0.5.
    const double ylo = y[lo], yhi = y[hi];
    if (std::isfinite(ylo) && std::isfinite(yhi) && yhi != ylo)
        return lo + (target - ylo) / (yhi - ylo);
    return (lo + hi) / 2.0;
}

} // namespace

std::vector<TMode> TModeFinder::Find(const TModeSpectrum& sp) const {
    std::vector<TMode> modes;
    if (!sp.H || sp.HzRes <= 0) return modes;
    const TVec& h = *sp.H;
    const int n = h.Length();
    if (n < 3) return modes;
    std::vector<double> p(n), y(n); // |H|^2 and its reciprocal
    for (int k = 0; k < n; ++k) {
        p[k] = h.Complex() ? std::norm(h.C(k)) : h[k] * h[k];
        y[k] = p[k] > 0 ? 1.0 / p[k] : std::numeric_limits<double>::infinity();
    }
    const TVec* coh = sp.Coherence && sp.Coherence->Length() >= n ? sp.Coherence : nullptr;
    const double narrowest =
        std::max(sp.RecordResolution,
                 sp.ExpWindowTau > 0 ? 1.0 / (std::numbers::pi * sp.ExpWindowTau) : 0.0);

    const int first = std::max(1, static_cast<int>(std::ceil(FSearch.MinFrequency / sp.HzRes)));
    const double topLine = std::floor(FSearch.MaxFrequency / sp.HzRes);
    const int last = static_cast<int>(std::min<double>(n - 2, topLine));
    for (int k = first; k <= last; ++k) {
        const double pk = p[k];
        // Strictly above the left neighbour but only not below the right one, so a flat top is
        // taken once, at its left end; a NaN fails the test.
        if (!(pk > p[k - 1] && pk >= p[k + 1]) || !std::isfinite(pk)) continue;

        // Peak: vertex of the parabola through 1/|H|^2.
        double delta = 0, ymin = y[k];
        const double curve = y[k - 1] - 2 * y[k] + y[k + 1];
        if (std::isfinite(curve) && curve > 0) {
            // Example: y 2, 1, 1.5 gives curve 1.5, delta 0.167 lines to the right and ymin 0.979;
            // the clamp keeps the vertex within half a line.
            delta = std::clamp((y[k - 1] - y[k + 1]) / (2 * curve), -0.5, 0.5);
            ymin = std::min(y[k], y[k] - (y[k - 1] - y[k + 1]) * delta / 4);
        }
        const double target = 2 * ymin; // half power

        // Rule 1: half-power crossings on both sides before anything higher.
        int right = -1;
        for (int j = k + 1; j < n; ++j) {
            if (p[j] > pk) break;
            if (y[j] >= target) {
                right = j;
                break;
            }
        }
        int left = -1;
        // Line 0 is the end on this side: a band reaching 0 Hz is no mode's.
        for (int j = k - 1; j >= 1; --j) {
            if (p[j] > pk) break;
            if (y[j] >= target) {
                left = j;
                break;
            }
        }
        if (right < 0 || left < 0) continue;
        // The parabola is centred on the first line past the target, or one line lower when that
        // is the top line, so both neighbours exist; the crossing lies between right - 1 and
        // right.
        const double x2 = Crossing(y, right + 1 < n ? right : right - 1, right - 1, right, target);
        const double x1 = Crossing(y, left - 1 >= 0 ? left : left + 1, left, left + 1, target);

        // Rule 3: wider than anything the record or window makes by itself.
        const double bandwidth = (x2 - x1) * sp.HzRes;
        // Example: with fs/L 1 Hz and no window, narrowest is 1 Hz, so at MinBandwidth 1.2 a band
        // under 1.2 Hz is dropped; a window with tau 0.1 s raises narrowest to 3.18 Hz.
        if (bandwidth < FSearch.MinBandwidth * narrowest) continue;

        // Rule 4: coherent over the half-power band.
        if (coh) {
            int a = static_cast<int>(std::ceil(x1)), b = static_cast<int>(std::floor(x2));
            a = std::min(a, k);
            b = std::max(b, k);
            double sum = 0;
            for (int j = a; j <= b; ++j)
                sum += (*coh)[j];
            if (sum / (b - a + 1) < FSearch.MinCoherence) continue;
        }

        // Rule 2: prominence over the lows on both sides.
        double lowL = pk, lowR = pk;
        for (int j = k - 1; j >= 0 && p[j] <= pk; --j)
            lowL = std::min(lowL, p[j]);
        for (int j = k + 1; j < n && p[j] <= pk; ++j)
            lowR = std::min(lowR, p[j]);
        const double col = std::max(lowL, lowR);
        // Example: pk 10 over col 2 is 7.0 dB and passes the default 6; a col of 0 skips the test.
        if (col > 0 && 10 * std::log10(pk / col) < FSearch.MinProminenceDb) continue;

        TMode m;
        m.Line = k;
        m.Frequency = (k + delta) * sp.HzRes;
        m.Magnitude = 1 / std::sqrt(ymin);
        // Example: a 3.6 Hz band at 180 Hz gives 0.01, from which the window's 1/(0.1 s 2 pi 180
        // Hz) = 0.0088 is then taken off.
        m.DampingRatio = bandwidth / (2 * m.Frequency);
        if (sp.ExpWindowTau > 0)
            m.DampingRatio -= 1 / (sp.ExpWindowTau * 2 * std::numbers::pi * m.Frequency);
        modes.push_back(m);
    }
    return modes;
}

std::vector<TMode> TModeFinder::Find(const TFrfEstimator& frf) const {
    if (frf.Averaged() == 0) return {};
    // A copy, so capping MaxFrequency at the excited band leaves this finder's own settings as
    // they are.
    TModeFinder bounded = *this;
    bounded.FSearch.MaxFrequency = std::min(FSearch.MaxFrequency, frf.ExcitedBandLimit(ExcitedBandDropDb));
    TModeSpectrum sp;
    sp.H = &frf.H();
    sp.Coherence = frf.Averaged() >= 2 ? &frf.Coherence() : nullptr;
    sp.HzRes = frf.HzRes();
    sp.RecordResolution = frf.Settings().SampleRate / frf.Length();
    sp.ExpWindowTau = frf.ExpWindowTau();
    return bounded.Find(sp);
}
