/*
 * Connects a TSpectrumMarker to a TSpectrumChart. The marker writes points through TSeriesPoints
 * into the mark series and reports through OnMarksShown, which shifts the axis title. Each marker
 * action runs Prepare first, so the marker sees the chart's current part and the locale's decimal
 * separator. FindSpectrum maps the tool's series to a spectrum through the chart's items. Mouse
 * moves place the tentative mark, clicks commit or clear marks, and the before-draw event keeps
 * the mark series on the spectrum's axes and redraws the marks.
 */
#include "charts/SpectrumMarkTool.h"

#include <QFontMetrics>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "charts/ChartSeries.h"
#include "charts/SpectrumChart.h"
#include "spectrum/Spectrum.h"

// The mark series seen as the marker's point list.
class TSpectrumMarkTool::TSeriesPoints : public TMarkPoints {
public:
    // The class holds the tool rather than a series, so each call uses the current mark series and
    // does nothing when there is none.
    explicit TSeriesPoints(TSpectrumMarkTool* tool) : FTool(tool) {}
    void ClearPoints() override {
        if (TChartSeries* s = FTool->MarkSeries()) s->Clear();
    }
    void AddPoint(double x, double y, const std::string& label) override {
        if (TChartSeries* s = FTool->MarkSeries()) s->AddXY(x, y, QString::fromStdString(label));
    }
    bool HasY(double y) const override {
        TChartSeries* s = FTool->MarkSeries();
        // The y value must match exactly; no tolerance is applied.
        return s && std::find(s->YValues().begin(), s->YValues().end(), y) != s->YValues().end();
    }
    void SortByX() override {
        TChartSeries* s = FTool->MarkSeries();
        if (!s) return;
        // Indexes are sorted by X, and stable_sort keeps points with equal X in their order. The
        // columns are then rewritten from copies, because in-place writes would read entries
        // already overwritten. For example, X {3,1,2} gives order {1,2,0} and becomes {1,2,3}.
        std::vector<int> order(s->Count());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [s](int a, int b) { return s->XValues()[a] < s->XValues()[b]; });
        const std::vector<double> x = s->XValues(), y = s->YValues();
        std::vector<QString> labels = s->Labels();
        // Labels are padded to the point count so labels[order[i]] stays in range. They are
        // written back only when the series has labels at all.
        labels.resize(x.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            s->XValues()[i] = x[order[i]];
            s->YValues()[i] = y[order[i]];
            if (!s->Labels().empty()) s->Labels()[i] = labels[order[i]];
        }
        // The value arrays were written directly rather than through AddXY, so the series is told
        // of the change.
        s->MarkModified();
    }

private:
    TSpectrumMarkTool* FTool;
};

TSpectrumMarkTool::TSpectrumMarkTool() : FPoints(std::make_unique<TSeriesPoints>(this)) {
    // The marker reports whether marks are shown, and the axis title moves to make or free room.
    FMarker.OnMarksShown = [this](bool hasMarks) { TitleShift(hasMarks); };
}

TSpectrumMarkTool::~TSpectrumMarkTool() {
    // Detaching runs this class's override with null, which passes its type check.
    SetParentChart(nullptr);
}

void TSpectrumMarkTool::SetParentChart(TChart* chart) {
    if (chart && !dynamic_cast<TSpectrumChart*>(chart))
        throw std::runtime_error("TSpectrumChart type required!");
    TCursorMarkTool::SetParentChart(chart);
}

TSpectrumChart* TSpectrumMarkTool::SpectrumChart() const {
    // SetParentChart admits only a TSpectrumChart or null, and this static_cast relies on that.
    return static_cast<TSpectrumChart*>(FChart);
}

void TSpectrumMarkTool::SetMarkSeries(TChartSeries* s) {
    TCursorMarkTool::SetMarkSeries(s);
    // The marker has a point list only while a mark series exists.
    FMarker.Points = s ? FPoints.get() : nullptr;
}

