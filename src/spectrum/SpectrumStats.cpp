/*
 * Accumulates successive spectra into one averaged spectrum, by the mode chosen in Averaging. In
 * recursive mode each spectrum is folded in at once, as a running mean, a peak hold or a decaying
 * peak. Otherwise spectra are summed and FinishAverage divides by the count. CheckShape restarts
 * the count whenever the line count, the phase layout or the sampling frequency changes.
 * FAccumulators holds sums of squares for the standard deviation and confidence limits, or the
 * per-line ages of peak hold. FoldMagnitude computes magnitudes and the running-mean step in one
 * pass.
 */
#include "spectrum/SpectrumStats.h"

#include "spectrum/SpectrumKernels.h"

#include <algorithm>
#include <cmath>

// Returns the positive normal quantile magnitude for a tail probability: for 0.005 the result is
// about 2.576, and for 0.995 the same value, since p above 0.5 is mirrored. NaN comes back for p
// outside (0, 1).
double InverseNormal(double p) {
    // Bisection on the distribution function, which erfc gives accurately in
    // the lower tail; then |x|. Only setters call this, so speed is no concern.
    if (!(p > 0 && p < 1)) return std::nan("");
    if (p > 0.5) return InverseNormal(1 - p);
    double lo = -40, hi = 0;
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        // Once the midpoint equals an end, doubles can no longer split the interval, so further
        // passes would change nothing.
        if (mid == lo || mid == hi) break;
        double cdf = 0.5 * std::erfc(-mid / std::sqrt(2.0));
        if (cdf < p)
            lo = mid;
        else
            hi = mid;
    }
    return std::fabs((lo + hi) / 2);
}

TSpectrumStats::TSpectrumStats(TSpectrum* owner) : FOwner(owner) {
    // Sets the 99 % interval, whose tail is (1 - 0.99) / 2 = 0.005, giving a factor near 2.576.
    SetConfidenceInterval(99);
}

TSpectrumStats::~TSpectrumStats() = default;

void TSpectrumStats::SetExpDecay(int value) {
    if (value == FExpDecay) return;
    // Values below 1 become 1. This keeps 1 / ExpDecay finite in the decay and exponential modes.
    FExpDecay = std::max(value, 1);
    FAveraged = 0;
}

void TSpectrumStats::SetCalcStdDev(bool value) {
    if (value == FCalcStdDev) return;
    FCalcStdDev = value;
    // Only switching on restarts the count, because the sums of squares must begin with the first
    // spectrum of a run.
    if (value) FAveraged = 0;
}

void TSpectrumStats::SetConfidenceInterval(double value) {
    if (value == FConfidenceInterval) return;
    FConfidenceInterval = std::clamp(value, 1.0, 99.99999);
    // For 95 % the tail is 0.025 and the factor is about 1.96.
    FConfidenceFactor = InverseNormal((1 - FConfidenceInterval / 100) / 2);
}

void TSpectrumStats::SetAveraging(TAveraging value) {
    if (value == FAveraging) return;
    FAveraging = value;
    FAveraged = 0;
}

void TSpectrumStats::Reset() {
    FAveraged = 0;
    // Peak modes also drop the held values and their ages, so no old peak outlives the reset.
    if (FAveraging == avPeakHold || FAveraging == avPeakHoldInf || FAveraging == avPeakAndDecay) {
        for (int i = 0; i < FAccumulators.Count(); ++i)
            FAccumulators[i].SetZero();
        FAveragedSpectrum.ZeroSpectrum();
    }
}

void TSpectrumStats::SaveState(TState& s) const {
    const TSpectrum& a = FAveragedSpectrum;
    s.Averaged = FAveraged;
    s.Complex = a.Complex();
    s.ZeroPadding = a.ZeroPadding();
    s.StartFrequency = a.StartFrequency();
    s.SamplingFrequency = a.SamplingFrequency();
    s.Amplt.Copy(a.Amplt());
    s.Phase.Copy(a.Phase());
    s.Accumulators.SetCount(FAccumulators.Count());
    for (int i = 0; i < FAccumulators.Count(); ++i)
        s.Accumulators[i].Copy(FAccumulators[i]);
}

