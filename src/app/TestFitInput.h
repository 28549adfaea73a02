#pragma once
// What the shapes of a modal test's fit are drawn on: its plan as a
// geometry, its measured points filled. (The FRFs come from
// TModalTest::FrfSet.)

#include "measure/ModalTest.h"
#include "modal/ShapeGeometry.h"

#include <vector>

// The plan's points and lines; the points not in measuredNodes are drawn
// hollow.
TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes);

// The nodes of the test that have an FRF.
std::vector<int> MeasuredNodes(const TModalTest& test);
