#pragma once
// TAnalysisChart: a chart whose series are bound to analysis objects through
// binding items. When an item's input finishes an update, the chart refills
// the item's series from the input's data (unless AutoAnalysisUpdate is off).

#include "analysis/ConnectorsCollection.h"
#include "analysis/Object.h"
#include "charts/Chart.h"

class TChartLinkItem;
class TVec;

class TAnalysisChart : public TChart, public TObject {
    Q_OBJECT
public:
    explicit TAnalysisChart(QWidget* parent = nullptr);
    ~TAnalysisChart() override;

    bool AutoAnalysisUpdate() const { return FAutoAnalysisUpdate; }
    void SetAutoAnalysisUpdate(bool v) { FAutoAnalysisUpdate = v; }
    // Reduce long vectors to a few points per pixel before filling.
    bool PixelDownSample() const { return FPixelDownSample; }
    void SetPixelDownSample(bool v) { FPixelDownSample = v; }

    virtual int ItemCount() const = 0;
    virtual TConnectorsCollection* ItemCollection() const = 0;
    TChartLinkItem* Item(int index) const;
    virtual void UpdateItem(int index);
    virtual void UpdateAllItems();

    // Fill a series from a real vector: value k at x0 + k*dx. Error "Y.Complex".
    void FillSeries(TChartSeries* series, const TVec& y, double x0, double dx);

protected:
    virtual void InternalUpdateItem(int) {}
    // Installed as OnInputUpdate of every item.
    void InputUpdate(TObject* sender);
    void Notification(TChartSeries* removed) override;

private:
    bool FAutoAnalysisUpdate = true;
    bool FPixelDownSample = false;
};