void TSpectrumMarkTool::SeriesRemoved(TChartSeries* s) {
    TCursorMarkTool::SeriesRemoved(s);
    // If the base cleared the mark series, the marker loses its point list too. The limit series
    // pointers are dropped so they do not point at a removed series.
    if (!FMarkSeries) FMarker.Points = nullptr;
    if (s == FLowerLimitSeries) FLowerLimitSeries = nullptr;
    if (s == FUpperLimitSeries) FUpperLimitSeries = nullptr;
}

void TSpectrumMarkTool::SetMarkMode(TSpectrumMarkMode v) {
    if (v == FMarker.MarkMode) return;
    FMarker.MarkMode = v;
    RepaintChart();
}

void TSpectrumMarkTool::SetMarkType(TSpectrumMarkType v) {
    if (v == FMarker.MarkType) return;
    FMarker.MarkType = v;
    RepaintChart();
}

void TSpectrumMarkTool::SetAmpltFormat(const QString& v) {
    // Each setter compares first, so an unchanged value causes no repaint.
    if (v.toStdString() == FMarker.AmpltFormat) return;
    FMarker.AmpltFormat = v.toStdString();
    RepaintChart();
}

void TSpectrumMarkTool::SetPhaseFormat(const QString& v) {
    if (v.toStdString() == FMarker.PhaseFormat) return;
    FMarker.PhaseFormat = v.toStdString();
    RepaintChart();
}

void TSpectrumMarkTool::SetFreqFormat(const QString& v) {
    if (v.toStdString() == FMarker.FreqFormat) return;
    FMarker.FreqFormat = v.toStdString();
    RepaintChart();
}

void TSpectrumMarkTool::SetLabelHeaders(bool v) {
    if (v == FMarker.LabelHeaders) return;
    FMarker.LabelHeaders = v;
    RepaintChart();
}

TSpectrum* TSpectrumMarkTool::FindSpectrum() const {
    TSpectrumChart* chart = SpectrumChart();
    // Returns the first item drawn on this tool's series whose source is a spectrum, or null when
    // there is no chart, no series or no match.
    if (!chart || !FSeries) return nullptr;
    for (int i = 0; i < chart->ItemCount(); ++i) {
        TSpectrumLinkItem* item = chart->Spectrums()->Items(i);
        if (item->Series() != FSeries) continue;
        if (auto* s = dynamic_cast<TSpectrum*>(item->Source())) return s;
    }
    return nullptr;
}

void TSpectrumMarkTool::Prepare() {
    if (TSpectrumChart* chart = SpectrumChart()) FMarker.Part = chart->SpectrumPart();
    // The separator is read from the default QLocale on every call, so formatting follows the
    // current locale.
    FMarker.DecimalSeparator = QString(QLocale().decimalPoint()).toStdString();
}

void TSpectrumMarkTool::ShowSpectrumMarks(TSpectrum& s) {
    if (!FMarkSeries || !FSeries) return;
    Prepare();
    FMarker.ShowSpectrumMarks(s);
}

void TSpectrumMarkTool::ShowCandidate(TSpectrum& s, double freq) {
    Prepare();
    FMarker.ShowCandidate(s, freq);
}

void TSpectrumMarkTool::CommitMark(TSpectrum& s, bool toggle) {
    Prepare();
    FMarker.CommitMark(s, toggle);
}

void TSpectrumMarkTool::ClearDisplayed() {
    FMarker.ClearDisplayed();
    // The series is cleared only when it holds points.
    if (FMarkSeries && FMarkSeries->Count() > 0) FMarkSeries->Clear();
}

void TSpectrumMarkTool::TitleShift(bool apply) {
    if (!FSeries || !FSeries->GetHorizAxis()) return;
    TChartAxis* axis = FSeries->GetHorizAxis();
    QString caption = axis->TitleCaption();
    // The caption is left alone when it is empty or the label style is not talAuto. A leading
    // ChartLineSeparator marks the shifted state, so a repeated apply or undo does nothing.
    if (caption.isEmpty() || axis->LabelStyle() != talAuto) return;
    const bool shifted = caption.startsWith(QLatin1Char(ChartLineSeparator));
    if (apply && !shifted) {
        // Room for the two rows of mark labels above the title.
        axis->SetTitleCaption(QLatin1Char(ChartLineSeparator) + caption);
        // The negative size reserves 2.5 font heights: a 16 px font gives -40.
        axis->SetTitleSize(-int(std::nearbyint(QFontMetrics(axis->TitleFont()).height() * 2.5)));
    } else if (!apply && shifted) {
        axis->SetTitleCaption(caption.mid(1));
        axis->SetTitleSize(0);
    }
}