void TSpectrumStats::RestoreState(const TState& s) {
    TSpectrum& a = FAveragedSpectrum;
    FAveraged = s.Averaged;
    a.Amplt().Copy(s.Amplt);
    a.Phase().Copy(s.Phase);
    a.SetComplex(s.Complex);
    a.SetZeroPadding(s.ZeroPadding);
    a.SetStartFrequency(s.StartFrequency);
    a.SetSamplingFrequency(s.SamplingFrequency);
    // The accumulator count follows the saved state, so peak ages and sums of squares come back in
    // the shape they were saved.
    FAccumulators.SetCount(s.Accumulators.Count());
    for (int i = 0; i < s.Accumulators.Count(); ++i)
        FAccumulators[i].Copy(s.Accumulators[i]);
}

void TSpectrumStats::Accumulate(const TSpectrum& current) {
    if (FRecursive)
        RecursiveStep(current);
    else
        SummingStep(current);
}

// Returns the count left after the checks. Callers treat 0 as "next spectrum is the first", which
// copies instead of averaging.
uint32_t TSpectrumStats::CheckShape(const TSpectrum& a) {
    TSpectrum& s = FAveragedSpectrum;
    if (s.Amplt().Length() != a.Amplt().Length()) FAveraged = 0;
    // A phase vector that appeared or vanished (PhaseMode switched) cannot be
    // folded into the old one line by line either.
    if (s.Phase().Length() != a.Phase().Length()) FAveraged = 0;
    if (s.SamplingFrequency() != a.SamplingFrequency()) {
        // The new frequency is adopted here because the first-spectrum paths do not all set it.
        s.SetSamplingFrequency(a.SamplingFrequency());
        FAveraged = 0;
    }
    if (!FCalcStdDev) {
        FStdDev.Clear();
        FUpperLimit.Clear();
        FLowerLimit.Clear();
    }
    return FAveraged;
}

void TSpectrumStats::SetupPeak(const TSpectrum& a, bool counters) {
    TSpectrum& s = FAveragedSpectrum;
    s.SetComplex(a.Complex());
    s.SetZeroPadding(a.ZeroPadding());
    s.SetStartFrequency(a.StartFrequency());
    s.Amplt().Size(a.Amplt().Length(), false);
    s.Phase().Size(a.Phase().Length(), false);
    s.SetSamplingFrequency(a.SamplingFrequency());
    // Held values start at zero, so a later value replaces one only when it is larger, or when the
    // held one is too old.
    s.ZeroSpectrum();
    if (counters) {
        // Counter 0 holds amplitude ages and counter 1 holds phase ages.
        FAccumulators.SetCount(2);
        FAccumulators[0].Size(a.Amplt().Length(), false);
        FAccumulators[1].Size(a.Phase().Length(), false);
        FAccumulators[0].SetZero();
        FAccumulators[1].SetZero();
    }
}

namespace {

// Line-wise maximum whose held values expire after maxAge further captures.
void PeakHold(TVec& held, TVec& age, const TVec& x, double maxAge) {
    // With maxAge 30, a value set at age 0 survives 31 further captures that do not exceed it. On
    // the 32nd it is overwritten, whatever that capture holds.
    int n = std::min(held.Length(), x.Length());
    double* h = held.Values();
    double* c = age.Values();
    const double* v = x.Values();
    for (int i = 0; i < n; ++i) {
        if (c[i] > maxAge || v[i] > h[i]) {
            h[i] = v[i];
            c[i] = 0;
        } else {
            c[i] += 1;
        }
    }
}

void PeakDecay(TVec& held, const TVec& x, double g) {
    int n = std::min(held.Length(), x.Length());
    double* h = held.Values();
    const double* v = x.Values();
    // Each line takes a larger new value, or else decays by g. With ExpDecay 5, g is 0.8, so a
    // held 10 facing a new 3 becomes 8.
    for (int i = 0; i < n; ++i)
        h[i] = v[i] > h[i] ? v[i] : g * h[i];
}

// acc := (acc*(n-1) + x) * (1/n) over the common length.
void RunningMean(TVec& acc, const TVec& x, double n) {
    int len = std::min(acc.Length(), x.Length());
    // keep is n - 1 and inv is 1 / n. With three spectra already averaged, n is 4 and acc becomes
    // (3 acc + x) / 4.
    KernelRunningMean(acc.Values(), x.Values(), len, n - 1, 1 / n);
}

} // namespace

