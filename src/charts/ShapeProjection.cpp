/*
 * Maps world points to screen coordinates for a given azimuth and elevation, and picks a view
 * preset from a geometry's extent and the directions its components were measured in. PresetView
 * turns a preset into angles and Project applies the rotation to one point. SuitedPreset finds
 * which axes the points span and which axis most directions name, then picks the axis view that
 * looks across both.
 */
#include "charts/ShapeProjection.h"

#include <algorithm>
#include <array>
#include <cmath>

TViewAngles PresetView(TViewPreset preset) {
    switch (preset) {
    case vpX:
        return {0, 0};
    case vpY:
        return {-90, 0};
    case vpZ:
        return {-90, 90};
    case vpIsometric:
        break;
    }
    // The isometric preset falls through to default-constructed TViewAngles, whose member defaults
    // are the isometric angles.
    return {};
}

TProjected Project(double x, double y, double z, const TViewAngles& view) {
    const double a = view.Azimuth * M_PI / 180, e = view.Elevation * M_PI / 180;
    const double sa = std::sin(a), ca = std::cos(a), se = std::sin(e), ce = std::cos(e);
    return {-sa * x + ca * y, -se * ca * x - se * sa * y + ce * z,
            ce * ca * x + ce * sa * y + se * z};
}

TViewPreset SuitedPreset(const TShapeGeometry& geometry, const std::vector<int>& directions) {
    const auto& points = geometry.Points();
    if (points.size() < 2) return vpIsometric;
    std::array<double, 3> lo{points[0].X, points[0].Y, points[0].Z}, hi = lo;
    for (const TGeometryPoint& p : points) {
        const std::array<double, 3> v{p.X, p.Y, p.Z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    const double size = geometry.Size();
    std::array<bool, 3> spans{};
    int spanned = 0;
    for (int a = 0; a < 3; ++a) {
        // An axis counts as spanned only when its extent exceeds 1e-9 of the geometry's Size(), so
        // rounding noise in a flat structure does not count as a span.
        spans[a] = hi[a] - lo[a] > 1e-9 * size;
        spanned += spans[a];
    }
    // The direction most components were measured in.
    std::array<int, 3> count{};
    for (int d : directions)
        if (std::abs(d) >= 1 && std::abs(d) <= 3) ++count[std::abs(d) - 1];
    // Directions outside +-1..3 are skipped, and ties go to the lowest axis because max_element
    // returns the first maximum.
    const int moving = int(std::max_element(count.begin(), count.end()) - count.begin());
    if (count[moving] == 0) return vpIsometric;
    const TViewPreset along[3] = {vpX, vpY, vpZ};
    if (spanned == 1) {
        // Across the line and across the motion: the third axis.
        const int line = spans[0] ? 0 : spans[1] ? 1 : 2;
        if (line == moving) return vpIsometric;
        // The three axis indexes sum to 3, so this is the remaining axis: points along X (0)
        // moving in Y (1) give 3 - 0 - 1 = 2, the view from above, where X and Y both lie on the
        // screen.
        return along[3 - line - moving];
    }
    if (spanned == 2) {
        // normal is the one axis with no span, and the preset looks along it; motion along that
        // normal leaves the plane, so isometric is chosen instead.
        const int normal = !spans[0] ? 0 : !spans[1] ? 1 : 2;
        return normal == moving ? vpIsometric : along[normal];
    }
    return vpIsometric;
}
