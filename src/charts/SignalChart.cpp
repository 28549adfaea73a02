/*
 * Fills one chart series per binding item from a TSignal's samples, placed from its StartTime at
 * steps of Dt. Complex data is first reduced to the part chosen by FComplexSignalPart.
 */
#include "charts/SignalChart.h"

#include "analysis/Signal.h"
#include "charts/ChartSeries.h"
#include "vec/Vec.h"

TSignalChart::TSignalChart(QWidget* parent) : TAnalysisChart(parent) {
    FSignals = std::make_unique<TSignalLinkCollection>(this);
    // Input updates reported by the collection come back to the chart through InputUpdate.
    FSignals->SetOnInputUpdate([this](TObject* sender) { InputUpdate(sender); });
}

TSignalChart::~TSignalChart() {
    // Items unlink from their inputs before the chart part goes.
    FSignals.reset();
}

void TSignalChart::InternalUpdateItem(int index) {
    // An index out of range, an item without a series, or a source that is not a TSignal leaves
    // the chart unchanged.
    if (index < 0 || index > ItemCount() - 1) return;
    TSignalLinkItem* item = FSignals->Items(index);
    TChartSeries* series = item->Series();
    if (!series) return;
    auto* signal = dynamic_cast<TSignal*>(item->Source());
    if (!signal) return;
    const TVec& data = signal->Data();
    if (!data.Complex()) {
        FillSeries(series, data, signal->StartTime(), signal->Dt());
    } else {
        TVec part;
        switch (FComplexSignalPart) {
        case cspReal:
            part.RealPart(data);
            break;
        case cspImaginary:
            part.ImagPart(data);
            break;
        case cspMagnitude:
            part.Mag(data);
            break;
        }
        FillSeries(series, part, signal->StartTime(), signal->Dt());
    }
    // The item's caption replaces the series title only when it is not empty.
    if (!item->Caption().isEmpty()) series->SetTitle(item->Caption());
}
