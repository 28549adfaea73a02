/*
 * Draws a stabilisation diagram: one marker series per pole class, a picked series with a dotted
 * vertical line per pick, indicator curves on the logarithmic right axis, and two shaded bands,
 * the fitted one and one that follows a drag. SetDiagram refills the classes and clears the picks;
 * SetSelected, SetIndicator and SetBand refresh only their own part. The order axis is resized
 * before every draw from the plot's height.
 */
#include "charts/StabilisationChart.h"

#include "charts/BandPickTool.h"
#include "charts/ColorBandTool.h"
#include "charts/FastLineSeries.h"
#include "charts/FrequencyPanTool.h"
#include "charts/MarkerSeries.h"
#include "modal/Stabilisation.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Look of one pole class; ClassLooks[c] styles FClass[c], which FillPoles fills with the poles
// whose clamped class is c.
struct TClassLook {
    const char* Name;
    QCPScatterStyle::ScatterShape Shape;
    QColor Color;
    double Size;
    bool Filled;
};

// Order matters: the entry index is the class index.
const TClassLook ClassLooks[4] = {
    {"new", QCPScatterStyle::ssCircle, QColor(165, 165, 165), 5, false},
    {"stable frequency", QCPScatterStyle::ssPlus, QColor(30, 90, 220), 7, false},
    {"+ damping", QCPScatterStyle::ssTriangle, QColor(230, 125, 0), 7, false},
    {"+ shape", QCPScatterStyle::ssDiamond, QColor(0, 150, 60), 8, true},
};
const QColor PickedColor(220, 0, 0);
const QString IndicatorLayer = QStringLiteral("indicator");

} // namespace

TStabilisationChart::TStabilisationChart(QWidget* parent) : TChart(parent) {
    // The mode indicator and the picks' lines lie under the markers.
    addLayer(IndicatorLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);

    BottomAxis().SetTitleCaption("Frequency (Hz)");
    LeftAxis().SetTitleCaption("Model order");
    LeftAxis().SetValuesFormat("0");
    LeftAxis().SetMinMax(0, 1);
    RightAxis().SetVisible(true);
    // Logarithmic, which is why SetIndicator keeps only positive values.
    RightAxis().SetLogarithmic(true);
    RightAxis().SetGridVisible(false);
    BottomAxis().SetMinMax(0, 1);

    // FBand shades the fitted band and FDragBand the band being dragged; both stay inactive until
    // SetBand or a drag.
    FBand = std::make_unique<TColorBandTool>();
    FBand->SetParentChart(this);
    FBand->SetAxisID(caBottom);
    FBand->SetColor(QColor(222, 235, 252));
    FBand->SetActive(false);
    FDragBand = std::make_unique<TColorBandTool>();
    FDragBand->SetParentChart(this);
    FDragBand->SetAxisID(caBottom);
    FDragBand->SetColor(QColor(255, 200, 120));
    FDragBand->SetTransparency(45);
    FDragBand->SetPen(QPen(QColor(230, 125, 0), 1, Qt::DashLine));
    FDragBand->SetActive(false);

    for (int c = 0; c < 4; ++c) {
        const TClassLook& look = ClassLooks[c];
        FClass[c] = std::make_unique<TMarkerSeries>(this, look.Shape);
        FClass[c]->SetTitle(look.Name);
        FClass[c]->SetColor(look.Color);
        FClass[c]->SetMarker(look.Shape, look.Size, look.Filled, c == 2 ? 1.3 : 1);
    }
    FPicked = std::make_unique<TMarkerSeries>(this);
    FPicked->SetTitle("picked");
    FPicked->SetColor(PickedColor);
    FPicked->SetMarker(QCPScatterStyle::ssCircle, 16, false, 2);

    // The legend in a row of its own above the plot, where it hides no pole.
    plotLayout()->insertRow(0);
    axisRect()->insetLayout()->take(legend);
    plotLayout()->addElement(0, 0, legend);
    plotLayout()->setRowStretchFactor(0, 0.001);
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(4, 2, 4, 0));
    legend->setVisible(true);

    // Placed by axis rect ratio, so it stays centred while the axes zoom and pan; hidden until
    // SetNote gets text.
    FNote = new QCPItemText(this);
    FNote->setClipToAxisRect(true);
    FNote->position->setType(QCPItemPosition::ptAxisRectRatio);
    FNote->position->setCoords(0.5, 0.5);
    FNote->setColor(QColor(110, 110, 110));
    FNote->setVisible(false);

    FPick = std::make_unique<TBandPickTool>();
    FPick->SetParentChart(this);
    FPick->OnClick = [this](int x, int y) {
        if (OnClick) OnClick(BottomAxis().CalcPosPoint(x), LeftAxis().CalcPosPoint(y));
    };
    FPick->OnDragging = [this](double lo, double hi) {
        FDragBand->SetStartValue(lo);
        FDragBand->SetEndValue(hi);
        FDragBand->SetActive(true);
        Draw();
    };
    // Releasing hides the drag band; the fitted band changes only if the receiver calls SetBand.
    FPick->OnBand = [this](double lo, double hi) {
        FDragBand->SetActive(false);
        Repaint();
        if (OnBandDragged) OnBandDragged(lo, hi);
    };
    FPan = std::make_unique<TFrequencyPanTool>();
    FPan->SetParentChart(this);
    FPan->OnPan = [this](double lo, double hi) {
        SetFrequencyRange(lo, hi);
        Repaint();
    };
    // The room for the rings follows the plot's height.
    OnBeforeDraw = [this](TChart*) { PlaceOrderAxis(); };
    OnDoubleClick = [this](TChart*) {
        ShowAllLines();
        Repaint();
    };
}

