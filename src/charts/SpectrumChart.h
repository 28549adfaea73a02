#pragma once
// TSpectrumChart: draws spectra against frequency, the amplitude or the phase
// of each bound spectrum.

#include <memory>

#include "charts/AnalysisChart.h"
#include "charts/SpectrumLinkCollection.h"

class TSpectrumChart : public TAnalysisChart {
    Q_OBJECT
public:
    explicit TSpectrumChart(QWidget* parent = nullptr);
    ~TSpectrumChart() override;

    TSpectrumLinkCollection* Spectrums() const { return FSpectrums.get(); }
    void SetSpectrums(const TSpectrumLinkCollection& source) { FSpectrums->Assign(source); }
    // A change redraws every item at once and raises OnSpectrumMode.
    TSpectrumPart SpectrumPart() const { return FSpectrumPart; }
    void SetSpectrumPart(TSpectrumPart v);

    // Sender: this chart.
    TNotifyEvent OnSpectrumMode;
    // Raised by a spectrum mark tool after marks change; sender: the tool.
    TNotifyEvent OnAfterMarkPeak;

    int ItemCount() const override { return FSpectrums->Count(); }
    TConnectorsCollection* ItemCollection() const override { return FSpectrums.get(); }

protected:
    void InternalUpdateItem(int index) override;

private:
    std::unique_ptr<TSpectrumLinkCollection> FSpectrums;
    TSpectrumPart FSpectrumPart = sppAmplt;
};
