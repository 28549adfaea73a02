#pragma once
// What the shapes of a fit are drawn on. A test's fit: its plan
// (TModalTest::Geometry). A fit of FRF files: the geometry a universal file
// among them carries, else their points along a line (GeometryOfFiles).

#include "measure/TestPlan.h"
#include "modal/ShapeGeometry.h"

#include <optional>
#include <string>
#include <vector>

// The plan's points and lines; the points not in measuredNodes are drawn
// hollow.
TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes);

// The geometry FRF files carry: the nodes (dataset 15 or 2411) and lines
// (82) of the first universal file among paths that holds nodes, as a plan
// (every point +Z), or none. Raises, naming the file, on a geometry that is
// there but malformed.
std::optional<TTestPlan> PlanOfFiles(const std::vector<std::string>& paths);

// The nodes of a fit's shapes.
std::vector<int> FittedNodes(const std::vector<TShapePoint>& points);

// What a fit of FRF files is drawn on: the plan of its files (PlanOfFiles),
// its fitted nodes filled; without one, the fitted points along a line.
TShapeGeometry GeometryOfFiles(const std::optional<TTestPlan>& plan,
                               const std::vector<TShapePoint>& fitted);
