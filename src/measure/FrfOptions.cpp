/*
 * Lays the FRF options over the session's own settings, and copies the measured nodes and
 * directions into the exchange-file options. CheckFrfOptions checks the options' own ranges before
 * the combined settings.
 */
#include "measure/FrfOptions.h"

#include "files/UffFunctions.h"

#include <stdexcept>
#include <string>

TFrfSettings TFrfOptions::Over(TFrfSettings base) const {
    base.Calibration = Calibration;
    base.Type = Type;
    base.Estimate = Estimate;
    base.ExpWindowEnd = ExpWindowEnd;
    return base;
}

TUffOptions TFrfOptions::Uff() const {
    TUffOptions u;
    u.ResponseNode = ResponseNode;
    u.ResponseDirection = ResponseDirection;
    u.ReferenceNode = ReferenceNode;
    u.ReferenceDirection = ReferenceDirection;
    return u;
}

void CheckFrfOptions(const TFrfOptions& o, const TFrfSettings& base) {
    if (o.ForceChannel != chLeft && o.ForceChannel != chRight)
        throw std::runtime_error("The force is on the left or the right channel");
    for (int node : {o.ResponseNode, o.ReferenceNode})
        if (node < 1)
            throw std::runtime_error("A node number is 1 or more, not " + std::to_string(node));
    for (int d : {o.ResponseDirection, o.ReferenceDirection})
        if (d == 0 || d < -3 || d > 3)
            throw std::runtime_error("A direction is +X, -X, +Y, -Y, +Z or -Z");
    // Runs last, so a bad channel, node or direction is reported before any fault in the combined
    // settings.
    CheckFrfSettings(o.Over(base));
}
