#include "charts/FastLineSeries.h"

#include "charts/ChartAxis.h"

#include <qcustomplot.h>

#include <algorithm>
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
    FGraph->setAdaptiveSampling(true);
    FGraph->setAntialiased(false);
}

void TFastLineSeries::SetGapsKept(bool on) {
    FGapsKept = on;
    if (FGraph && !on) FGraph->setAdaptiveSampling(true);
}

void TFastLineSeries::PrepareDraw() {
    if (!FGapsKept || !FGraph) return;
    const TChartAxis* axis = GetHorizAxis();
    const std::vector<double>& x = XValues();
    if (!axis || x.empty()) return;
    // The points on show (x ascending), against the axis' pixels.
    const bool all = axis->Automatic();
    const auto from = all ? x.begin() : std::lower_bound(x.begin(), x.end(), axis->Minimum());
    const auto to = all ? x.end() : std::upper_bound(from, x.end(), axis->Maximum());
    const double pixels = std::max(1, axis->IAxisSize());
    FGraph->setAdaptiveSampling(double(to - from) > PointsPerPixelForGaps * pixels);
}
