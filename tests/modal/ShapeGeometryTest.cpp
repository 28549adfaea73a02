// Where a shape's components go on the geometry: each FRF's component moves
// its node along its measured direction (a minus direction the other way),
// nodes no FRF measured stay put, and FRFs without a geometry stand along a
// line in node order.
#include "modal/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ShapeGeometryTest, ComponentsMoveTheirNodesAlongTheirDirections) {
    TShapeGeometry g;
    g.AddPoint({10, 0, 0, 0, true, "a"});
    g.AddPoint({20, 1, 0, 0, true, "b"});
    g.AddPoint({30, 2, 0, 0, false, "unmeasured"});
    g.AddPoint({40, 3, 0, 0, false, "measured after all"});
    g.AddLine(10, 20);
    g.AddLine(20, 30);
    EXPECT_DOUBLE_EQ(g.Size(), 3);
    // Node 20 measured in -Y and +Z, node 10 in +X, node 40 in -X; node 99
    // is not drawn.
    const std::vector<TShapePoint> points = {{20, -2}, {10, 1}, {20, 3}, {99, 3}, {40, -1}};
    const auto d = g.Deflections(points, {0.5, -1, 2, 7, 0.25});
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], (TShapeGeometry::TVector{-1, 0, 0}));
    EXPECT_EQ(d[1], (TShapeGeometry::TVector{0, -0.5, 2}));
    EXPECT_EQ(d[2], (TShapeGeometry::TVector{0, 0, 0}));
    EXPECT_EQ(d[3], (TShapeGeometry::TVector{-0.25, 0, 0}));
    g.MarkMeasured(points);
    EXPECT_TRUE(g.Points()[0].Measured);
    EXPECT_FALSE(g.Points()[2].Measured);
    EXPECT_TRUE(g.Points()[3].Measured) << "it has an FRF";

    EXPECT_THROW(g.AddPoint({20, 5, 5, 5, true, ""}), std::runtime_error);
    EXPECT_THROW(g.AddLine(10, 50), std::runtime_error);
}

// A point measured in a system of its own (a sensor mounted on a slope, a
// radial direction on a wheel): its three directions together make one
// deflection, turned into global terms.
TEST(ShapeGeometryTest, APointsOwnDirectionsAreTurnedIntoGlobalOnes) {
    TShapeGeometry g;
    const double c = std::sqrt(0.5);
    // Its x along global (X + Y)/sqrt 2, y along (-X + Y)/sqrt 2, z along Z.
    g.AddPoint({1, 0, 0, 0, true, "", TPointAxes{{{c, c, 0}, {-c, c, 0}, {0, 0, 1}}}});
    g.AddPoint({2, 1, 0, 0, true, ""});
    const std::vector<TShapePoint> points = {{1, 1}, {1, -2}, {1, 3}, {2, 1}};
    const auto d = g.Deflections(points, {1, 1, 0.5, 2});
    ASSERT_EQ(d.size(), 2u);
    // +x 1 and -y 1: 1 along (X + Y)/sqrt 2 and 1 along (X - Y)/sqrt 2.
    EXPECT_NEAR(d[0][0], 2 * c, 1e-12);
    EXPECT_NEAR(d[0][1], 0, 1e-12);
    EXPECT_NEAR(d[0][2], 0.5, 1e-12);
    EXPECT_EQ(d[1], (TShapeGeometry::TVector{2, 0, 0}));
}

TEST(ShapeGeometryTest, WithoutAGeometryTheNodesStandAlongALineInOrder) {
    const TShapeGeometry g = TShapeGeometry::AlongLine({{7, 3}, {2, 3}, {5, 3}, {2, 1}});
    EXPECT_FALSE(g.Placed());
    ASSERT_EQ(g.Points().size(), 3u);
    const int nodes[] = {2, 5, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.Points()[i].Node, nodes[i]);
        EXPECT_DOUBLE_EQ(g.Points()[i].X, 0.5 * i);
    }
    EXPECT_EQ(g.Lines(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
}

} // namespace
