#pragma once
// TFrfCapture: one stored capture of a force and its responses, as the FRF
// estimator takes it, so averages can be rebuilt exactly after a capture is
// dropped or replaced.

#include "vec/Vec.h"

#include <climits>
#include <vector>

struct TFrfCapture {
    TVec Force;                  // percent of full scale
    std::vector<TVec> Responses; // percent of full scale, one per response
    // Force samples from this index on are zeroed (the force window);
    // INT_MAX keeps them all.
    int ForceWindow = INT_MAX;
};
