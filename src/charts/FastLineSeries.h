#pragma once
// TFastLineSeries: a line through many points, drawn with a 1-pixel pen and
// adaptive sampling so that a long spectrum costs about as much as the
// chart's width in pixels. A NaN value leaves a gap; adaptive sampling draws
// a pixel column's lowest to highest value as one stroke across any gap, so
// a line with many gaps (a wrapped phase) turns it off.

#include "charts/ChartSeries.h"

class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TChart* chart = nullptr);
    ~TFastLineSeries() override;

    void SetAdaptiveSampling(bool on);

    // A phase in degrees, -180..180, as points of a line that breaks (a NaN
    // half-way) where the phase wraps, instead of a stroke across the chart.
    static void AddPhase(std::vector<double>& x, std::vector<double>& y, double hz,
                         double degrees);

protected:
    void ConfigureGraph() override;

private:
    bool FAdaptive = true;
};
