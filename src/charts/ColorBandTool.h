#pragma once
// TColorBandTool: a shaded band across the chart between StartValue and
// EndValue on its axis, drawn behind the grid and the series.

#include <QColor>
#include <QPen>

#include "charts/AxisTool.h"

class QCPItemRect;

class TColorBandTool : public TAxisTool {
public:
    TColorBandTool() = default;
    ~TColorBandTool() override;

    void SetParentChart(TChart* chart) override;
    void SetActive(bool v) override;
    QString Description() const override { return QStringLiteral("Color band"); }

    double StartValue() const { return FStartValue; }
    void SetStartValue(double v);
    double EndValue() const { return FEndValue; }
    void SetEndValue(double v);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    // Percent: 0 opaque, 100 invisible.
    int Transparency() const { return FTransparency; }
    void SetTransparency(int percent);
    QPen Pen() const { return FPen; }
    void SetPen(const QPen& p);

    void ChartEvent(TChartToolEvent event) override;

private:
    void Place();

    double FStartValue = 0.0;
    double FEndValue = 0.0;
    QColor FColor{Qt::lightGray};
    int FTransparency = 0;
    QPen FPen{Qt::NoPen};
    QCPItemRect* FItem = nullptr;
};
