#include "charts/FastLineSeries.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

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
    FGraph->setAdaptiveSampling(FAdaptive);
    FGraph->setAntialiased(false);
}

void TFastLineSeries::SetAdaptiveSampling(bool on) {
    FAdaptive = on;
    if (FGraph) FGraph->setAdaptiveSampling(on);
}

void TFastLineSeries::AddPhase(std::vector<double>& x, std::vector<double>& y, double hz,
                               double degrees) {
    if (!y.empty() && std::isfinite(y.back()) && std::abs(degrees - y.back()) > 180) {
        x.push_back((x.back() + hz) / 2);
        y.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    x.push_back(hz);
    y.push_back(degrees);
}
