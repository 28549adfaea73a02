/*
 * Applies a TAxisScaler to one chart axis. The setters store into the scaler and repaint only on a
 * real change. Before each draw, ChartEvent asks the scaler for a step and writes it to the axis;
 * nothing is done while the chart is zoomed, so the zoomed range stays as it is.
 */
#include "charts/AxisScaleTool.h"

#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "spectrum/CustomSpectrumAnalyzer.h"

void TAxisScaleTool::SetAxisScaleMode(TAxisScaleMode v) {
    if (v == FScaler.AxisScaleMode()) return;
    FScaler.SetAxisScaleMode(v);
    RepaintChart();
}

void TAxisScaleTool::SetUpperMargin(int percent) {
    if (percent == FScaler.UpperMargin()) return;
    FScaler.SetUpperMargin(percent);
    RepaintChart();
}

void TAxisScaleTool::SetLowerMargin(int percent) {
    if (percent == FScaler.LowerMargin()) return;
    FScaler.SetLowerMargin(percent);
    RepaintChart();
}

bool TAxisScaleTool::SpectrumLogarithmic() const {
    // Only the last item whose input is a spectrum analyser decides; other items are ignored.
    // Non-spectrum data or a chart that is not a spectrum chart gives false.
    auto* chart = dynamic_cast<TSpectrumChart*>(FChart);
    if (!FScaler.DataIsSpectrum() || !chart) return false;
    bool log = false;
    for (int i = 0; i < chart->ItemCount(); ++i)
        if (auto* a = dynamic_cast<TCustomSpectrumAnalyzer*>(chart->Spectrums()->Items(i)->Input()))
            log = a->Logarithmic();
    return log;
}

void TAxisScaleTool::ChartEvent(TChartToolEvent event) {
    if (event != cteBeforeDraw) return;
    TChartAxis* axis = Axis();
    if (!axis || FChart->Zoomed()) return;
    const bool log = SpectrumLogarithmic();
    // The recorded flag is read before Step below can update it.
    if (log != FScaler.RecordedLogarithmic()) {
        // Marks are recomputed on the scale now shown.
        for (int i = 0; i < FChart->ToolCount(); ++i)
            if (auto* mark = dynamic_cast<TSpectrumMarkTool*>(FChart->Tool(i)))
                FChart->SendToolEvent(mark, cteBeforeDraw);
    }
    const bool autoMin = axis->AutomaticMinimum(), autoMax = axis->AutomaticMaximum();
    double lo = 0, hi = 0;
    // The data range is only computed when some side is scaled; otherwise lo and hi stay 0, and
    // Step does not use them.
    if (FScaler.AxisScaleMode() != amNone && !(autoMin && autoMax)) axis->CalcMinMax(lo, hi);
    const TAxisScaler::TStep step = FScaler.Step(log, lo, hi, autoMin, autoMax);
    // When both sides change they are set in one SetMinMax call; otherwise each side is set on its
    // own.
    if (step.ApplyMin && step.ApplyMax) {
        axis->SetMinMax(step.Min, step.Max);
    } else {
        if (step.ApplyMin) axis->SetMinimum(step.Min);
        if (step.ApplyMax) axis->SetMaximum(step.Max);
    }
    // An automatic side keeps following the data.
    axis->SetAutomaticMinimum(autoMin);
    axis->SetAutomaticMaximum(autoMax);
}