TStabilisationChart::~TStabilisationChart() {
    // Series and tools go before the plot that draws them.
    for (auto& c : FClass)
        c.reset();
    FPicked.reset();
    FCurves.clear();
    FBand.reset();
    FDragBand.reset();
    FPick.reset();
    FPan.reset();
}

// Old indices may not fit the new poles, so the selection is cleared before FillSelected removes
// the old rings and lines.
void TStabilisationChart::SetDiagram(std::shared_ptr<const TStabilisation> diagram) {
    FDiagram = std::move(diagram);
    FSelected.clear();
    FillPoles();
    FillSelected();
    PlaceOrderAxis();
    Repaint();
}

void TStabilisationChart::SetSelected(const std::vector<int>& poles) {
    FSelected.clear();
    const int count = FDiagram ? int(FDiagram->Poles().size()) : 0;
    // Out of range indices are dropped, all of them with no diagram, so FillSelected can index the
    // poles unchecked; duplicates stay.
    for (int i : poles)
        if (i >= 0 && i < count) FSelected.push_back(i);
    FillSelected();
    Repaint();
}

void TStabilisationChart::FillPoles() {
    for (auto& c : FClass)
        c->Clear();
    if (FDiagram)
        for (const TStabilityPole& p : FDiagram->Poles())
            FClass[std::clamp<int>(p.Stable, scNew, scShape)]->AddXY(p.Frequency, p.Order);
    for (auto& c : FClass)
        c->Refresh();
}

void TStabilisationChart::FillSelected() {
    FPicked->Clear();
    for (QCPItemStraightLine* line : FPickLines)
        removeItem(line);
    FPickLines.clear();
    for (int i : FSelected) {
        const TStabilityPole& p = FDiagram->Poles()[i];
        FPicked->AddXY(p.Frequency, p.Order);
        auto* line = new QCPItemStraightLine(this);
        line->setLayer(IndicatorLayer);
        line->setPen(QPen(PickedColor, 1, Qt::DotLine));
        // A straight line is unbounded, so orders 0 and 1 give a vertical line through the whole
        // plot.
        line->point1->setCoords(p.Frequency, 0);
        line->point2->setCoords(p.Frequency, 1);
        FPickLines.push_back(line);
    }
    FPicked->Refresh();
}

void TStabilisationChart::PlaceOrderAxis() {
    const int top = FDiagram ? FDiagram->MaxOrder() : 0;
    // Room above the highest order for the rings of picked poles, in pixels
    // of the plot as last laid out: a ring's radius and its pen clear of
    // the top however short the view makes the diagram.
    constexpr double RingRoom = 11;
    const int highest = std::max(top, 2);
    const double h = axisRect()->height();
    // A margin of m orders takes h * m / (highest + m) pixels; asking for RingRoom gives m >=
    // RingRoom * highest / (h - RingRoom). Example: highest 30 and h 50 give 9, an axis of 0..39;
    // h 300 gives 2, raised to 4.
    const double margin =
        h > 2 * RingRoom ? std::max(4.0, std::ceil(RingRoom * highest / (h - RingRoom))) : 4.0;
    LeftAxis().SetMinMax(0, highest + margin);
}