void TSpectrumStats::RecursiveStep(const TSpectrum& a) {
    // Complex modes are not handled here and leave the count unchanged.
    if (IsComplexAveraging(FAveraging)) return;
    uint32_t k = CheckShape(a);
    TSpectrum& s = FAveragedSpectrum;
    bool phase = s.PhaseMode() != pmIgnore;
    switch (FAveraging) {
    case avNone:
        // The averaged spectrum keeps its old values, and the count stays at 0.
        FAveraged = 0;
        return;
    case avLinearInf:
    case avLinear:
    case avExponentInf:
        if (k == 0) {
            s.CopySpectrum(a);
            if (FCalcStdDev) FirstSpread(a);
        } else {
            // Same arithmetic as scaling by n-1, adding and scaling by 1/n.
            double n = FAveraging == avExponentInf ? double(FExpDecay) : double(k) + 1;
            RunningMean(s.Amplt(), a.Amplt(), n);
            if (phase) RunningMean(s.Phase(), a.Phase(), n);
            if (FCalcStdDev) {
                AddSquares(a);
                // The mean is already final here, so the scale is 1.
                ComputeSpread(k + 1, 1.0);
            }
        }
        break;
    case avPeakHold:
    case avPeakHoldInf:
        if (k == 0) SetupPeak(a, true);
        // Both peak-hold modes use Averages as the maximum age.
        PeakHold(s.Amplt(), FAccumulators[0], a.Amplt(), FAverages);
        if (phase) PeakHold(s.Phase(), FAccumulators[1], a.Phase(), FAverages);
        break;
    case avPeakAndDecay: {
        if (k == 0) SetupPeak(a, false);
        double g = 1 - 1.0 / FExpDecay;
        PeakDecay(s.Amplt(), a.Amplt(), g);
        if (phase) PeakDecay(s.Phase(), a.Phase(), g);
        break;
    }
    default:
        return;
    }
    ++FAveraged; // wraps to 0 after 4294967295, as a 32-bit count does
}

bool TSpectrumStats::FoldMagnitude(const TSpectrum& a, const TVec& z, double scale, double& max) {
    // Only the plain running-mean modes without spread can be fused. Returning false leaves the
    // averaged spectrum unchanged, apart from the resets in CheckShape.
    if (!FRecursive || FCalcStdDev) return false;
    if (FAveraging != avLinearInf && FAveraging != avLinear && FAveraging != avExponentInf)
        return false;
    if (z.Length() != a.Amplt().Length()) return false;
    const uint32_t k = CheckShape(a);
    // A reshaped or first spectrum takes the copy path instead.
    if (k == 0) return false; // the first spectrum is copied, by the usual step
    TSpectrum& s = FAveragedSpectrum;
    double n = FAveraging == avExponentInf ? double(FExpDecay) : double(k) + 1;
    // Amplitudes are computed from z with scale, not read from a.Amplt; phase still comes from a.
    max = KernelMagnitudeRunningMean(s.Amplt().Values(), z.Values(), z.Length(), scale, n - 1, 1 / n);
    if (s.PhaseMode() != pmIgnore) RunningMean(s.Phase(), a.Phase(), n);
    ++FAveraged;
    return true;
}

void TSpectrumStats::SummingStep(const TSpectrum& a) {
    uint32_t k = CheckShape(a);
    switch (FAveraging) {
    case avLinearInf:
    case avLinear:
        if (k == 0) {
            FAveragedSpectrum.CopySpectrum(a);
            if (FCalcStdDev) FirstSpread(a);
        } else {
            // The averaged spectrum holds a plain sum until FinishAverage divides it.
            FAveragedSpectrum.AddSpectrum(a);
            if (FCalcStdDev) AddSquares(a);
        }
        ++FAveraged;
        break;
    case avCplxLinear:
    case avCplxLinearInf:
    case avCplxExponentInf:
        break;
    default:
        // Summing supports only linear averaging, so every other mode keeps the count at 0.
        FAveraged = 0;
        break;
    }
}

void TSpectrumStats::FinishAverage() {
    if (FAveraged == 0) return;
    // The spread uses the mean, which here is the sum times 1 / count. The sum is divided in
    // place, so this applies once per accumulated sum.
    if (FCalcStdDev) ComputeSpread(FAveraged, 1.0 / FAveraged);
    FAveragedSpectrum.ScaleSpectrum(1.0 / FAveraged);
}

// --- spread ----------------------------------------------------------------------

