#pragma once
// TChartTool: something added to a chart that reacts to its drawing events and
// to the mouse. Only active tools get events.

#include <QString>

#include "analysis/Object.h"
#include "charts/ChartTypes.h"

class TChart;
class TChartSeries;

class TChartTool : public TObject {
public:
    TChartTool() = default;
    ~TChartTool() override;

    bool Active() const { return FActive; }
    virtual void SetActive(bool v);
    TChart* ParentChart() const { return FChart; }
    // Joins the chart's tool list (none leaves it).
    virtual void SetParentChart(TChart* chart);
    virtual QString Description() const { return QString(); }

    // Drawing events of the parent chart.
    virtual void ChartEvent(TChartToolEvent) {}
    // Mouse events; returning true keeps the mouse for this tool (no zoom).
    virtual bool ChartMouseEvent(TChartMouseEvent, TMouseButton, TShiftState, int, int) {
        return false;
    }
    // A series of the chart is being destroyed.
    virtual void SeriesRemoved(TChartSeries*) {}
    // The chart is being destroyed.
    void ChartDestroyed() { FChart = nullptr; }

protected:
    void DetachFromChart();
    void RepaintChart();

    TChart* FChart = nullptr;
    bool FActive = true;
};
