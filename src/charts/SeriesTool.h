#pragma once
// TSeriesTool: a tool bound to one series of its chart; the binding clears
// itself when that series is destroyed.

#include "charts/ChartTool.h"

class TSeriesTool : public TChartTool {
public:
    TChartSeries* Series() const { return FSeries; }
    virtual void SetSeries(TChartSeries* s) { FSeries = s; }
    void SeriesRemoved(TChartSeries* s) override {
        if (s == FSeries) FSeries = nullptr;
    }

protected:
    TChartSeries* FSeries = nullptr;
};
