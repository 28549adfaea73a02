#pragma once
// TBandPickTool: the left mouse button on a chart whose points are picked
// and whose frequency band is set by dragging. A press and release in one
// place (within a few pixels) is a click, handed to OnClick in pixels; a
// drag across the plot is a band, shown while it grows (OnDragging) and
// handed to OnBand in the horizontal axis' values when the button is let go.
// A double click is left to the chart.

#include "charts/ChartTool.h"

#include <functional>

class TBandPickTool : public TChartTool {
public:
    // A drag shorter than this is a click.
    static constexpr int ClickPixels = 4;

    bool ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift, int x,
                         int y) override;
    bool Dragging() const { return FDragging; }

    std::function<void(int x, int y)> OnClick;
    std::function<void(double lo, double hi)> OnDragging;
    std::function<void(double lo, double hi)> OnBand;

private:
    bool FPressed = false, FDragging = false;
    int FStartX = 0, FStartY = 0;
};
