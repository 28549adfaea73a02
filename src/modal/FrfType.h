#pragma once
// What an FRF measures per unit force. The fit's basis and residual terms
// follow it: a receptance pole term 1/(jw - lambda) is multiplied by jw for
// mobility and by (jw)^2 for accelerance.

#include <string>

enum TFrfType { frfAccelerance, frfMobility, frfReceptance };

// The power of jw that turns a receptance into this type.
inline int FrfTypePower(TFrfType t) {
    return t == frfAccelerance ? 2 : t == frfMobility ? 1 : 0;
}
inline const char* FrfTypeName(TFrfType t) {
    return t == frfAccelerance ? "accelerance" : t == frfMobility ? "mobility" : "receptance";
}
