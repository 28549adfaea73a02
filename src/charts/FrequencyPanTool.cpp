/*
 * Turns a right-button drag into a new frequency range for OnPan. The press records the pointer x
 * and the range shown. Each move with the right button held, and the release, pans that starting
 * range by the whole distance from the press, so steps do not add up errors. OnPan is called only
 * when the range changed.
 */
#include "charts/FrequencyPanTool.h"

#include "charts/Chart.h"

#include <cmath>

void TFrequencyPanTool::PanRange(double& lo, double& hi, int dx, int size, bool logarithmic) {
    if (size <= 0 || dx == 0) return;
    if (logarithmic && lo > 0 && hi > lo) {
        // 10..1000 Hz over 400 pixels moved 100 right gives f = 100^-0.25, about 0.316, so
        // 3.16..316 Hz. The log path needs lo above zero and hi above lo; otherwise the shift is
        // linear, and 0..1000 over 500 pixels moved 50 gives -100..900.
        const double perPixel = std::log(hi / lo) / size;
        const double f = std::exp(-dx * perPixel);
        lo *= f;
        hi *= f;
        return;
    }
    const double shift = -dx * (hi - lo) / size;
    lo += shift;
    hi += shift;
}

bool TFrequencyPanTool::ChartMouseEvent(TChartMouseEvent event, TMouseButton button,
                                        TShiftState shift, int x, int) {
    if (!FChart) return false;
    TChartAxis& axis = FChart->BottomAxis();
    switch (event) {
    case cmeDown:
        if (button != mbRight) return false;
        FDragging = true;
        FStartX = x;
        // The range drawn, which an automatic axis has only after a draw.
        if (axis.PlotAxis()) {
            FStartLo = axis.PlotAxis()->range().lower;
            FStartHi = axis.PlotAxis()->range().upper;
        } else {
            FStartLo = axis.Minimum();
            FStartHi = axis.Maximum();
        }
        return true;
    case cmeMove:
        // A move carries no button, so the held right button is read from the shift state.
        if (!FDragging || !(shift & ssRight)) return false;
        break;
    case cmeUp:
        if (!FDragging || button != mbRight) return false;
        FDragging = false;
        break;
    }
    double lo = FStartLo, hi = FStartHi;
    // The pan always starts from the range recorded at the press, not from the range of the last
    // step.
    PanRange(lo, hi, x - FStartX, axis.IAxisSize(), axis.Logarithmic());
    if (OnPan && (lo != FStartLo || hi != FStartHi)) OnPan(lo, hi);
    return true;
}
