#include "modal/EstimatorFit.h"

#include "modal/ModalFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace {

// The FRF's lines, as the fit's input holds them.
struct TLines {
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
    const double a = (y0 + y2) / 2 - y1, b = (y2 - y0) / 2;
    if (!(a > 0)) return at;
    const double vertex = y1 - b * b / (4 * a);
    return vertex > 0 && std::isfinite(vertex) ? std::max(at, 1 / std::sqrt(vertex)) : at;
}

} // namespace

TFrfSet EstimatorFrfSet(const TFrfEstimator& frf, TFrf ends) {
    std::vector<double> axis(frf.Lines()), force(frf.Lines());
    ends.Type = frf.Settings().Type;
    ends.H.resize(frf.Lines());
    for (int k = 0; k < frf.Lines(); ++k) {
        axis[k] = frf.Frequency(k);
        ends.H[k] = frf.H().C(k);
        force[k] = std::abs(frf.Gff()[k]);
    }
    TFrfSet set;
    set.Add(std::move(ends), axis);
    set.SetForcePower(std::move(force));
    return set;
}

TEstimatorFitInput EstimatorFitInput(const TFrfEstimator& frf) {
    TEstimatorFitInput in;
    in.Averaged = static_cast<int>(frf.Averaged());
    if (in.Averaged == 0) return in;
    TFrf h;
    h.Source = "measurement";
    h.ResponseNode = h.ReferenceNode = 1;
    h.ResponseDirection = h.ReferenceDirection = 3;
    in.Set = EstimatorFrfSet(frf, std::move(h));
    in.Settings.BandHigh = frf.ExcitedBandLimit(ExcitedBandDropDb);
    in.Settings.Type = frf.Settings().Type;
    in.HzRes = frf.HzRes();
    in.ExpWindowTau = frf.ExpWindowTau();
    return in;
}

std::vector<TMode> FitEstimatorModes(const TEstimatorFitInput& in, bool* topOrdersAdd) {
    if (topOrdersAdd) *topOrdersAdd = false;
    if (in.Averaged == 0 || in.Set.Frfs().empty()) return {};
    const TFitSettings& s = in.Settings;
    try {
        if (in.Set.Band(s.BandLow, s.BandHigh).Lines < LowestAutomaticOrder + 1) return {};
    } catch (const std::runtime_error&) {
        return {};
    }
    const TModalFit fit(in.Set, s);
    if (topOrdersAdd) *topOrdersAdd = fit.TopOrdersAddModes();
    const double tau = in.ExpWindowTau;
    const TLines lines{in.Set.Frfs()[0].H};
    std::vector<TMode> modes;
    for (const TFittedMode& m : fit.Modes()) {
        TMode mode;
        static_cast<TModeEstimate&>(mode) = m;
        if (tau > 0) mode.DampingRatio -= 1 / (tau * 2 * M_PI * m.Frequency);
        mode.Line = PeakLine(lines, in.HzRes, m.Frequency);
        mode.Magnitude = PeakMagnitude(lines, mode.Line);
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
