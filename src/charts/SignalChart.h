#pragma once
// TSignalChart: draws signals against time, one series per binding item.

#include <memory>

#include "charts/AnalysisChart.h"
#include "charts/SignalLinkCollection.h"

class TSignalChart : public TAnalysisChart {
    Q_OBJECT
public:
    explicit TSignalChart(QWidget* parent = nullptr);
    ~TSignalChart() override;

    TSignalLinkCollection* Signals() const { return FSignals.get(); }
    // Copies the items of source.
    void SetSignals(const TSignalLinkCollection& source) { FSignals->Assign(source); }
    // What is drawn for a complex signal (takes effect at the next fill).
    TComplexSignalPart ComplexSignalPart() const { return FComplexSignalPart; }
    void SetComplexSignalPart(TComplexSignalPart v) { FComplexSignalPart = v; }

    int ItemCount() const override { return FSignals->Count(); }
    TConnectorsCollection* ItemCollection() const override { return FSignals.get(); }

protected:
    void InternalUpdateItem(int index) override;

private:
    std::unique_ptr<TSignalLinkCollection> FSignals;
    TComplexSignalPart FComplexSignalPart = cspReal;
};
