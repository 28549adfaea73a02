/*
 * Turns left-button events into a click or a band. A press records the start point. A move becomes
 * a drag once the pointer has moved ClickPixels horizontally. The release reports either OnClick
 * with the start pixels or OnBand with bottom-axis values ordered low to high.
 */
#include "charts/BandPickTool.h"

#include "charts/Chart.h"

#include <algorithm>
#include <cstdlib>

bool TBandPickTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button, TShiftState shift,
                                    int x, int y) {
    if (!FChart) return false;
    switch (event) {
    case cmeDown:
        // Returning true claims the press, so the chart does not start its own zoom rectangle for
        // it.
        if (button != mbLeft || (shift & ssDouble)) return false;
        FPressed = true;
        FDragging = false;
        FStartX = x;
        FStartY = y;
        return true;
    case cmeMove: {
        if (!FPressed || !(shift & ssLeft)) return false;
        // Only horizontal distance counts; until it reaches ClickPixels, moves are taken and
        // nothing is reported.
        if (!FDragging && std::abs(x - FStartX) < ClickPixels) return true;
        FDragging = true;
        const TChartAxis& axis = FChart->BottomAxis();
        const double a = axis.CalcPosPoint(FStartX), b = axis.CalcPosPoint(x);
        if (OnDragging) OnDragging(std::min(a, b), std::max(a, b));
        return true;
    }
    case cmeUp: {
        if (!FPressed || button != mbLeft) return false;
        FPressed = false;
        if (!FDragging) {
            if (OnClick) OnClick(FStartX, FStartY);
            return true;
        }
        FDragging = false;
        const TChartAxis& axis = FChart->BottomAxis();
        const double a = axis.CalcPosPoint(FStartX), b = axis.CalcPosPoint(x);
        if (OnBand) OnBand(std::min(a, b), std::max(a, b));
        return true;
    }
    }
    return false;
}
