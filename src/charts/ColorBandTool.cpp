/*
 * Keeps one QCustomPlot rectangle item in step with the band's settings on the tool's axis.
 * SetParentChart removes the item from the old chart and creates a new one on the new chart. Each
 * setter stores its value and calls Place, which rewrites the item's visibility, brush, pen and
 * both corners from the current axis. ChartEvent calls Place again before every draw, so the band
 * follows axis changes made since the last setter.
 */
#include "charts/ColorBandTool.h"

#include <qcustomplot.h>

#include <algorithm>

TColorBandTool::~TColorBandTool() {
    // Detaching through SetParentChart removes the rectangle from the chart, so a destroyed tool
    // leaves no item behind.
    SetParentChart(nullptr);
}

void TColorBandTool::SetParentChart(TChart* chart) {
    if (chart == FChart) return;
    // The old item must go before the base class switches FChart, since after the switch the old
    // chart can no longer be reached from here.
    if (FChart && FItem) FChart->removeItem(FItem);
    FItem = nullptr;
    TAxisTool::SetParentChart(chart);
    if (FChart) {
        FItem = new QCPItemRect(FChart);
        FItem->setClipToAxisRect(true);
        FItem->setLayer(QStringLiteral("band"));
        Place();
    }
}

void TColorBandTool::SetActive(bool v) {
    // An inactive tool gets no drawing events; hide it here.
    TAxisTool::SetActive(v);
    Place();
}

void TColorBandTool::SetStartValue(double v) {
    if (v == FStartValue) return;
    FStartValue = v;
    Place();
    RepaintChart();
}

void TColorBandTool::SetEndValue(double v) {
    if (v == FEndValue) return;
    FEndValue = v;
    Place();
    RepaintChart();
}

void TColorBandTool::SetColor(const QColor& c) {
    FColor = c;
    Place();
    RepaintChart();
}

void TColorBandTool::SetTransparency(int percent) {
    FTransparency = std::clamp(percent, 0, 100);
    Place();
    RepaintChart();
}

void TColorBandTool::SetPen(const QPen& p) {
    FPen = p;
    Place();
    RepaintChart();
}

void TColorBandTool::Place() {
    TChartAxis* axis = Axis();
    // Without an item, an axis or its plot axis there is nothing to place; the settings stay
    // stored and are applied by the next call.
    if (!FItem || !axis || !axis->PlotAxis()) return;
    FItem->setVisible(FActive);
    QColor fill = FColor;
    // Transparency 25 gives alpha 255 * 75 / 100 = 191 in integer division; 0 gives 255 (opaque)
    // and 100 gives 0.
    fill.setAlpha(255 * (100 - FTransparency) / 100);
    FItem->setBrush(fill);
    FItem->setPen(FPen);
    QCPAxisRect* rect = axis->PlotAxis()->axisRect();
    // Both corners run in plot coordinates along the axis and as a 0..1 ratio of the axis rect
    // across it, so the band fills the plot's full height or width whatever the other axis shows.
    for (QCPItemPosition* p : {FItem->topLeft, FItem->bottomRight}) {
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
        FItem->topLeft->setCoords(FStartValue, 0.0);
        FItem->bottomRight->setCoords(FEndValue, 1.0);
    } else {
        // This mirrors the horizontal case: the top-left corner takes EndValue and the
        // bottom-right takes StartValue, so with StartValue below EndValue the start is at the
        // lower edge.
        FItem->topLeft->setCoords(0.0, FEndValue);
        FItem->bottomRight->setCoords(1.0, FStartValue);
    }
}

void TColorBandTool::ChartEvent(TChartToolEvent event) {
    // Only the before-draw event matters here; placing then picks up axis range or type changes.
    if (event == cteBeforeDraw) Place();
}
