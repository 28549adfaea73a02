// The shape view's projection against hand computation, and the preset it
// chooses for a structure's layout and motion.
#include "charts/ShapeProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ShapeProjectionTest, IsometricPresetPutsTheAxes120DegreesApart) {
    // From (1, 1, 1): X runs down to the left, Y down to the right, Z up,
    // each unit at sqrt(2/3) of its length.
    const TViewAngles iso = PresetView(vpIsometric);
    const double h = std::sqrt(0.5), v = 1 / std::sqrt(6.0), up = std::sqrt(2.0 / 3);
    const struct {
        double X, Y, Z, U, V;
    } cases[] = {
        {1, 0, 0, -h, -v},
        {0, 1, 0, h, -v},
        {0, 0, 2, 0, 2 * up},
    };
    for (const auto& c : cases) {
        const TProjected p = Project(c.X, c.Y, c.Z, iso);
        EXPECT_NEAR(p.U, c.U, 1e-6) << c.X << "," << c.Y << "," << c.Z;
        EXPECT_NEAR(p.V, c.V, 1e-6) << c.X << "," << c.Y << "," << c.Z;
    }
    // The corner nearest the eye is the one towards (1, 1, 1).
    EXPECT_GT(Project(1, 1, 1, iso).Depth, Project(-1, -1, -1, iso).Depth);

    // Along the axes, (1, 2, 3) shows two of its coordinates.
    const struct {
        TViewPreset Preset;
        double U, V;
    } along[] = {{vpX, 2, 3}, {vpY, 1, 3}, {vpZ, 1, 2}};
    for (const auto& a : along) {
        const TProjected p = Project(1, 2, 3, PresetView(a.Preset));
        EXPECT_NEAR(p.U, a.U, 1e-12) << a.Preset;
        EXPECT_NEAR(p.V, a.V, 1e-12) << a.Preset;
    }
}

TEST(ShapeProjectionTest, SuitedPresetLooksAcrossTheLayoutAndTheMotion) {
    auto layout = [](std::initializer_list<std::array<double, 3>> places) {
        TShapeGeometry g;
        int node = 0;
        for (const auto& p : places)
            g.AddPoint({++node, p[0], p[1], p[2], true, {}});
        return g;
    };
    const TShapeGeometry beam = layout({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}});
    const TShapeGeometry plate = layout({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const TShapeGeometry box = layout({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const struct {
        const TShapeGeometry* Geometry;
        std::vector<int> Directions;
        TViewPreset Expected;
    } cases[] = {
        {&beam, {3, 3, -3}, vpY}, // bending in Z: seen from the side
        {&beam, {2, 2}, vpZ},     // bending in Y: seen from above
        {&beam, {1, 1}, vpIsometric}, {&plate, {3, 3, 3}, vpIsometric}, // out of its plane
        {&plate, {1, 2, 1}, vpZ},                                       // in its plane
        {&box, {3}, vpIsometric},     {&beam, {}, vpIsometric},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuitedPreset(*c.Geometry, c.Directions), c.Expected) << "case " << (&c - cases);
}

} // namespace
