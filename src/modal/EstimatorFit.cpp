/*
 * Turns one FRF estimator's averaged spectra into a TFrfSet and fits modes over all its responses
 * together. EstimatorFitInput copies what the fit needs (the axis, the force magnitudes per line,
 * each response's H, the band top, the line spacing and the window constant), so FitEstimatorModes
 * works on that copy alone and never touches the estimator. Each fitted mode then loses the
 * damping the exponential window added and takes its line and magnitude from whichever response
 * peaks highest near the fitted frequency. ModesOrPeaks passes the fitted list through, or asks
 * TModeFinder for peaks when it is empty.
 */
#include "modal/EstimatorFit.h"

#include "modal/ModalFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace {

// The FRF's lines, as the fit's input holds them.
struct TLines {
    // A reference, not a copy: the vector must outlive the TLines; in FitEstimatorModes it points
    // into in.Set, which does.
    const std::vector<std::complex<double>>& H;
    int Lines() const { return static_cast<int>(H.size()); }
};

// The line of largest |H| among the three nearest f.
int PeakLine(const TLines& frf, double hzRes, double f) {
    const int last = frf.Lines() - 1;
    const int k = std::clamp(static_cast<int>(std::lround(f / hzRes)), 1, last - 1);
    int best = k;
    for (int j = k - 1; j <= k + 1; ++j)
        if (j >= 1 && j < last && std::abs(frf.H[j]) > std::abs(frf.H[best])) best = j;
    return best;
}

// |H| at the peak, as the peak picker gives it: the vertex of the parabola
// through 1/|H|^2 at the line and its neighbours; the line's own |H| when
// they make no peak.
double PeakMagnitude(const TLines& frf, int k) {
    const double at = std::abs(frf.H[k]);
    if (k < 1 || k + 1 >= frf.Lines()) return at;
    const double y0 = 1 / std::norm(frf.H[k - 1]), y1 = 1 / std::norm(frf.H[k]),
                 y2 = 1 / std::norm(frf.H[k + 1]);
    // y = 1/|H|^2 has a minimum at a peak of |H|, so the parabola's curvature a must be positive;
    // e.g. y0 = 4, y1 = 1, y2 = 2 give a = 2, b = -1, vertex 1 - 1/8 = 0.875, |H| = 1/sqrt(0.875)
    // = 1.069 above the line's 1.
    const double a = (y0 + y2) / 2 - y1, b = (y2 - y0) / 2;
    // Written as !(a > 0) so a NaN curvature also falls back to the line's own |H|.
    if (!(a > 0)) return at;
    const double vertex = y1 - b * b / (4 * a);
    return vertex > 0 && std::isfinite(vertex) ? std::max(at, 1 / std::sqrt(vertex)) : at;
}

} // namespace

TFrfSet EstimatorFrfSet(const TFrfEstimator& frf, TFrf ends) {
    std::vector<TFrf> one;
    one.push_back(std::move(ends));
    return EstimatorFrfSet(frf, std::move(one));
}

TFrfSet EstimatorFrfSet(const TFrfEstimator& frf, std::vector<TFrf> ends) {
    if (int(ends.size()) != frf.ResponseCount())
        throw std::invalid_argument("EstimatorFrfSet: one TFrf per response");
    // Gff's magnitude per line becomes the set's force power, from which a fit can find the band
    // the hammer excited.
    std::vector<double> axis(frf.Lines()), force(frf.Lines());
    for (int k = 0; k < frf.Lines(); ++k) {
        axis[k] = frf.Frequency(k);
        force[k] = std::abs(frf.Gff()[k]);
    }
    TFrfSet set;
    for (int r = 0; r < frf.ResponseCount(); ++r) {
        // Only Type and H are overwritten; the caller's Source, nodes and directions in ends[r]
        // are kept.
        TFrf& h = ends[r];
        h.Type = frf.Settings().Type;
        h.H.resize(frf.Lines());
        const TVec& measured = frf.H(r);
        for (int k = 0; k < frf.Lines(); ++k)
            h.H[k] = measured.C(k);
        // Add raises on a value that is not finite, so one bad line in any response makes the
        // whole set fail.
        set.Add(std::move(h), axis);
    }
    set.SetForcePower(std::move(force));
    return set;
}

