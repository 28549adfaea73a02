#pragma once
// What the shapes of a modal test's fit are drawn on: its plan as a
// geometry, its measured points filled. (The FRFs come from
// TModalTest::FrfSet.)

#include "measure/ModalTest.h"
#include "modal/ShapeGeometry.h"

#include <optional>
#include <string>
#include <vector>

// The plan's points and lines; the points not in measuredNodes are drawn
// hollow.
TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes);

// The nodes of the test that have an FRF.
std::vector<int> MeasuredNodes(const TModalTest& test);

// The geometry FRF files carry: the nodes (dataset 15 or 2411) and lines
// (82) of the first universal file among paths that holds nodes, as a plan
// (every point +Z), or none. Raises, naming the file, on a geometry that is
// there but malformed.
std::optional<TTestPlan> PlanOfFiles(const std::vector<std::string>& paths);

// The nodes of a fit's shapes.
std::vector<int> FittedNodes(const std::vector<TShapePoint>& points);
