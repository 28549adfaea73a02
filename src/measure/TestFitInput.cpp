/*
 * Picks the geometry that fitted mode shapes are drawn on. A test plan's points are marked by
 * whether they were fitted, and its lines are copied. A set of FRF files uses the first universal
 * file among them that holds nodes, and otherwise falls back to a line of the fitted points.
 */
#include "measure/TestFitInput.h"

#include "files/UffGeometry.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes) {
    TShapeGeometry g;
    for (const TTestPoint& p : plan.Points()) {
        const bool measured =
            std::find(measuredNodes.begin(), measuredNodes.end(), p.Node) != measuredNodes.end();
        g.AddPoint({p.Node, p.X, p.Y, p.Z, measured, p.Label, p.Axes});
    }
    for (const TTestLine& l : plan.Lines())
        g.AddLine(l.From, l.To);
    return g;
}

std::optional<TTestPlan> PlanOfFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Only universal files are considered, and other paths are skipped without being opened.
        if (!TTestPlan::IsUffPath(path)) continue;
        std::ifstream in(path, std::ios::binary);
        TUffGeometry g;
        try {
            // The geometry is read here only to see whether the file holds nodes. The plan itself
            // is then read again through TTestPlan::ReadUff.
            g = ReadUffGeometry(in);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(path + ": " + e.what());
        }
        if (!g.Nodes.empty()) return TTestPlan::ReadUff(path, 3);
    }
    return std::nullopt;
}

std::vector<int> FittedNodes(const std::vector<TShapePoint>& points) {
    std::vector<int> nodes;
    for (const TShapePoint& p : points)
        nodes.push_back(p.Node);
    return nodes;
}

TShapeGeometry GeometryOfFiles(const std::optional<TTestPlan>& plan,
                               const std::vector<TShapePoint>& fitted) {
    // With a plan, the fitted nodes are drawn filled and the rest hollow. Without one, the fitted
    // points themselves make the geometry.
    return plan ? GeometryOfPlan(*plan, FittedNodes(fitted)) : TShapeGeometry::AlongLine(fitted);
}
