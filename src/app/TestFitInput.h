#pragma once
// What a fit of a modal test works on, gathered from the test folder: the
// FRFs of its measured points as one set, and its plan as the geometry the
// shapes are drawn on.

#include "measure/ModalTest.h"
#include "modal/FrfSet.h"
#include "modal/ShapeGeometry.h"

#include <vector>

// The FRF of every measured point, in plan order. Raises when no point is
// measured yet, or when a point's file cannot be read.
TFrfSet FrfSetOfTest(const TModalTest& test);

// The plan's points and lines; the points not in measuredNodes are drawn
// hollow.
TShapeGeometry GeometryOfPlan(const TTestPlan& plan, const std::vector<int>& measuredNodes);

// The nodes of the test that have an FRF.
std::vector<int> MeasuredNodes(const TModalTest& test);
