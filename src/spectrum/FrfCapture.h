#pragma once
// TFrfCapture: one stored two-channel capture, as the FRF estimator takes it,
// so averages can be rebuilt exactly after a capture is dropped or replaced.

#include "vec/Vec.h"

#include <climits>

struct TFrfCapture {
    TVec Force;    // percent of full scale
    TVec Response; // percent of full scale
    // Force samples from this index on are zeroed (the force window);
    // INT_MAX keeps them all.
    int ForceWindow = INT_MAX;
};
