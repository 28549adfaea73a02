#pragma once
// TFrfOptions: the choices of a two-channel (FRF) measurement that the
// session's own acquisition settings do not already make: which input
// carries the hammer, the calibration, the FRF type and estimator, the
// exponential window, and where the response and the force were measured.
// Length, zero padding, rate and averaging come from the session.

#include "audio/TriggerTypes.h"
#include "spectrum/FrfSettings.h"

#include <optional>

struct TUffOptions;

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

    // The estimator's settings: these options laid over base, which gives
    // the length, rate, padding and averaging.
    TFrfSettings Over(TFrfSettings base) const;
    // Where the response and the force were measured, as the exchange file
    // writes it.
    TUffOptions Uff() const;

    bool operator==(const TFrfOptions&) const = default;
};

// Raises with a reason a person can act on when the options make no FRF on
// their own (a channel, node or direction out of range) or over base (one
// channel calibrated, the mobility of a pressure, ...). The one check of
// the options for the window, its dialog, the batch and the stored settings.
void CheckFrfOptions(const TFrfOptions& options, const TFrfSettings& base = {});
