#pragma once
// TAxisScaleTool: rescales one axis from its data before each draw: keep it as
// set, follow the data with margins, or hold the widest range seen. On a
// spectrum's amplitude axis a linear scale keeps zero at the bottom, and a
// switch between linear and dB amplitude refreshes the chart's mark tools.

#include "charts/AxisScaler.h"
#include "charts/AxisTool.h"

class TAxisScaleTool : public TAxisTool {
public:
    QString Description() const override { return QStringLiteral("Axis scale"); }

    TAxisScaleMode AxisScaleMode() const { return FScaler.AxisScaleMode(); }
    void SetAxisScaleMode(TAxisScaleMode v);
    int UpperMargin() const { return FScaler.UpperMargin(); }
    void SetUpperMargin(int percent);
    int LowerMargin() const { return FScaler.LowerMargin(); }
    void SetLowerMargin(int percent);
    bool DataIsSpectrum() const { return FScaler.DataIsSpectrum(); }
    void SetDataIsSpectrum(bool v) { FScaler.SetDataIsSpectrum(v); }

    const TAxisScaler& Scaler() const { return FScaler; }
    // Whether the chart's spectrum analysers show dB amplitudes.
    bool SpectrumLogarithmic() const;

    void ChartEvent(TChartToolEvent event) override;

private:
    TAxisScaler FScaler;
};