TEstimatorFitInput EstimatorFitInput(const TFrfEstimator& frf, std::vector<TFrf> dofs) {
    TEstimatorFitInput in;
    in.Averaged = static_cast<int>(frf.Averaged());
    // Without an average the input keeps an empty set, which FitEstimatorModes answers with no
    // modes.
    if (in.Averaged == 0) return in;
    if (dofs.empty())
        for (int r = 0; r < frf.ResponseCount(); ++r) {
            TFrf h;
            h.ResponseNode = r + 1;
            h.ReferenceNode = 1;
            h.ResponseDirection = h.ReferenceDirection = 3;
            dofs.push_back(std::move(h));
        }
    for (TFrf& h : dofs)
        h.Source = "measurement";
    in.Set = EstimatorFrfSet(frf, std::move(dofs));
    // Only the band's top is set here; its bottom stays at TFitSettings' default.
    in.Settings.BandHigh = frf.ExcitedBandLimit(ExcitedBandDropDb);
    in.Settings.Type = frf.Settings().Type;
    in.HzRes = frf.HzRes();
    in.ExpWindowTau = frf.ExpWindowTau();
    return in;
}

std::vector<TMode> FitEstimatorModes(const TEstimatorFitInput& in, bool* topOrdersAdd) {
    // Cleared first so every early return below reports false.
    if (topOrdersAdd) *topOrdersAdd = false;
    if (in.Averaged == 0 || in.Set.Frfs().empty()) return {};
    const TFitSettings& s = in.Settings;
    try {
        // Band raises when fewer than 8 lines lie in the band; either that or too few lines for
        // the lowest automatic order means no fit, and the caller falls back to peaks.
        if (in.Set.Band(s.BandLow, s.BandHigh).Lines < LowestAutomaticOrder + 1) return {};
    } catch (const std::runtime_error&) {
        return {};
    }
    const TModalFit fit(in.Set, s);
    if (topOrdersAdd) *topOrdersAdd = fit.TopOrdersAddModes();
    const double tau = in.ExpWindowTau;
    std::vector<TMode> modes;
    for (const TFittedMode& m : fit.Modes()) {
        TMode mode;
        static_cast<TModeEstimate&>(mode) = m;
        // The window adds 1/(tau wn) with wn = 2 pi f; e.g. tau = 0.5 s at 100 Hz takes 1/(0.5 *
        // 628.3) = 0.0032 off the ratio.
        if (tau > 0) mode.DampingRatio -= 1 / (tau * 2 * M_PI * m.Frequency);
        // The response that shows the mode best (the first of equals).
        for (int r = 0; r < int(in.Set.Frfs().size()); ++r) {
            const TLines lines{in.Set.Frfs()[r].H};
            const int line = PeakLine(lines, in.HzRes, m.Frequency);
            const double magnitude = PeakMagnitude(lines, line);
            // r == 0 seeds the choice; the strict > keeps the first response when magnitudes tie.
            if (r == 0 || magnitude > mode.Magnitude) {
                mode.Line = line;
                mode.Magnitude = magnitude;
                mode.Response = r;
            }
        }
        modes.push_back(mode);
    }
    return modes;
}

std::vector<TMode> FitEstimatorModes(const TFrfEstimator& frf, bool* topOrdersAdd) {
    return FitEstimatorModes(EstimatorFitInput(frf), topOrdersAdd);
}

std::vector<TMode> ModesOrPeaks(std::vector<TMode> fitted, const TFrfEstimator& frf) {
    if (!fitted.empty()) return fitted;
    return TModeFinder().Find(frf);
}