void TStabilisationChart::SetIndicator(const std::vector<double>& frequency,
                                       const std::vector<std::vector<double>>& curves,
                                       const QString& title) {
    while (FCurves.size() > curves.size())
        FCurves.pop_back();
    while (FCurves.size() < curves.size()) {
        auto s = std::make_unique<TFastLineSeries>(this);
        s->SetVertAxis(aRightAxis);
        s->Graph()->setLayer(IndicatorLayer);
        // The largest curve carries the name; the others are its companions.
        if (!FCurves.empty()) s->Graph()->removeFromLegend();
        FCurves.push_back(std::move(s));
    }
    // Taken from curve 0 alone, 0 when it has no point; ShowBand, ShowAllLines and the wheel clamp
    // on FLastLine.
    FFirstLine = FLastLine = 0;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        TFastLineSeries& s = *FCurves[c];
        s.SetColor(c == 0 ? QColor(70, 70, 70) : QColor(150, 150, 150));
        s.SetTitle(title);
        std::vector<double>& x = s.XValues();
        std::vector<double>& y = s.YValues();
        x.clear();
        y.clear();
        const std::size_t n = std::min(frequency.size(), curves[c].size());
        for (std::size_t k = 0; k < n; ++k)
            if (frequency[k] > 0 && curves[c][k] > 0 && std::isfinite(curves[c][k])) {
                x.push_back(frequency[k]);
                y.push_back(curves[c][k]);
            }
        s.MarkModified();
        s.Refresh();
        if (c == 0 && !x.empty()) {
            FFirstLine = x.front();
            FLastLine = x.back();
        }
    }
    RightAxis().SetTitleCaption(title);
    Repaint();
}

void TStabilisationChart::SetBand(double lo, double hi) {
    FBandLow = lo;
    FBandHigh = hi;
    FBand->SetStartValue(lo);
    FBand->SetEndValue(hi);
    FBand->SetActive(hi > lo);
    Repaint();
}

void TStabilisationChart::SetFrequencyRange(double lo, double hi) {
    // NaN fails hi > lo, so empty, inverted and non-finite ranges are all refused, leaving the
    // axis as it was.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    BottomAxis().SetMinMax(lo, hi);
}

void TStabilisationChart::ShowBand() {
    double lo = FBandLow, hi = FBandHigh;
    if (!(hi > lo)) {
        ShowAllLines();
        return;
    }
    // Example: band 100..200 Hz becomes 95..205, capped at FLastLine when there are lines and
    // floored at 0.
    const double margin = 0.05 * (hi - lo);
    lo -= margin;
    hi += margin;
    if (FLastLine > FFirstLine) hi = std::min(hi, FLastLine);
    SetFrequencyRange(std::max(lo, 0.0), hi);
}

void TStabilisationChart::ShowAllLines() {
    // Starts at 0, not FFirstLine; without lines the bare band is shown, and with neither nothing
    // changes.
    if (FLastLine > FFirstLine)
        SetFrequencyRange(0, FLastLine);
    else if (FBandHigh > FBandLow)
        SetFrequencyRange(FBandLow, FBandHigh);
}

void TStabilisationChart::SetNote(const QString& text) {
    FNote->setText(text);
    FNote->setVisible(!text.isEmpty());
    Repaint();
}

QPointF TStabilisationChart::PolePixel(int pole) const {
    if (!FDiagram || pole < 0 || pole >= int(FDiagram->Poles().size())) return {};
    const TStabilityPole& p = FDiagram->Poles()[pole];
    return {xAxis->coordToPixel(p.Frequency), yAxis->coordToPixel(p.Order)};
}

double TStabilisationChart::PixelsPerHz() const {
    const QCPRange r = xAxis->range();
    return r.size() > 0 ? axisRect()->width() / r.size() : 1.0;
}

double TStabilisationChart::PixelsPerOrder() const {
    const QCPRange r = yAxis->range();
    return r.size() > 0 ? axisRect()->height() / r.size() : 1.0;
}

int TStabilisationChart::ClassCount(int stable) const {
    return stable >= 0 && stable < 4 ? FClass[stable]->Count() : 0;
}

void TStabilisationChart::wheelEvent(QWheelEvent* e) {
    // 120 is one notch in Qt's angle units; smaller partial deltas round to 0 and are passed on.
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0) {
        e->ignore();
        return;
    }
    // Round the frequency under the pointer: a notch up shows 80 %.
    const QCPRange r = xAxis->range();
    const double at = xAxis->pixelToCoord(e->position().x());
    const double f = std::pow(0.8, notches);
    // The frequency under the pointer stays put: range 0..1000, pointer at 400, one notch up gives
    // 80..880; one down gives -100..1150.
    double lo = at - (at - r.lower) * f, hi = at + (r.upper - at) * f;
    // Clamped only when the indicator has lines; a range the clamp leaves empty is refused.
    if (FLastLine > 0) {
        lo = std::max(lo, 0.0);
        hi = std::min(hi, FLastLine);
    }
    SetFrequencyRange(lo, hi);
    Repaint();
    e->accept();
}
