#pragma once
// TFastLineSeries: a line through many points, drawn with a 1-pixel pen and
// adaptive sampling so that a long spectrum costs about as much as the
// chart's width in pixels. A NaN value leaves a gap; adaptive sampling draws
// a pixel column's lowest to highest value as one stroke across any gap, so
// a line with many gaps (a wrapped phase) keeps them (SetGapsKept): it is
// drawn point by point while a few points fall on a pixel column, and
// sampled only when more do, where the strokes cost no detail one could see.

#include "charts/ChartSeries.h"

#include <cmath>
#include <cstddef>

class TFastLineSeries : public TChartSeries {
public:
    explicit TFastLineSeries(TChart* chart = nullptr);
    ~TFastLineSeries() override;

    // Gaps drawn as gaps up to PointsPerPixelForGaps points per pixel.
    void SetGapsKept(bool on);
    static constexpr double PointsPerPixelForGaps = 8;

    // A phase in degrees, -180..180, as points of a line that breaks (a NaN
    // half-way) where the phase wraps, instead of a stroke across the chart.
    static void AddPhase(std::vector<double>& x, std::vector<double>& y, double hz, double degrees);
    // The same for a whole phase at once (x and y replaced): the breaks
    // counted first, so that the lists are sized once and filled without a
    // check per point.
    static void SetPhase(std::vector<double>& x, std::vector<double>& y, const double* hz,
                         const double* degrees, std::size_t n);
    // The line breaks between these two.
    static bool PhaseWraps(double before, double degrees) {
        return std::isfinite(before) && std::abs(degrees - before) > 180;
    }

protected:
    void ConfigureGraph() override;
    void PrepareDraw() override;

private:
    bool FGapsKept = false;
};
