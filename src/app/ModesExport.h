#pragma once
// The modes of the modal view as the window exports them: one universal file
// another program can draw the shapes from, and the shapes as CSV.
//
// The universal file holds 151 (header), 164 (SI units) only when the FRFs
// are calibrated, 15 and 82 (the points and lines the view draws the shapes
// on: the test's plan, or the points along a line when the FRFs had none),
// then one 55 per mode. Values of an FRF that is not calibrated are in
// fractions of full scale: no system of units holds them, so no 164 claims
// one, and every 55 says what its scaling is relative to.

#include "modal/ModalFit.h"
#include "modal/ShapeGeometry.h"

#include <string>

struct TModesExport {
    std::string Uff;
    std::string ShapesCsv;
};

// frfUnit: the FRFs' unit as the FRF exports give it ("(m/s^2)/N", "FS/FS"
// when not calibrated), empty when not known (files that do not say).
// source: what was fitted, in words. Raises when the fit has no mode.
TModesExport ModesExportText(const TModalFit& fit, const TShapeGeometry& geometry,
                             const std::string& frfUnit, const std::string& source);

// How the shapes are scaled, in the FRFs' units: "Scaled to unit modal mass,
// FRF in (m/s^2)/N", "... in FS/FS, not calibrated: no physical units".
std::string ModesScaling(bool unitModalMass, const std::string& frfUnit);
