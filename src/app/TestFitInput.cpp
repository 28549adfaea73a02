#include "app/TestFitInput.h"

#include <algorithm>
#include <stdexcept>

std::vector<int> MeasuredNodes(const TModalTest& test) {
    std::vector<int> nodes;
    for (const TTestPoint& p : test.Plan().Points())
        if (test.Measured(p.Node)) nodes.push_back(p.Node);
    return nodes;
}

TFrfSet FrfSetOfTest(const TModalTest& test) {
    std::vector<std::string> paths;
    for (int node : MeasuredNodes(test))
        paths.push_back(test.PathOf(test.Measured(node)->Frf));
    if (paths.empty())
        throw std::runtime_error("The test in " + test.Folder() +
                                 " has no measured point: there is nothing to fit");
    return TFrfSet::Load(paths);
}

TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes) {
    TShapeGeometry g;
    for (const TTestPoint& p : plan.Points()) {
        const bool measured =
            std::find(measuredNodes.begin(), measuredNodes.end(), p.Node) != measuredNodes.end();
        g.AddPoint({p.Node, p.X, p.Y, p.Z, measured, p.Label});
    }
    for (const TTestLine& l : plan.Lines())
        g.AddLine(l.From, l.To);
    return g;
}
