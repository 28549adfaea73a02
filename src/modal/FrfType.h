#pragma once
// The fit's view of TFrfType: a receptance pole term 1/(jw - lambda) is
// multiplied by jw for mobility and by (jw)^2 for accelerance.

#include "spectrum/FrfSettings.h"

inline int FrfTypePower(TFrfType t) {
    return t == ftAccelerance ? 2 : t == ftMobility ? 1 : 0;
}
inline const char* FrfTypeName(TFrfType t) {
    return t == ftAccelerance ? "accelerance" : t == ftMobility ? "mobility" : "receptance";
}
