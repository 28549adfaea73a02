#include "charts/FrfChartStack.h"

#include "charts/FastLineSeries.h"
#include "charts/FrequencyPanTool.h"
#include "charts/PointSeries.h"
#include "vec/ElementMaths.h"
#include "vec/Vec.h"
#include "vec/VectorState.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Room for the widest value labels of the three left axes, so that the plots
// line up under one another.
constexpr int LeftMargin = 78;
} // namespace

TFrfChartStack::TFrfChartStack(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char* names[] = {"FrfMagnitudeChart", "FrfPhaseChart", "FrfCoherenceChart"};
    for (int i = 0; i < 3; ++i) {
        auto* c = new TChart(this);
        c->setObjectName(names[i]);
        // Only the left margin is fixed; the others stay automatic, so the three plots line up on
        // the left.
        c->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom | QCP::msRight);
        c->axisRect()->setMargins(QMargins(LeftMargin, 0, 0, 0));
        c->OnZoom = [this](TChart* from) { FollowZoom(from); };
        c->OnUndoZoom = [this](TChart* from) { FollowUndoZoom(from); };
        c->OnDoubleClick = [this](TChart*) {
            SetFullRange(true);
            if (OnFullRangeRequested) OnFullRangeRequested();
        };
        FPan[i] = std::make_unique<TFrequencyPanTool>();
        // Each chart has its own pan tool, but every OnPan zooms all three charts.
        FPan[i]->SetParentChart(c);
        FPan[i]->OnPan = [this](double lo, double hi) { ZoomFrequency(lo, hi); };
        // One frequency scale, under the lowest chart; the grid runs through all.
        if (i < 2) c->xAxis->setTickLabels(false);
        FCharts[i] = c;
        // |H| gets the most room: it carries the modes. Phase and coherence
        // keep enough height for their scales and titles.
        c->setMinimumHeight(i == 0 ? 140 : 80);
        // The stretch factors 3, 1 and 1 give the magnitude chart three fifths of the height.
        layout->addWidget(c, i == 0 ? 3 : 1);
    }
    FMagnitude = std::make_unique<TFastLineSeries>(FCharts[0]);
    FMagnitude->SetName("FrfMagnitude");
    FMagnitude->SetColor(QColor(0, 128, 128));
    FModes = std::make_unique<TPointSeries>(FCharts[0]);
    FModes->SetName("FrfModes");
    FModes->SetColor(QColor(200, 0, 0));
    FModes->SetPointerSize(6);
    FModes->SetMarksVisible(true);
    FModes->SetMarksTransparent(false);
    FModes->SetMarksArrowLength(12);
    // Close modes would write their labels over each other.
    FModes->SetMarksAvoidOverlap(true);
    FModes->OnGetMarkText = [this](TChartSeries*, int index, QString& text) {
        if (index >= 0 && index < int(FModeList.size())) text = ModeText(FModeList[index]);
    };
    FPhase = std::make_unique<TFastLineSeries>(FCharts[1]);
    FPhase->SetName("FrfPhase");
    FPhase->SetColor(QColor(40, 40, 160));
    FPhase->SetGapsKept(true);
    FCoherence = std::make_unique<TFastLineSeries>(FCharts[2]);
    FCoherence->SetName("FrfCoherence");
    FCoherence->SetColor(QColor(160, 80, 0));

    // The two short charts would get one label each from the axis length;
    // a phase reads in quadrants and a coherence in halves.
    FCharts[1]->LeftAxis().SetIncrement(90);
    FCharts[2]->LeftAxis().SetIncrement(0.5);
    FCharts[1]->LeftAxis().SetMinMax(-180, 180);
    FCharts[1]->LeftAxis().SetTitleCaption("Phase (deg)");
    FCharts[2]->LeftAxis().SetMinMax(0, 1.05);
    FCharts[2]->LeftAxis().SetTitleCaption("Coherence");
    FCharts[2]->BottomAxis().SetTitleCaption("Frequency (Hz)");
    // In the plot rather than the title: a short chart cuts a long title.
    FCoherenceNote = new QCPItemText(FCharts[2]);
    FCoherenceNote->setClipToAxisRect(true);
    FCoherenceNote->position->setType(QCPItemPosition::ptAxisRectRatio);
    FCoherenceNote->position->setCoords(0.5, 0.5);
    FCoherenceNote->setText("n/a with one average (the coherence of one capture is 1)");
    FCoherenceNote->setColor(QColor(110, 110, 110));
    FCoherenceNote->setVisible(false);
    ShowUnit();
}

