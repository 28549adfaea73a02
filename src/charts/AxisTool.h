#pragma once
// TAxisTool: a tool bound to one axis of its chart, stored by axis index.

#include "charts/Chart.h"
#include "charts/ChartTool.h"

class TAxisTool : public TChartTool {
public:
    // The axis index (-1 = none); the axis itself exists once a chart is set.
    int AxisID() const { return FAxisID; }
    void SetAxisID(int index) { FAxisID = index >= 0 && index < 6 ? index : -1; }
    TChartAxis* Axis() const { return FChart && FAxisID >= 0 ? &FChart->Axis(FAxisID) : nullptr; }
    void SetAxis(TChartAxis* a) { FAxisID = a ? a->Index() : -1; }

protected:
    int FAxisID = -1;
};
