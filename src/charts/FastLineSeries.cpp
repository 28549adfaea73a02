/*
 * Sets a graph up for drawing many points fast and builds phase lines that break where they wrap.
 * ConfigureGraph gives the graph a 1-pixel cosmetic pen, plain lines and adaptive sampling. When
 * gaps are kept, PrepareDraw counts the points inside the axis range before each draw and enables
 * sampling only above PointsPerPixelForGaps per pixel. AddPhase and SetPhase insert a NaN halfway
 * between two points wherever PhaseWraps says the phase jumps.
 */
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
    // With gaps off, PrepareDraw leaves sampling alone, so it is turned back on here.
    if (FGraph && !on) FGraph->setAdaptiveSampling(true);
}

void TFastLineSeries::PrepareDraw() {
    if (!FGapsKept || !FGraph) return;
    const TChartAxis* axis = GetHorizAxis();
    const std::vector<double>& x = XValues();
    if (!axis || x.empty()) return;
    // The points on show (x ascending), against the axis' pixels.
    const bool all = axis->Automatic();
    // The binary searches need x ascending; an automatic axis counts every point.
    const auto from = all ? x.begin() : std::lower_bound(x.begin(), x.end(), axis->Minimum());
    const auto to = all ? x.end() : std::upper_bound(from, x.end(), axis->Maximum());
    const double pixels = std::max(1, axis->IAxisSize());
    // Over 800 pixels up to 6400 points are drawn one by one; 6401 points on show turn sampling
    // on.
    FGraph->setAdaptiveSampling(double(to - from) > PointsPerPixelForGaps * pixels);
}

void TFastLineSeries::AddPhase(std::vector<double>& x, std::vector<double>& y, double hz,
                               double degrees) {
    // A step from -170 to 175 degrees differs by 345, more than 180, so a NaN goes in at the
    // middle frequency first. A NaN before never counts as a wrap, so two NaNs never follow each
    // other.
    if (!y.empty() && PhaseWraps(y.back(), degrees)) {
        x.push_back((x.back() + hz) / 2);
        y.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    x.push_back(hz);
    y.push_back(degrees);
}

void TFastLineSeries::SetPhase(std::vector<double>& x, std::vector<double>& y, const double* hz,
                               const double* degrees, std::size_t n) {
    // The first pass counts the breaks. In the second, j runs ahead of k by the breaks written so
    // far and ends at n plus breaks, exactly the size set.
    std::size_t breaks = 0;
    for (std::size_t k = 1; k < n; ++k)
        breaks += PhaseWraps(degrees[k - 1], degrees[k]);
    x.resize(n + breaks);
    y.resize(n + breaks);
    std::size_t j = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && PhaseWraps(degrees[k - 1], degrees[k])) {
            x[j] = (hz[k - 1] + hz[k]) / 2;
            y[j++] = std::numeric_limits<double>::quiet_NaN();
        }
        x[j] = hz[k];
        y[j++] = degrees[k];
    }
}
