#pragma once
// TFastLineSeries: a line through many points, drawn with a 1-pixel pen and
// adaptive sampling so that a long spectrum costs about as much as the
// chart's width in pixels.

#include "charts/ChartSeries.h"

class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TChart* chart = nullptr);
    ~TFastLineSeries() override;

protected:
    void ConfigureGraph() override;
};
