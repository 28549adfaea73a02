#pragma once
// TSignalChart: draws signals against time, one series per binding item.

#include <memory>

#include "charts/AnalysisChart.h"
#include "charts/SignalTeeCollection.h"

class TSignalChart : public TAnalysisChart {
    Q_OBJECT
public:
    explicit TSignalChart(QWidget* parent = nullptr);
    ~TSignalChart() override;

    TSignalTeeCollection* Signals() const { return FSignals.get(); }
    // Copies the items of source.
    void SetSignals(const TSignalTeeCollection& source) { FSignals->Assign(source); }
    // What is drawn for a complex signal (takes effect at the next fill).
    TComplexSignalPart ComplexSignalPart() const { return FComplexSignalPart; }
    void SetComplexSignalPart(TComplexSignalPart v) { FComplexSignalPart = v; }

    int ItemCount() const override { return FSignals->Count(); }
    TConnectorsCollection* ItemCollection() const override { return FSignals.get(); }

protected:
    void InternalUpdateItem(int index) override;

private:
    std::unique_ptr<TSignalTeeCollection> FSignals;
    TComplexSignalPart FComplexSignalPart = cspReal;
};
