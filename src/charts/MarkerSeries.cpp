#include "charts/MarkerSeries.h"

TMarkerSeries::TMarkerSeries(TChart* chart, QCPScatterStyle::ScatterShape shape) : FShape(shape) {
    if (chart) SetParentChart(chart);
}

TMarkerSeries::~TMarkerSeries() {
    SetParentChart(nullptr);
}

void TMarkerSeries::SetMarker(QCPScatterStyle::ScatterShape shape, double size, bool filled,
                              double penWidth) {
    FShape = shape;
    FSize = size;
    FFilled = filled;
    FPenWidth = penWidth;
    if (FGraph) ConfigureGraph();
}

void TMarkerSeries::ConfigureGraph() {
    FGraph->setLineStyle(QCPGraph::lsNone);
    FGraph->setPen(QPen(FColor, FPenWidth));
    FGraph->setScatterStyle(QCPScatterStyle(FShape, QPen(FColor, FPenWidth),
                                            FFilled ? QBrush(FColor) : QBrush(Qt::NoBrush), FSize));
    FGraph->setAdaptiveSampling(false);
    FGraph->setAntialiasedScatters(false);
}
