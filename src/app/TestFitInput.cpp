/*
 * Builds what a test fit's shapes are drawn on: the planned nodes that have an FRF, and the plan
 * as a geometry marking those nodes measured.
 */
#include "app/TestFitInput.h"

#include <algorithm>
#include <stdexcept>

// Follows plan order, so a measured node absent from the plan is left out.
std::vector<int> MeasuredNodes(const TModalTest& test) {
    std::vector<int> nodes;
    for (const TTestPoint& p : test.Plan().Points())
        if (test.Measured(p.Node)) nodes.push_back(p.Node);
    return nodes;
}

TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes) {
    TShapeGeometry g;
    for (const TTestPoint& p : plan.Points()) {
        // A linear search per point; a node missing from measuredNodes is drawn hollow.
        const bool measured =
            std::find(measuredNodes.begin(), measuredNodes.end(), p.Node) != measuredNodes.end();
        g.AddPoint({p.Node, p.X, p.Y, p.Z, measured, p.Label});
    }
    for (const TTestLine& l : plan.Lines())
        g.AddLine(l.From, l.To);
    return g;
}