bool TFrfChartStack::CoherenceNotApplicable() const {
    // The note's visibility doubles as the flag; SetFrf sets it.
    return FCoherenceNote->visible();
}

TFrfChartStack::~TFrfChartStack() {
    // Series and tools go before the charts that draw them.
    FModes.reset();
    FOverlay.clear();
    FMagnitude.reset();
    FPhase.reset();
    FCoherence.reset();
    for (auto& p : FPan)
        p.reset();
}

void TFrfChartStack::MagnitudeValues(const std::vector<double>& abs, bool decibels,
                                     std::vector<double>& y) {
    // The output always has one entry per input magnitude.
    y.resize(abs.size());
    if (!decibels) {
        std::copy(abs.begin(), abs.end(), y.begin());
        return;
    }
    // When Log10Of reports true its values stand; otherwise each magnitude not above zero, NaN
    // included, becomes NaN, a gap in the line.
    if (Log10Of(abs.data(), y.data(), abs.size(), 20)) return;
    for (size_t k = 0; k < abs.size(); ++k)
        if (!(abs[k] > 0)) y[k] = std::numeric_limits<double>::quiet_NaN();
}

void TFrfChartStack::PhaseValues(const TVec& h, std::vector<double>& y) {
    const int lines = h.Length();
    y.resize(lines > 1 ? lines - 1 : 0);
    const double* v = h.Values();
    if (h.Complex()) {
        if (lines > 1) ArgOf(v + 2, y.data(), y.size(), 180 / M_PI);
    } else {
        for (int k = 1; k < lines; ++k)
            y[k - 1] = v[k] < 0 ? 180.0 : 0.0;
    }
}

void TFrfChartStack::SetFrf(const TVec& h, const TVec* coherence, double hzRes, const QString& unit,
                            bool showCoherence, double bandTopHz) {
    ClearUpperVectorState(); // the per-line maths below; see there
    const int lines = h.Length();
    const int n = lines > 1 ? lines - 1 : 0;
    // 1025 lines at 0.5 Hz give n = 1024, from 0.5 Hz to 512 Hz.
    FFirstLineHz = n > 0 ? hzRes : 0;
    FLastLineHz = n > 0 ? (lines - 1) * hzRes : 0;
    // A band top that is not finite counts as none (0).
    FBandTopHz = std::isfinite(bandTopHz) ? bandTopHz : 0;
    std::vector<double>& x = FMagnitude->XValues();
    x.resize(n);
    for (int k = 1; k < lines; ++k)
        x[k - 1] = k * hzRes;
    FAbs.resize(n);
    const double* v = h.Values();
    if (h.Complex()) {
        if (n > 0) AbsOf(v + 2, FAbs.data(), n);
    } else {
        for (int k = 1; k < lines; ++k)
            FAbs[k - 1] = std::fabs(v[k]);
    }
    FUnit = unit;
    FillMagnitude();

    PhaseValues(h, FPhaseDegrees);
    std::vector<double>& px = FPhase->XValues();
    std::vector<double>& py = FPhase->YValues();
    TFastLineSeries::SetPhase(px, py, x.data(), FPhaseDegrees.data(), n);
    FPhase->MarkModified();
    FPhase->Refresh();

    // The coherence is drawn only when it is asked for and has at least as many lines as the
    // response; otherwise its chart is emptied.
    const bool coherent = showCoherence && coherence && coherence->Length() >= lines;
    if (coherent) {
        FCoherence->XValues() = x;
        std::vector<double>& c = FCoherence->YValues();
        c.resize(n);
        for (int k = 1; k < lines; ++k)
            c[k - 1] = (*coherence)[k];
    } else {
        FCoherence->XValues().clear();
        FCoherence->YValues().clear();
    }
    FCoherence->MarkModified();
    FCoherence->Refresh();
    // The note shows only when there is a response to go with it.
    FCoherenceNote->setVisible(!coherent && n > 0);
    ShowUnit();
    ShowHome();
    Repaint();
}

