/*
 * Fills one series per spectrum item with its amplitude or phase, placed from StartFrequency at
 * steps of HzRes. Changing the part refills every item and then raises OnSpectrumMode.
 */
#include "charts/SpectrumChart.h"

#include "charts/ChartSeries.h"
#include "spectrum/Spectrum.h"

TSpectrumChart::TSpectrumChart(QWidget* parent) : TAnalysisChart(parent) {
    FSpectrums = std::make_unique<TSpectrumLinkCollection>(this);
    FSpectrums->SetOnInputUpdate([this](TObject* sender) { InputUpdate(sender); });
    FSpectrumPart = sppAmplt;
}

TSpectrumChart::~TSpectrumChart() {
    FSpectrums.reset();
}

void TSpectrumChart::SetSpectrumPart(TSpectrumPart v) {
    // Any value other than amplitude or phase becomes amplitude before the comparison, so such a
    // value set while showing amplitude changes nothing.
    if (v != sppAmplt && v != sppPhase) v = sppAmplt;
    if (v == FSpectrumPart) return;
    FSpectrumPart = v;
    for (int i = 0; i < ItemCount(); ++i)
        InternalUpdateItem(i);
    if (OnSpectrumMode) OnSpectrumMode(this);
}

void TSpectrumChart::InternalUpdateItem(int index) {
    // Items that are out of range, not a TSpectrum, or still without a series after the fallback
    // are skipped.
    if (index < 0 || index > ItemCount() - 1) return;
    TSpectrumLinkItem* item = FSpectrums->Items(index);
    // A spectrum item without a series takes the chart's series of its index.
    if (!item->Series() && index < SeriesCount()) item->SetSeries(Series(index));
    auto* spectrum = dynamic_cast<TSpectrum*>(item->Source());
    if (!spectrum) return;
    const TVec& y = FSpectrumPart == sppPhase ? spectrum->Phase() : spectrum->Amplt();
    TChartSeries* series = item->Series();
    if (!series) return;
    FillSeries(series, y, spectrum->StartFrequency(), spectrum->HzRes());
    // The item's caption replaces the series title only when it is not empty.
    if (!item->Caption().isEmpty()) series->SetTitle(item->Caption());
}
