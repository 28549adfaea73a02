/*
 * A chart whose items are TChartLinkItem entries of its item collection, each refreshed by index.
 * An input update refreshes only the sending item, and only when FAutoAnalysisUpdate is set.
 * Removing a series unlinks it from every item that shows it. FillSeries loads a real vector as
 * evenly spaced points, downsampled to the chart width.
 */
#include "charts/AnalysisChart.h"

#include <stdexcept>

#include "charts/ChartSeries.h"
#include "charts/ChartLinkItem.h"
#include "charts/SeriesFill.h"
#include "vec/Vec.h"

TAnalysisChart::TAnalysisChart(QWidget* parent) : TChart(parent) {}

TAnalysisChart::~TAnalysisChart() = default;

TChartLinkItem* TAnalysisChart::Item(int index) const {
    return static_cast<TChartLinkItem*>(ItemCollection()->Item(index));
}

void TAnalysisChart::UpdateItem(int index) {
    InternalUpdateItem(index);
}

void TAnalysisChart::UpdateAllItems() {
    for (int i = 0; i < ItemCount(); ++i)
        UpdateItem(i);
}

void TAnalysisChart::InputUpdate(TObject* sender) {
    if (!FAutoAnalysisUpdate) return;
    // A sender that is not a link item is ignored.
    if (auto* item = dynamic_cast<TChartLinkItem*>(sender)) UpdateItem(item->Index());
}

void TAnalysisChart::Notification(TChartSeries* removed) {
    if (TConnectorsCollection* items = ItemCollection())
        for (int i = 0; i < items->Count(); ++i)
            if (Item(i)->Series() == removed) Item(i)->SetSeries(nullptr);
    TChart::Notification(removed);
}

void TAnalysisChart::FillSeries(TChartSeries* series, const TVec& y, double x0, double dx) {
    if (y.Complex()) throw std::runtime_error("Y.Complex");
    // The points start at x0 and step by dx; FPixelDownSample and the widget width control the
    // thinning. Old labels are dropped afterwards.
    FillSeriesPoints(y.Values(), y.Length(), x0, dx, FPixelDownSample, width(), series->XValues(),
                     series->YValues());
    series->Labels().clear();
    series->MarkModified();
    series->Refresh();
    series->Repaint();
}