void TSpectrumMarkTool::RaiseAfterMarkPeak() {
    if (TSpectrumChart* chart = SpectrumChart())
        if (chart->OnAfterMarkPeak) chart->OnAfterMarkPeak(this);
}

void TSpectrumMarkTool::ClearMarks() {
    // The marker clears the spectrum's marks; the spectrum is null when none is found.
    FMarker.ClearMarks(FindSpectrum());
    if (FMarkSeries) FMarkSeries->Clear();
}

int TSpectrumMarkTool::MarkCount() const {
    TSpectrum* s = FindSpectrum();
    return s ? s->Marks().Count() : 0;
}

void TSpectrumMarkTool::CursorMouseMove(TShiftState shift, int, int) {
    // With any button held the pointer is dragging or zooming, so the tentative mark stays put.
    if (shift & (ssLeft | ssRight | ssMiddle)) return;
    if (!FCursorActive) return;
    TSpectrum* s = FindSpectrum();
    if (!s || s->Length() == 0 || !FChart || !FSeries) return;
    TChartAxis* axis = FSeries->GetHorizAxis();
    // The pointer's frequency; without a known pointer, the first line.
    double f = s->StartFrequency();
    QPoint pos;
    if (FChart->MousePosition(pos)) {
        // Pixel x becomes a frequency through the axis; a non-finite result keeps the start
        // frequency.
        const double v = axis->CalcPosPoint(pos.x());
        if (std::isfinite(v)) f = v;
    }
    Prepare();
    // The marker gets the axis range and its pixel length along with the frequency.
    FMarker.MoveTo(*s, f, TMarkAxisView{axis->Minimum(), axis->Maximum(), axis->IAxisSize()});
    if (FMarkSeries) FMarkSeries->Repaint();
}

void TSpectrumMarkTool::CursorMouseUp(TMouseButton button, TShiftState, int x, int y) {
    // A drag (or a zoom rectangle) is not a click.
    if (x != FDownX || y != FDownY) return;
    if (!FCursorActive || button != mbLeft) return;
    // The double-click flag comes from the press. A double click clears marks only when
    // FDoubleClickClear is set, and it never commits a mark.
    if (FDownShift & ssDouble) {
        if (FDoubleClickClear) {
            ClearMarks();
            RaiseAfterMarkPeak();
        }
        return;
    }
    TSpectrum* s = FindSpectrum();
    if (!s || s->Length() == 0) return;
    Prepare();
    // Click returns true when a mark is completed, and only then is OnAfterMarkPeak raised; the
    // chart repaints either way.
    const bool complete = FMarker.Click(*s);
    if (complete) RaiseAfterMarkPeak();
    RepaintChart();
}

void TSpectrumMarkTool::GetMarkText(int index, QString& text) {
    std::string t;
    Prepare();
    // The text is left unchanged when the marker has none for this index.
    if (FMarker.GetMarkText(index, t)) text = QString::fromStdString(t);
}

void TSpectrumMarkTool::ChartEvent(TChartToolEvent event) {
    if (event != cteBeforeDraw || !FChart) return;
    if (FMarkSeries && FSeries) {
        // Drawn on the same axes as the spectrum, on top of it.
        FMarkSeries->SetHorizAxis(FSeries->HorizAxis());
        FMarkSeries->SetVertAxis(FSeries->VertAxis());
        // Moving the mark series to the end draws it last, on top of the spectrum.
        FChart->MoveSeriesToEnd(FMarkSeries);
    }
    TSpectrum* s = FindSpectrum();
    if (!s || s->Length() == 0) return;
    // With the cursor on, a move with no buttons re-places the tentative mark at the current
    // pointer; otherwise the committed marks are drawn.
    if (FCursorActive)
        CursorMouseMove(0, 0, 0);
    else
        ShowSpectrumMarks(*s);
}