void TFrfChartStack::Clear() {
    for (TChartSeries* s :
         {static_cast<TChartSeries*>(FMagnitude.get()), static_cast<TChartSeries*>(FPhase.get()),
          static_cast<TChartSeries*>(FCoherence.get())}) {
        s->Clear();
        s->Refresh();
    }
    FAbs.clear();
    // SetModes with an empty list also clears the mode points and repaints.
    SetModes({});
    FCoherenceNote->setVisible(false);
    ShowHome();
    Repaint();
}

void TFrfChartStack::SetUnit(const QString& unit) {
    FUnit = unit;
    ShowUnit();
    Repaint();
}

double TFrfChartStack::ReadableCeiling(double hz) {
    // Zero, negative, NaN and infinite values are returned unchanged.
    if (!(hz > 0) || !std::isfinite(hz)) return hz;
    static const double steps[] = {1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
    // For 1700 Hz the decade is 1000 and the first step reaching 1.7 is 2, giving 2000.
    const double decade = std::pow(10.0, std::floor(std::log10(hz)));
    for (double s : steps)
        // A hair of tolerance: 2000 Hz is already readable.
        if (s * decade >= hz * (1 - 1e-12)) return s * decade;
    return 10 * decade;
}

std::pair<double, double> TFrfChartStack::HomeRange() const {
    if (FLastLineHz <= 0) {
        // Nothing measured yet: the range the magnitude chart has, on all
        // three; before anything was ever shown, a readable empty axis.
        const TChartAxis& a = FCharts[0]->BottomAxis();
        // The current range is kept if it is at least 1 wide and, on a logarithmic axis, above
        // zero.
        if (a.Maximum() - a.Minimum() >= 1 && (!FLogFrequency || a.Minimum() > 0))
            return {a.Minimum(), a.Maximum()};
        return {FLogFrequency ? 10.0 : 0.0, 1000.0};
    }
    double top = FLastLineHz;
    // With lines up to 512 Hz and a band top of 170 Hz, the ceiling 200 gives 0.5..200 Hz; full
    // range shows up to 512 Hz.
    if (!FFullRange && FBandTopHz > 0) top = std::min(FLastLineHz, ReadableCeiling(FBandTopHz));
    // The top is at least twice the first line, so the range never closes to a point.
    return {FFirstLineHz, std::max(top, FFirstLineHz * 2)};
}

double TFrfChartStack::ChosenTopHz() const {
    if (FLastLineHz <= 0) return 0;
    // Zoomed returns the axis maximum and full range the home top; the band-limited home, like no
    // data, returns 0.
    if (Zoomed()) return FCharts[0]->BottomAxis().Maximum();
    return FFullRange ? HomeRange().second : 0;
}

void TFrfChartStack::ShowHome() {
    const auto [lo, hi] = HomeRange();
    for (TChart* c : FCharts)
        if (!c->Zoomed()) c->BottomAxis().SetMinMax(lo, hi);
}

void TFrfChartStack::SetFullRange(bool on) {
    FFullRange = on;
    // All charts are unzoomed first so that ShowHome reaches each of them.
    UndoZoom();
    ShowHome();
    Repaint();
}

void TFrfChartStack::FillMagnitude() {
    MagnitudeValues(FAbs, FDecibels, FMagnitude->YValues());
    FMagnitude->MarkModified();
    FMagnitude->Refresh();
    FillOverlay();
    ShowModes();
}

void TFrfChartStack::SetOverlay(const std::vector<double>& frequency,
                                const std::vector<std::vector<double>>& magnitudes) {
    FOverlay.clear();
    FOverlayAbs.clear();
    std::vector<double> x;
    for (size_t k = 1; k < frequency.size(); ++k)
        x.push_back(frequency[k]);
    for (const std::vector<double>& m : magnitudes) {
        auto s = std::make_unique<TFastLineSeries>(FCharts[0]);
        s->SetName("FrfOverlay");
        s->SetColor(QColor(175, 175, 175));
        s->XValues() = x;
        // Entries from 1 on are taken; a magnitude of 0 or 1 entries gives none. Each list is then
        // cut or padded with zeros to the frequency count, and in decibels those zeros become
        // gaps.
        FOverlayAbs.emplace_back(m.size() > 1 ? m.begin() + 1 : m.end(), m.end());
        FOverlayAbs.back().resize(x.size(), 0.0);
        FOverlay.push_back(std::move(s));
    }
    // The measurement on show and its modes stay on top.
    FCharts[0]->MoveSeriesToEnd(FMagnitude.get());
    FCharts[0]->MoveSeriesToEnd(FModes.get());
    FillOverlay();
    Repaint();
}

void TFrfChartStack::FillOverlay() {
    for (size_t i = 0; i < FOverlay.size(); ++i) {
        MagnitudeValues(FOverlayAbs[i], FDecibels, FOverlay[i]->YValues());
        FOverlay[i]->MarkModified();
        FOverlay[i]->Refresh();
    }
}

void TFrfChartStack::SetDecibels(bool on) {
    if (on == FDecibels) return;
    // This clears the same state as the start of SetFrf, before the per-line maths of
    // FillMagnitude.
    ClearUpperVectorState();
    FDecibels = on;
    FillMagnitude();
    ShowUnit();
    Repaint();
}

void TFrfChartStack::SetLogFrequency(bool on) {
    FLogFrequency = on;
    for (TChart* c : FCharts) {
        c->BottomAxis().SetLogarithmic(on);
        c->BottomAxis().SetLabelsSeparation(on ? 5 : 10);
    }
    Repaint();
}

QString TFrfChartStack::ModeText(const TMode& mode) {
    // Frequency 12.34 and damping ratio 0.0215 give "12.3 Hz" over "2.15 %".
    return QString("%1 Hz\n%2 %")
        .arg(mode.Frequency, 0, 'f', 1)
        .arg(mode.DampingRatio * 100, 0, 'f', 2);
}

void TFrfChartStack::SetModes(const std::vector<TMode>& modes) {
    FModeList = modes;
    ShowModes();
    Repaint();
}

void TFrfChartStack::ShowModes() {
    FModes->Clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TMode& m : FModeList) {
        // In decibels, a magnitude not above zero gets NaN, as the magnitude line treats it.
        const double y = !FDecibels        ? m.Magnitude
                         : m.Magnitude > 0 ? 20 * std::log10(m.Magnitude)
                                           : nan;
        FModes->AddXY(m.Frequency, y);
    }
    FModes->Refresh();
}

