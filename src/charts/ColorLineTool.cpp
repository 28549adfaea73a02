/*
 * Draws a QCustomPlot line item at a value on the tool's axis and lets the left mouse button drag
 * it. Place positions the item from the current axis and is called from SetParentChart, the
 * setters and each before-draw event. Hit tests a pixel against the line. ChartMouseEvent runs a
 * drag as down, move and up, keeping FDragging between the calls and invoking the begin, drag and
 * end callbacks in that order.
 */
#include "charts/ColorLineTool.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {
// How close to the line (pixels) a press grabs it.
constexpr int GrabPixels = 3;
} // namespace

TColorLineTool::~TColorLineTool() {
    SetParentChart(nullptr);
}

void TColorLineTool::SetParentChart(TChart* chart) {
    if (chart == FChart) return;
    if (FChart && FItem) FChart->removeItem(FItem);
    FItem = nullptr;
    TAxisTool::SetParentChart(chart);
    if (FChart) {
        FItem = new QCPItemLine(FChart);
        FItem->setClipToAxisRect(true);
        FItem->setLayer(QStringLiteral("main"));
        // The pen is set here and in SetPen, straight on the item, so Place never needs to touch
        // it.
        FItem->setPen(FPen);
        Place();
    }
}

void TColorLineTool::SetActive(bool v) {
    // An inactive tool gets no drawing events; hide it here.
    TAxisTool::SetActive(v);
    Place();
}

void TColorLineTool::SetValue(double v) {
    if (v == FValue) return;
    FValue = v;
    Place();
    RepaintChart();
}

void TColorLineTool::SetPen(const QPen& p) {
    FPen = p;
    if (FItem) FItem->setPen(p);
    RepaintChart();
}

void TColorLineTool::Place() {
    TChartAxis* axis = Axis();
    if (!FItem || !axis || !axis->PlotAxis()) return;
    FItem->setVisible(FActive);
    QCPAxisRect* rect = axis->PlotAxis()->axisRect();
    // Both ends are in plot coordinates along the axis and run 0 to 1 of the axis rect across it,
    // so the line always crosses the whole plot at FValue.
    for (QCPItemPosition* p : {FItem->start, FItem->end}) {
        p->setAxisRect(rect);
        if (axis->Horizontal()) {
            p->setTypeX(QCPItemPosition::ptPlotCoords);
            p->setTypeY(QCPItemPosition::ptAxisRectRatio);
            p->setAxes(axis->PlotAxis(), nullptr);
        } else {
            p->setTypeX(QCPItemPosition::ptAxisRectRatio);
            p->setTypeY(QCPItemPosition::ptPlotCoords);
            p->setAxes(nullptr, axis->PlotAxis());
        }
    }
    if (axis->Horizontal()) {
        FItem->start->setCoords(FValue, 0.0);
        FItem->end->setCoords(FValue, 1.0);
    } else {
        FItem->start->setCoords(0.0, FValue);
        FItem->end->setCoords(1.0, FValue);
    }
}

void TColorLineTool::ChartEvent(TChartToolEvent event) {
    if (event == cteBeforeDraw) Place();
}

bool TColorLineTool::Hit(int x, int y) const {
    TChartAxis* axis = Axis();
    if (!axis || !axis->PlotAxis()) return false;
    // A line standing on the edge of the plot (a marker at the end of the
    // data) must still be grabbable from just outside it.
    QRect r = axis->PlotAxis()->axisRect()->rect();
    // The rect is widened only along the axis, by GrabPixels on each side; across the axis a press
    // must still land inside the plot.
    r = axis->Horizontal() ? r.adjusted(-GrabPixels, 0, GrabPixels, 0) : r.adjusted(0, -GrabPixels, 0, GrabPixels);
    if (!r.contains(x, y)) return false;
    // CalcPosValue turns FValue into a pixel; with the line at pixel 200, presses from 197 through
    // 203 grab it.
    const double pos = axis->CalcPosValue(FValue);
    return std::fabs((axis->Horizontal() ? x : y) - pos) <= GrabPixels;
}

bool TColorLineTool::ChartMouseEvent(TChartMouseEvent kind, TMouseButton button, TShiftState, int x,
                                     int y) {
    TChartAxis* axis = Axis();
    if (!axis) return false;
    switch (kind) {
    case cmeDown:
        // Presses that are not a left click on the line, or any press while dragging is off,
        // return false and are left alone.
        if (!FAllowDrag || button != mbLeft || !Hit(x, y)) return false;
        FDragging = true;
        if (OnBeginDragLine) OnBeginDragLine(this);
        return true;
    case cmeMove: {
        // Without a drag, a move only sets the cursor: a resize cursor over a draggable line, the
        // arrow elsewhere.
        if (!FDragging) {
            if (FChart)
                FChart->setCursor(Hit(x, y) && FAllowDrag ? Qt::SizeHorCursor : Qt::ArrowCursor);
            return false;
        }
        // CalcPosPoint maps the pointer pixel back to an axis value, the inverse of the mapping
        // used by Hit.
        double v = axis->CalcPosPoint(axis->Horizontal() ? x : y);
        // On an axis of 0..100, dragging past its right end gives 100 unless NoLimitDrag is set.
        if (!FNoLimitDrag) v = std::clamp(v, axis->Minimum(), axis->Maximum());
        // FValue is written directly instead of through SetValue, so a drag step causes no repaint
        // unless DragRepaint is on; Place still moves the item.
        FValue = v;
        Place();
        if (OnDragLine) OnDragLine(this);
        if (FDragRepaint && FChart) FChart->Draw();
        return true;
    }
    case cmeUp:
        if (!FDragging) return false;
        // Dragging is cleared before OnEndDragLine runs, so the handler already sees Dragging() as
        // false; the final RepaintChart shows the last position when DragRepaint was off.
        FDragging = false;
        if (OnEndDragLine) OnEndDragLine(this);
        RepaintChart();
        return true;
    }
    return false;
}
