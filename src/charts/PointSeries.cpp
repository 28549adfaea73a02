/*
 * Sets up a series of white-filled circles outlined in the series colour, with marks visible and
 * dark blue by default. Changing the pointer size restyles the graph at once when one exists.
 */
#include "charts/PointSeries.h"

#include <qcustomplot.h>

TPointSeries::TPointSeries(TChart* chart) {
    FMarksVisible = true;
    FColor = QColor(0, 0, 160);
    if (chart) SetParentChart(chart);
}

TPointSeries::~TPointSeries() {
    SetParentChart(nullptr);
}

void TPointSeries::SetPointerSize(int px) {
    FPointerSize = px;
    if (FGraph) ConfigureGraph();
}

void TPointSeries::ConfigureGraph() {
    FGraph->setLineStyle(QCPGraph::lsNone);
    FGraph->setPen(QPen(FColor, 1.0));
    FGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(FColor, 1.5),
                                            QBrush(Qt::white), FPointerSize));
    FGraph->setAdaptiveSampling(false);
    FGraph->setAntialiasedScatters(true);
}
