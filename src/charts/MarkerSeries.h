#pragma once
// TMarkerSeries: unconnected points drawn with one marker shape (a circle,
// a plus, a triangle...), without marks. Thousands of them draw quickly: no
// antialiasing, one style for all.

#include "charts/ChartSeries.h"

#include <qcustomplot.h>

class TMarkerSeries : public TChartSeries {
public:
    explicit TMarkerSeries(TChart* chart = nullptr,
                           QCPScatterStyle::ScatterShape shape = QCPScatterStyle::ssCircle);
    ~TMarkerSeries() override;

    // Outline in the series' colour; filled with it when filled.
    void SetMarker(QCPScatterStyle::ScatterShape shape, double size, bool filled,
                   double penWidth = 1);

protected:
    void ConfigureGraph() override;

private:
    QCPScatterStyle::ScatterShape FShape;
    double FSize = 6, FPenWidth = 1;
    bool FFilled = false;
};
