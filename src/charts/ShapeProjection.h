#pragma once
// The orthographic projection of the shape view, as plain functions.
//
// The world's Z is up. The eye looks at the origin from the direction
// given by an azimuth (about Z, from +X towards +Y) and an elevation (above
// the XY plane), in degrees. On the screen U runs right and V up:
//   right   r = (-sin a, cos a, 0)
//   up      u = (-sin e cos a, -sin e sin a, cos e)
//   towards c = (cos e cos a, cos e sin a, sin e)   (the eye)
// A point p lands at U = p.r, V = p.u, with Depth = p.c (larger is nearer).
// The presets look along an axis: X from +X (Y right, Z up), Y from -Y
// (X right, Z up), Z from above (X right, Y up), and the isometric view
// from (1, 1, 1), where the three axes stand 120 degrees apart.

#include "modal/ShapeGeometry.h"

#include <vector>

struct TViewAngles {
    double Azimuth = 45;          // degrees
    double Elevation = 35.264390; // degrees, asin(1 / sqrt 3)
};

enum TViewPreset { vpX, vpY, vpZ, vpIsometric };

struct TProjected {
    double U = 0, V = 0, Depth = 0;
};

TViewAngles PresetView(TViewPreset preset);
TProjected Project(double x, double y, double z, const TViewAngles& view);

// The preset that shows a geometry's motion best: for points along a line
// or in a plane, the view across the line or the plane in which the
// measured directions lie; else (and for motion out of a plane) isometric.
// directions: the measured directions (+-1..3) of the shape's components.
TViewPreset SuitedPreset(const TShapeGeometry& geometry, const std::vector<int>& directions);
