#pragma once
// TShapeGeometry: the points and lines a mode shape is drawn on, and the
// displacement of every point in a shape.
//
// A test's plan gives the points their places; FRF files alone carry only
// node numbers, and then the points are laid along a line in node order
// (Placed() false) so that a shape can still be seen, as a bar chart would
// show it. A fit's shape has one component per FRF, at a node in a measured
// direction (+X ... -Z); a node measured in several directions moves in
// each. A point no FRF measured stays where it is.

#include "modal/ModalFit.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The directions +X, +Y, +Z measured at a point, as unit vectors in global
// coordinates: a point's own (local) displacement system.
using TPointAxes = std::array<std::array<double, 3>, 3>;

struct TGeometryPoint {
    int Node = 0;
    double X = 0, Y = 0, Z = 0; // metres
    bool Measured = true;
    std::string Label;
    // The point's measured directions when they are not the global ones.
    std::optional<TPointAxes> Axes{};
};

class TShapeGeometry {
public:
    using TVector = std::array<double, 3>;

    // Raises on a node already in the geometry or a coordinate that is not
    // finite; a line needs both of its nodes.
    void AddPoint(const TGeometryPoint& point);
    void AddLine(int fromNode, int toNode);

    const std::vector<TGeometryPoint>& Points() const { return FPoints; }
    // Pairs of indices into Points().
    const std::vector<std::pair<int, int>>& Lines() const { return FLines; }
    bool Empty() const { return FPoints.empty(); }
    // False when the places are made up (AlongLine).
    bool Placed() const { return FPlaced; }
    // Index of the point with this node, -1 when none.
    int IndexOf(int node) const;
    // The largest extent of the points along any axis (0 for one point).
    double Size() const;

    // The fit's points in increasing node order along X, 1 m in all, each
    // joined to the next.
    static TShapeGeometry AlongLine(const std::vector<TShapePoint>& points);

    // Per point, its displacement in a real shape with one component per
    // entry of points (the fit's Points()), in global coordinates: a
    // component along a point's local axis moves it along that axis.
    std::vector<TVector> Deflections(const std::vector<TShapePoint>& points,
                                     const std::vector<double>& shape) const;
    // Marks the nodes in points as measured; the others keep their flag.
    void MarkMeasured(const std::vector<TShapePoint>& points);

private:
    std::vector<TGeometryPoint> FPoints;
    std::vector<std::pair<int, int>> FLines;
    bool FPlaced = true;
};
