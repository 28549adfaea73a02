#pragma once
// The modes of a fit as its result files keep them: per mode its frequency,
// damping ratio and MPC (the modes CSV) and its complex shape at the points
// (the shapes CSV), so that a fit can be kept beside its measurements and
// shown or exported again without fitting anew. The files are written with
// ModesCsvText and ShapesCsvText, whose shortest round-trip digits bring
// every number back exactly.

#include "spectrum/ModeEstimate.h"

#include <complex>
#include <string>
#include <vector>

class TModalFit;

struct TShapeValue {
    int Node = 0, Direction = 0; // the point, and the direction measured there
    std::complex<double> Value;  // the scaled complex shape (ComplexShape)
    bool operator==(const TShapeValue&) const = default;
};

// A fitted mode as kept: its estimate and its shape at the points.
struct TKeptMode : TModeEstimate {
    std::vector<TShapeValue> Shape; // one value per FRF of the fit
    bool operator==(const TKeptMode&) const = default;
};

std::vector<TKeptMode> KeptModes(const TModalFit& fit);

// The modes from the texts of a modes CSV and a shapes CSV; modesName and
// shapesName stand for the files in messages. Raises "<name> line N: ..." on
// a row that is not one these files hold, or a shape of a mode the modes
// file does not list.
std::vector<TKeptMode> ParseKeptModes(const std::string& modesCsv, const std::string& modesName,
                                      const std::string& shapesCsv, const std::string& shapesName);
