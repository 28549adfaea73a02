#include "charts/FastLineSeries.h"

#include <qcustomplot.h>

TFastLineSeries::TFastLineSeries(TChart* chart) {
    if (chart) SetParentChart(chart);
}

TFastLineSeries::~TFastLineSeries() {
    SetParentChart(nullptr);
}

void TFastLineSeries::ConfigureGraph() {
    QPen pen(FColor);
    pen.setWidth(1);
    pen.setCosmetic(true);
    FGraph->setPen(pen);
    FGraph->setLineStyle(QCPGraph::lsLine);
    FGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    FGraph->setAdaptiveSampling(true);
    FGraph->setAntialiased(false);
}
