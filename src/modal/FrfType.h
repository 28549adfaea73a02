#pragma once
// The fit's view of TFrfType: a receptance pole term 1/(jw - lambda) is
// multiplied by jw for mobility and by (jw)^2 for accelerance.

#include "spectrum/FrfSettings.h"

#include <complex>

inline int FrfTypePower(TFrfType t) {
    return t == ftAccelerance ? 2 : t == ftMobility ? 1 : 0;
}
inline const char* FrfTypeName(TFrfType t) {
    return t == ftAccelerance ? "accelerance" : t == ftMobility ? "mobility" : "receptance";
}
// That factor at w rad/s, for a typePower from FrfTypePower.
inline std::complex<double> JwPower(double w, int typePower) {
    const std::complex<double> jw(0, w);
    return typePower == 0 ? 1.0 : typePower == 1 ? jw : jw * jw;
}
