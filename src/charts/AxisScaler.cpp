/*
 * Computes the axis limits for each draw. TargetRange widens the data range by percentage margins,
 * and Step decides which sides to set, keeping the widest range seen in peak-hold mode. The held
 * limits persist in FHeldMin and FHeldMax between calls and are reset whenever scaling is off or
 * fully automatic.
 */
#include "charts/AxisScaler.h"

#include <cmath>
#include <limits>

void TAxisScaler::ResetHeld() {
    // Start a few units in the last place inside the double range, so the
    // first real limit always replaces them.
    double big = std::numeric_limits<double>::max();
    for (int i = 0; i < 4; ++i)
        big = std::nextafter(big, 0.0);
    FHeldMax = -big;
    FHeldMin = big;
}

void TAxisScaler::TargetRange(double dataMin, double dataMax, bool logarithmic, double& lower,
                              double& upper) const {
    // Example: data 10..20 with a 10% upper and 5% lower margin gives r = 10, upper = 21, lower =
    // 9.5; a linear spectrum gets lower = 0 - 0.5 = -0.5.
    double r = dataMax - dataMin;
    if (r <= 0) r = 1;
    upper = dataMax + FUpperMargin * 0.01 * r;
    if (FDataIsSpectrum && !logarithmic) dataMin = 0;
    lower = dataMin - FLowerMargin * 0.01 * r;
}

TAxisScaler::TStep TAxisScaler::Step(bool logarithmic, double dataMin, double dataMax, bool autoMin,
                                     bool autoMax) {
    TStep s;
    const bool fullyAuto = autoMin && autoMax;
    double lower = 0, upper = 0;
    if (FMode == amNone || fullyAuto)
        ResetHeld();
    else
        TargetRange(dataMin, dataMax, logarithmic, lower, upper);
    switch (FMode) {
    case amNone:
        ResetHeld();
        break;
    case amPeakHold:
        // A switch between dB and linear spectrum amplitudes discards the held range, because
        // limits held on one scale do not apply to the other.
        if (FDataIsSpectrum && logarithmic != FRecordedLog) {
            FRecordedLog = logarithmic;
            ResetHeld();
        }
        if (fullyAuto) break;
        // Held limits only widen. An automatic side is neither held nor applied.
        if (lower < FHeldMin && !autoMin) FHeldMin = lower;
        if (upper > FHeldMax && !autoMax) FHeldMax = upper;
        s.ApplyMin = !autoMin;
        s.ApplyMax = !autoMax;
        s.Min = FHeldMin;
        s.Max = FHeldMax;
        break;
    case amAuto:
        ResetHeld();
        if (fullyAuto) break;
        s.ApplyMin = !autoMin;
        s.ApplyMax = !autoMax;
        s.Min = lower;
        s.Max = upper;
        break;
    }
    return s;
}
