#include "measure/TriggerSettings.h"

#include "measure/AcquisitionSettings.h"

#include <algorithm>
#include <cmath>

namespace {
// A level of the wrong sign at 32 bits lands one past the int32 range.
int32_t ToInt32(double v) {
    v = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
} // namespace

TTriggerSettings TTriggerSettings::StartDefaults() {
    TTriggerSettings s;
    s.DelaySamples = TAcquisitionSettings::TriggerDelaySamples;
    s.LevelPos = TAcquisitionSettings::TriggerLevelPos;
    s.LevelNeg = TAcquisitionSettings::TriggerLevelNeg;
    return s;
}

void TTriggerSettings::DeriveLevels(double posFullScale, double negFullScale) {
    AboveLevel = ToInt32(LevelPos * posFullScale / 100.0);
    BelowLevel = ToInt32(-LevelNeg * negFullScale / 100.0);
}
