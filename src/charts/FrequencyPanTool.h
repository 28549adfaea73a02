#pragma once
// TFrequencyPanTool: drags the horizontal (frequency) range of its chart
// with the right mouse button held, linearly or, on a logarithmic axis, by
// equal ratios, so the same features stay under the pointer. The new range
// goes to OnPan; whoever owns the chart applies it (to several charts that
// share the axis, for instance).

#include "charts/ChartTool.h"

#include <functional>

class TFrequencyPanTool : public TChartTool {
public:
    bool ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x,
                         int y) override;
    // The range lo..hi the axis should show after moving the pointer dx
    // pixels right over an axis of size pixels that showed lo..hi.
    static void PanRange(double& lo, double& hi, int dx, int size, bool logarithmic);

    std::function<void(double lo, double hi)> OnPan;

private:
    bool FDragging = false;
    int FStartX = 0;
    double FStartLo = 0, FStartHi = 0;
};
