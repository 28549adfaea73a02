/*
 * Holds the points and lines a shape is drawn on and turns a fit's real shape into one
 * displacement vector per point. Points are appended with checks, and lines store indices into
 * them, found by a linear search on node number. AlongLine builds an unplaced geometry from the
 * fit's nodes alone.
 */
#include "modal/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

void TShapeGeometry::AddPoint(const TGeometryPoint& point) {
    if (IndexOf(point.Node) >= 0)
        throw std::runtime_error("Node " + std::to_string(point.Node) +
                                 " is in the geometry twice");
    if (!std::isfinite(point.X) || !std::isfinite(point.Y) || !std::isfinite(point.Z))
        throw std::runtime_error("Node " + std::to_string(point.Node) +
                                 " has a coordinate that is not a number");
    FPoints.push_back(point);
}

void TShapeGeometry::AddLine(int fromNode, int toNode) {
    const int a = IndexOf(fromNode), b = IndexOf(toNode);
    // The message names fromNode when both nodes are missing.
    if (a < 0 || b < 0)
        throw std::runtime_error("A line joins node " + std::to_string(a < 0 ? fromNode : toNode) +
                                 ", which is not in the geometry");
    FLines.emplace_back(a, b);
}

int TShapeGeometry::IndexOf(int node) const {
    for (std::size_t i = 0; i < FPoints.size(); ++i)
        if (FPoints[i].Node == node) return static_cast<int>(i);
    return -1;
}

double TShapeGeometry::Size() const {
    if (FPoints.empty()) return 0;
    // Bounding box of all points; points at x 0 and 2, y 0 to 0.5 give 2.
    TVector lo{FPoints[0].X, FPoints[0].Y, FPoints[0].Z}, hi = lo;
    for (const TGeometryPoint& p : FPoints) {
        const TVector v{p.X, p.Y, p.Z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

TShapeGeometry TShapeGeometry::AlongLine(const std::vector<TShapePoint>& points) {
    std::vector<int> nodes;
    for (const TShapePoint& p : points)
        nodes.push_back(p.Node);
    std::sort(nodes.begin(), nodes.end());
    // A node measured in several directions becomes one point.
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    TShapeGeometry g;
    g.FPlaced = false;
    // Four nodes give step 1/3, so x = 0, 1/3, 2/3, 1; one node sits at 0.
    const double step = nodes.size() > 1 ? 1.0 / double(nodes.size() - 1) : 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // AddPoint cannot raise here: nodes are unique and coordinates finite.
        g.AddPoint({nodes[i], step * double(i), 0, 0, true, {}});
        if (i > 0) g.FLines.emplace_back(static_cast<int>(i) - 1, static_cast<int>(i));
    }
    return g;
}

std::vector<TShapeGeometry::TVector>
TShapeGeometry::Deflections(const std::vector<TShapePoint>& points,
                            const std::vector<double>& shape) const {
    std::vector<TVector> d(FPoints.size(), TVector{0, 0, 0});
    // Entries beyond the shorter of the two lists are ignored.
    const std::size_t n = std::min(points.size(), shape.size());
    for (std::size_t o = 0; o < n; ++o) {
        const int i = IndexOf(points[o].Node);
        const int axis = std::abs(points[o].Direction);
        if (i < 0 || axis < 1 || axis > 3) continue;
        // A later entry for the same node and axis overwrites an earlier one.
        d[i][axis - 1] = points[o].Direction < 0 ? -shape[o] : shape[o];
    }
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        if (!FPoints[i].Axes) continue;
        const TPointAxes& axes = *FPoints[i].Axes;
        TVector global{0, 0, 0};
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 3; ++k)
                global[k] += d[i][a] * axes[a][k];
        d[i] = global;
    }
    return d;
}

void TShapeGeometry::MarkMeasured(const std::vector<TShapePoint>& points) {
    for (TGeometryPoint& p : FPoints)
        p.Measured =
            p.Measured || std::any_of(points.begin(), points.end(),
                                      [&](const TShapePoint& s) { return s.Node == p.Node; });
}