void TFrfChartStack::ShowUnit() {
    // With no unit set the title reads FS/FS.
    const QString unit = FUnit.isEmpty() ? QString("FS/FS") : FUnit;
    FCharts[0]->LeftAxis().SetTitleCaption(FDecibels ? QString("|H| (dB re 1 %1)").arg(unit)
                                                     : QString("|H| (%1)").arg(unit));
}

void TFrfChartStack::ZoomFrequency(double lo, double hi) {
    for (TChart* c : FCharts)
        c->ZoomHorizontal(lo, hi);
}

void TFrfChartStack::UndoZoom() {
    // The flag stops each chart's own undo-zoom callback from fanning out again to the others.
    FFollowing = true;
    for (TChart* c : FCharts)
        c->UndoZoom();
    FFollowing = false;
    // The band may have moved while zoomed.
    ShowHome();
}

void TFrfChartStack::FollowZoom(TChart* from) {
    // A zoom copied from here is not copied again when another chart reports it.
    if (FFollowing) return;
    TChartAxis& a = from->BottomAxis();
    FFollowing = true;
    for (TChart* c : FCharts)
        if (c != from) c->ZoomHorizontal(a.Minimum(), a.Maximum());
    FFollowing = false;
}

void TFrfChartStack::FollowUndoZoom(TChart* from) {
    if (FFollowing) return;
    FFollowing = true;
    for (TChart* c : FCharts)
        if (c != from) c->UndoZoom();
    FFollowing = false;
    // Charts unzoomed by this follow-up take the current home range.
    ShowHome();
}

void TFrfChartStack::Draw() {
    for (TChart* c : FCharts)
        c->Draw();
}

void TFrfChartStack::Repaint() {
    for (TChart* c : FCharts)
        c->Repaint();
}

void TFrfChartStack::SetOverlayColors(const std::vector<QColor>& colors) {
    for (size_t i = 0; i < FOverlay.size() && i < colors.size(); ++i)
        FOverlay[i]->SetColor(colors[i]);
    Repaint();
}

const std::vector<double>& TFrfChartStack::OverlayValues(int i) const {
    // at throws std::out_of_range for a bad index; a negative i becomes a huge size_t and throws
    // as well.
    return FOverlay.at(size_t(i))->YValues();
}
