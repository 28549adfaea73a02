#pragma once
// TSpectrumMarkTool: marks spectral peaks with the mouse on a TSpectrumChart.
// While the cursor is on, a tentative mark follows the pointer, snapped to
// the strongest line nearby; a click commits it into the spectrum's marks and
// a double click clears them. Decisions are made by a TSpectrumMarker; this
// tool connects it to the chart, its mark series and the mouse.

#include <memory>

#include "charts/CursorMarkTool.h"
#include "charts/SpectrumMarker.h"

class TSpectrum;
class TSpectrumChart;

class TSpectrumMarkTool : public TCursorMarkTool {
public:
    TSpectrumMarkTool();
    ~TSpectrumMarkTool() override;

    // Only a TSpectrumChart (or none). Error: "TSpectrumChart type required!".
    void SetParentChart(TChart* chart) override;
    QString Description() const override { return QStringLiteral("Spectrum mark cursor"); }
    void SetMarkSeries(TChartSeries* s) override;

    TSpectrumMarkMode MarkMode() const { return FMarker.MarkMode; }
    void SetMarkMode(TSpectrumMarkMode v);
    TSpectrumMarkType MarkType() const { return FMarker.MarkType; }
    void SetMarkType(TSpectrumMarkType v);
    QString AmpltFormat() const { return QString::fromStdString(FMarker.AmpltFormat); }
    void SetAmpltFormat(const QString& v);
    QString PhaseFormat() const { return QString::fromStdString(FMarker.PhaseFormat); }
    void SetPhaseFormat(const QString& v);
    QString FreqFormat() const { return QString::fromStdString(FMarker.FreqFormat); }
    void SetFreqFormat(const QString& v);
    bool LabelHeaders() const { return FMarker.LabelHeaders; }
    void SetLabelHeaders(bool v);
    bool PeakFilterMode() const { return FMarker.PeakFilterMode; }
    void SetPeakFilterMode(bool v) { FMarker.PeakFilterMode = v; }
    // Stored; limiting the analyser's peak band needs a peaks analysis that
    // keeps one.
    bool PeakZoomBand() const { return FPeakZoomBand; }
    void SetPeakZoomBand(bool v) { FPeakZoomBand = v; }
    bool ConfMarksOnly() const { return FConfMarksOnly; }
    void SetConfMarksOnly(bool v) { FConfMarksOnly = v; }
    TChartSeries* LowerLimitSeries() const { return FLowerLimitSeries; }
    void SetLowerLimitSeries(TChartSeries* s) { FLowerLimitSeries = s; }
    TChartSeries* UpperLimitSeries() const { return FUpperLimitSeries; }
    void SetUpperLimitSeries(TChartSeries* s) { FUpperLimitSeries = s; }

    // The spectrum drawn by this tool's series, or none.
    TSpectrum* FindSpectrum() const;
    TSpectrumMarker& Marker() { return FMarker; }

    void ShowSpectrumMarks(TSpectrum& s);
    void ShowCandidate(TSpectrum& s, double freq);
    void CommitMark(TSpectrum& s, bool toggle);

    void CursorMouseMove(TShiftState shift, int x, int y) override;
    void CursorMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void GetMarkText(int index, QString& text) override;
    void ClearMarks() override;
    int MarkCount() const override;

    void ChartEvent(TChartToolEvent event) override;
    void SeriesRemoved(TChartSeries* s) override;

protected:
    void ClearDisplayed() override;
    int DisplayedCount() const override { return int(FMarker.DisplayedMarks().size()); }

private:
    TSpectrumChart* SpectrumChart() const;
    void Prepare();
    void TitleShift(bool apply);
    void RaiseAfterMarkPeak();

    class TSeriesPoints;
    std::unique_ptr<TSeriesPoints> FPoints;
    TSpectrumMarker FMarker;
    bool FPeakZoomBand = false;
    bool FConfMarksOnly = false;
    TChartSeries* FLowerLimitSeries = nullptr;
    TChartSeries* FUpperLimitSeries = nullptr;
};