void TSpectrumStats::FirstSpread(const TSpectrum& a) {
    FAccumulators.SetCount(2);
    FAccumulators[0].Copy(a.Amplt());
    FAccumulators[0].Sqr();
    FAccumulators[1].Copy(a.Phase());
    FAccumulators[1].Sqr();
    // With one spectrum the deviation is 0 and the limits equal the values.
    ComputeSpread(1, 1.0);
}

void TSpectrumStats::AddSquares(const TSpectrum& a) {
    if (FAccumulators.Count() < 2) FAccumulators.SetCount(2);
    const TVec* src[2] = {&a.Amplt(), &a.Phase()};
    for (int j = 0; j < 2; ++j) {
        TVec& acc = FAccumulators[j];
        // Lines beyond the shorter of the two vectors are left untouched.
        int n = std::min(acc.Length(), src[j]->Length());
        for (int i = 0; i < n; ++i)
            acc[i] += (*src[j])[i] * (*src[j])[i];
    }
}

// Unbiased sample standard deviation from the sums of squares and the mean
// (the average times meanScale), and the confidence limits around the mean.
void TSpectrumStats::ComputeSpread(uint32_t count, double meanScale) {
    const TVec* mean[2] = {&FAveragedSpectrum.Amplt(), &FAveragedSpectrum.Phase()};
    FStdDev.SetCount(2);
    if (FCalcLimits) {
        FUpperLimit.SetCount(2);
        FLowerLimit.SetCount(2);
    } else {
        FUpperLimit.Clear();
        FLowerLimit.Clear();
    }
    double c = count;
    for (int j = 0; j < 2; ++j) {
        const TVec& sq = FAccumulators[j];
        int n = std::min(sq.Length(), mean[j]->Length());
        TVec& sd = FStdDev[j];
        sd.Size(n, false);
        for (int i = 0; i < n; ++i) {
            double m = (*mean[j])[i] * meanScale;
            // For the values 1 and 3, the sum of squares is 10, c is 2 and m is 2, so var is (10 -
            // 8) / 1 = 2 and sd is about 1.414.
            double var = count > 1 ? (sq[i] - c * m * m) / (c - 1) : 0.0;
            // Rounding can push var slightly below 0, and such lines get 0.
            sd[i] = var > 0 ? std::sqrt(var) : 0.0;
        }
        if (!FCalcLimits) continue;
        TVec& hi = FUpperLimit[j];
        TVec& lo = FLowerLimit[j];
        hi.Size(n, false);
        lo.Size(n, false);
        for (int i = 0; i < n; ++i) {
            double m = (*mean[j])[i] * meanScale;
            // The limits are symmetric about the mean, using the factor from
            // SetConfidenceInterval.
            hi[i] = m + FConfidenceFactor * sd[i];
            lo[i] = m - FConfidenceFactor * sd[i];
        }
    }
}

// --- published properties ----------------------------------------------------------

void TSpectrumStats::DefineProperties(TPropertyList& props, const std::string& prefix) {
    props.Integer(
        prefix + "ExpDecay", [this] { return int64_t(ExpDecay()); },
        [this](int64_t v) { SetExpDecay(static_cast<int>(std::clamp<int64_t>(v, 1, INT32_MAX))); },
        5);
    props.Boolean(
        prefix + "CalcStdDev", [this] { return CalcStdDev(); },
        [this](bool v) { SetCalcStdDev(v); }, false);
    props.Boolean(
        prefix + "CalcLimits", [this] { return CalcLimits(); },
        [this](bool v) { SetCalcLimits(v); }, false);
    props.Double(
        prefix + "ConfidenceInterval", [this] { return ConfidenceInterval(); },
        [this](double v) { SetConfidenceInterval(v); });
    props.Integer(
        prefix + "Averaged", [this] { return int64_t(Averaged()); },
        [this](int64_t v) { SetAveraged(static_cast<uint32_t>(v)); });
    props.Integer(
        prefix + "Averages", [this] { return int64_t(Averages()); },
        [this](int64_t v) { SetAverages(static_cast<uint32_t>(v)); }, 30);
    props.Enum<TAveraging>(
        prefix + "Averaging", [this] { return Averaging(); },
        [this](TAveraging v) { SetAveraging(v); }, avCplxExponentInf, avNone);
    props.Boolean(
        prefix + "Recursive", [this] { return Recursive(); }, [this](bool v) { SetRecursive(v); },
        true);
}
