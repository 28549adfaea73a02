#pragma once
// TFrfOptions: the choices of a two-channel (FRF) measurement that the
// session's own acquisition settings do not already make: which input
// carries the hammer, the calibration, the FRF type and estimator, the
// exponential window, and where the response and the force were measured.
// Length, zero padding, rate and averaging come from the session.

#include "audio/TriggerTypes.h"
#include "spectrum/FrfSettings.h"

#include <optional>

struct TFrfOptions {
    TChannel ForceChannel = chLeft; // the response is the other channel
    TFrfCalibration Calibration;
    TFrfType Type = ftAccelerance;
    TFrfEstimate Estimate = feH1;
    std::optional<double> ExpWindowEnd; // percent, 0 < E < 100
    // Nodes and directions (1, 2, 3 = +X, +Y, +Z; negative for -X ...),
    // written to the exchange files.
    int ResponseNode = 1;
    int ResponseDirection = 3;
    int ReferenceNode = 1;
    int ReferenceDirection = 3;

    bool operator==(const TFrfOptions&) const = default;
};
