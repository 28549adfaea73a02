/*
 * Attaches a series to a chart by creating its drawing graph, and detaches it by removing its
 * callouts and graph. The points live in FX, FY and FLabels. FModified marks any change, and
 * PushData copies the points into the graph's data container only when that flag is set. Each draw
 * calls BeforePlot, which runs the PrepareDraw hook, moves the graph onto the chosen axes, pushes
 * the data and rebuilds the mark callouts.
 */
#include "charts/ChartSeries.h"

#include <qcustomplot.h>

#include <cmath>

#include "charts/Chart.h"
#include "charts/ChartAxis.h"
#include "charts/MarkCallout.h"

TChartSeries::~TChartSeries() {
    // Derived parts are gone already; only the chart's registration is left.
    SetParentChart(nullptr);
}

void TChartSeries::SetParentChart(TChart* chart) {
    if (chart == FChart) return;
    if (FChart) {
        TChart* old = FChart;
        old->RemoveSeries(this);
        // ClearMarkItems removes callouts only while FChart is set, so FChart is cleared after it.
        ClearMarkItems();
        if (FGraph) old->removeGraph(FGraph);
        FGraph = nullptr;
        FChart = nullptr;
    }
    if (chart) {
        FChart = chart;
        // The graph starts on the chart's default axes; UpdateAxes then moves it to the chosen
        // ones.
        FGraph = chart->addGraph(chart->xAxis, chart->yAxis);
        FGraph->setName(FTitle.isEmpty() ? FName : FTitle);
        FGraph->setVisible(FVisible);
        ConfigureGraph();
        UpdateAxes();
        chart->InsertSeries(this);
        // Forced so the new, empty graph receives the points even if they have not changed since
        // the last push.
        FModified = true;
        PushData();
    }
}

void TChartSeries::ChartDestroyed() {
    // The chart deletes its graphs and items itself.
    FMarkItems.clear();
    // The chart deletes the graph and callouts itself, so the pointers are only dropped here, with
    // nothing removed.
    FGraph = nullptr;
    FChart = nullptr;
}

void TChartSeries::SetTitle(const QString& v) {
    FTitle = v;
    if (FGraph) FGraph->setName(v);
}

void TChartSeries::SetColor(const QColor& c) {
    FColor = c;
    if (FGraph) ConfigureGraph();
}

void TChartSeries::SetVisible(bool v) {
    FVisible = v;
    if (FGraph) FGraph->setVisible(v);
}

void TChartSeries::SetHorizAxis(THorizAxis a) {
    FHorizAxis = a;
    UpdateAxes();
}

void TChartSeries::SetVertAxis(TVertAxis a) {
    FVertAxis = a;
    UpdateAxes();
}

TChartAxis* TChartSeries::GetHorizAxis() const {
    // Any value other than aTopAxis maps to the bottom axis; UpdateAxes dereferences the result
    // only while a graph exists, which requires a chart.
    return FChart ? &FChart->Axis(FHorizAxis == aTopAxis ? caTop : caBottom) : nullptr;
}

TChartAxis* TChartSeries::GetVertAxis() const {
    return FChart ? &FChart->Axis(FVertAxis == aRightAxis ? caRight : caLeft) : nullptr;
}

void TChartSeries::UpdateAxes() {
    if (!FGraph) return;
    FGraph->setKeyAxis(GetHorizAxis()->PlotAxis());
    FGraph->setValueAxis(GetVertAxis()->PlotAxis());
}

bool TChartSeries::HasLabels() const {
    for (const QString& s : FLabels)
        if (!s.isEmpty()) return true;
    return false;
}

void TChartSeries::Clear() {
    FX.clear();
    FY.clear();
    FLabels.clear();
    FModified = true;
}

int TChartSeries::AddXY(double x, double y, const QString& label) {
    // Labels stay empty until the first non-empty one, then are padded with empty strings to match
    // the points. With three unlabelled points, AddXY(4, 5, "a") gives four labels, the last "a";
    // every later point then adds a label.
    if (!label.isEmpty() && FLabels.size() < FX.size()) FLabels.resize(FX.size());
    FX.push_back(x);
    FY.push_back(y);
    if (!FLabels.empty() || !label.isEmpty()) FLabels.push_back(label);
    FModified = true;
    return int(FX.size()) - 1;
}

void TChartSeries::PushData() {
    if (!FGraph || !FModified) return;
    FModified = false;
    const int n = int(FX.size());
    // The points' members written directly: QCPGraphData's constructor is
    // out of line, a call per point.
    QSharedPointer<QCPGraphDataContainer> data = FGraph->data();
    bool sorted = true;
    // With the same length the existing points are overwritten. If the new x values are out of
    // order, e.g. 1, 3, 2, the container is rebuilt below with set(points, false), which sorts it.
    if (data->size() == n) {
        // Same length as last time: overwrite in place, no allocation; the
        // order checked in the same pass.
        auto it = data->begin();
        for (int i = 0; i < n; ++i, ++it) {
            it->key = FX[i];
            it->value = FY[i];
            sorted &= i == 0 || FX[i] >= FX[i - 1];
        }
        if (sorted) return;
    } else {
        for (int i = 1; i < n && sorted; ++i)
            sorted = FX[i] >= FX[i - 1];
    }
    QVector<QCPGraphData> points(n);
    for (int i = 0; i < n; ++i) {
        points[i].key = FX[i];
        points[i].value = FY[i];
    }
    data->set(points, sorted);
}

void TChartSeries::Refresh() {
    PushData();
}

void TChartSeries::Repaint() {
    if (FChart) FChart->Repaint();
}

QString TChartSeries::MarkText(int index) {
    // Fifteen significant digits of y; the handler may replace the text.
    QString text = QString::number(FY[index], 'g', 15);
    if (OnGetMarkText) OnGetMarkText(this, index, text);
    return text;
}

void TChartSeries::ClearMarkItems() {
    if (FChart)
        for (TMarkCallout* item : FMarkItems)
            FChart->removeItem(item);
    FMarkItems.clear();
}

void TChartSeries::BeforePlot() {
    PrepareDraw();
    UpdateAxes();
    PushData();
    ClearMarkItems();
    if (!FChart || !FMarksVisible || !FVisible) return;
    // Marks kept apart keep clear of every point of the series as well.
    std::shared_ptr<std::vector<QPointF>> points;
    if (FMarksAvoidOverlap) {
        points = std::make_shared<std::vector<QPointF>>();
        for (int i = 0; i < Count(); ++i)
            if (std::isfinite(FX[i]) && std::isfinite(FY[i])) points->emplace_back(FX[i], FY[i]);
    }
    for (int i = 0; i < Count(); ++i) {
        if (!std::isfinite(FX[i]) || !std::isfinite(FY[i])) continue;
        // The callout stands off the point by the arrow length, inside the plot.
        auto* item = new TMarkCallout(FChart, FMarksArrowLength,
                                      FMarksAvoidOverlap && !FMarkItems.empty() ? FMarkItems.back()
                                                                                : nullptr);
        item->setClipToAxisRect(true);
        item->position->setAxes(GetHorizAxis()->PlotAxis(), GetVertAxis()->PlotAxis());
        item->position->setCoords(FX[i], FY[i]);
        item->setText(MarkText(i));
        item->setColor(Qt::black);
        item->setPen(FMarksTransparent ? Qt::NoPen : QPen(Qt::gray));
        item->setBrush(FMarksTransparent ? Qt::NoBrush : QBrush(QColor(255, 255, 225)));
        item->setLayer(QStringLiteral("overlay"));
        if (points) item->SetKeepClear(points);
        FMarkItems.push_back(item);
    }
}
