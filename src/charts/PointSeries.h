#pragma once
// TPointSeries: unconnected points drawn as circles, with marks (callouts)
// and point labels shown by default.

#include "charts/ChartSeries.h"

class TPointSeries : public TChartSeries {
public:
    explicit TPointSeries(TChart* chart = nullptr);
    ~TPointSeries() override;

    int PointerSize() const { return FPointerSize; }
    void SetPointerSize(int px);

protected:
    void ConfigureGraph() override;

private:
    int FPointerSize = 7;
};
