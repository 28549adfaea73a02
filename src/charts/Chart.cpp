/*
 * Implements the chart. It builds six axis wrappers, four over QCustomPlot's axes and two with no
 * plot axis, keeps lists of its series and tools, and hooks beforeReplot and afterReplot to run
 * tools, callbacks and axis updates around each replot. Repaint queues one zero-delay draw;
 * FDrawing, set in DoBeforeDraw and cleared in DoAfterDraw, makes Repaint do nothing in between.
 * The Qt mouse handlers translate into MouseDown, MouseMove and MouseUp, which offer each event to
 * the active tools and otherwise drive the rubber-band zoom. The first zoom saves the first four
 * axes so that UndoZoom can restore them.
 */
#include "charts/Chart.h"

#include <QMessageBox>
#include <QRubberBand>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "charts/ChartSeries.h"
#include "charts/ChartTool.h"

namespace {
// A drag shorter than this is a click, not a zoom rectangle.
constexpr int MinZoomPixels = 4;
} // namespace

TChart::TChart(QWidget* parent) : QCustomPlot(parent) {
    FAxes[caBottom] = std::make_unique<TChartAxis>(this, caBottom, xAxis);
    FAxes[caTop] = std::make_unique<TChartAxis>(this, caTop, xAxis2);
    FAxes[caLeft] = std::make_unique<TChartAxis>(this, caLeft, yAxis);
    FAxes[caRight] = std::make_unique<TChartAxis>(this, caRight, yAxis2);
    FAxes[caDepth] = std::make_unique<TChartAxis>(this, caDepth, nullptr);
    FAxes[caDepthTop] = std::make_unique<TChartAxis>(this, caDepthTop, nullptr);
    TopAxis().SetVisible(false);
    RightAxis().SetVisible(false);

    setBackground(Qt::white);
    setMouseTracking(true);
    setNoAntialiasingOnDrag(true);
    // One polyline per graph: faster, and long runs of sub-pixel detail do
    // not drop out of the line.
    setPlottingHint(QCP::phFastPolylines, true);
    // Bands sit between the background and the grid, behind everything else.
    addLayer(QStringLiteral("band"), layer(QStringLiteral("grid")), QCustomPlot::limBelow);
    for (QCPAxis* a : {xAxis, yAxis}) {
        a->grid()->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
        a->setTickLabelFont(font());
    }
    connect(this, &QCustomPlot::beforeReplot, this, &TChart::DoBeforeDraw);
    connect(this, &QCustomPlot::afterReplot, this, &TChart::DoAfterDraw);
}

TChart::~TChart() {
    // Series and tools outlive nothing of ours: the plot deletes its graphs.
    for (TChartSeries* s : FSeries)
        s->ChartDestroyed();
    for (TChartTool* t : FTools)
        t->ChartDestroyed();
    FSeries.clear();
    FTools.clear();
}

int TChart::SeriesIndex(const TChartSeries* s) const {
    auto it = std::find(FSeries.begin(), FSeries.end(), s);
    return it == FSeries.end() ? -1 : int(it - FSeries.begin());
}

void TChart::InsertSeries(TChartSeries* s) {
    // Duplicates are ignored, so a series registered twice is listed once.
    if (SeriesIndex(s) < 0) FSeries.push_back(s);
}

void TChart::RemoveSeries(TChartSeries* s) {
    const int i = SeriesIndex(s);
    if (i < 0) return;
    FSeries.erase(FSeries.begin() + i);
    // Tools hear of a removal only for a registered series; derived charts extend Notification.
    Notification(s);
}

void TChart::Notification(TChartSeries* removed) {
    for (TChartTool* t : FTools)
        t->SeriesRemoved(removed);
}

void TChart::MoveSeriesToEnd(TChartSeries* s) {
    const int i = SeriesIndex(s);
    if (i < 0) return;
    FSeries.erase(FSeries.begin() + i);
    FSeries.push_back(s);
    // Re-adding to its layer puts the graph last in drawing order.
    if (s->Graph()) s->Graph()->setLayer(s->Graph()->layer());
}

void TChart::InsertTool(TChartTool* t) {
    if (std::find(FTools.begin(), FTools.end(), t) == FTools.end()) FTools.push_back(t);
}

void TChart::RemoveTool(TChartTool* t) {
    FTools.erase(std::remove(FTools.begin(), FTools.end(), t), FTools.end());
    // The mouse tool is cleared so it never refers to a removed tool.
    if (FMouseTool == t) FMouseTool = nullptr;
}

void TChart::SendToolEvent(TChartTool* t, TChartToolEvent event) {
    if (t && t->Active()) t->ChartEvent(event);
}

void TChart::Repaint() {
    // While drawing, requests are dropped and the draw in progress shows the changes. Several
    // requests made before the timer fires coalesce into one draw.
    if (FDrawing || FRepaintQueued) return;
    FRepaintQueued = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is checked again because a Draw or replot in between has already cleared it.
        if (FRepaintQueued) Draw();
    });
}

void TChart::Draw() {
    FRepaintQueued = false;
    replot(QCustomPlot::rpImmediateRefresh);
}

void TChart::DoBeforeDraw() {
    FDrawing = true;
    FRepaintQueued = false;
    // A hidden widget gets no resize events; draw at its current size anyway.
    if (viewport() != rect()) setViewport(rect());
    // Tools may add or remove tools or series while handling the event. An
    // error must not leave the drawing half done (or the chart stuck in
    // its drawing state), so it is only logged here.
    const std::vector<TChartTool*> tools = FTools;
    for (TChartTool* t : tools)
        if (std::find(FTools.begin(), FTools.end(), t) != FTools.end()) {
            try {
                SendToolEvent(t, cteBeforeDraw);
            } catch (const std::exception& e) {
                qWarning("chart tool: %s", e.what());
            }
        }
    try {
        if (OnBeforeDraw) OnBeforeDraw(this);
    } catch (const std::exception& e) {
        qWarning("chart: %s", e.what());
    }
    // Series are prepared after the tools and the callback, which may change them, and before the
    // axes take their ranges.
    for (TChartSeries* s : FSeries)
        s->BeforePlot();
    for (auto& a : FAxes) {
        a->AdjustMaxMin();
        a->ApplyToPlot();
    }
    // The tickers were just sized for the axes' lengths of the last layout:
    // after a resize, lay out at the new size and size them again, or the
    // first drawing at a new size has the old size's ticks.
    if (size() != FLaidOutSize) {
        FLaidOutSize = size();
        updateLayout();
        for (auto& a : FAxes)
            a->ApplyToPlot();
    }
}

void TChart::DoAfterDraw() {
    const std::vector<TChartTool*> tools = FTools;
    try {
        for (TChartTool* t : tools)
            if (std::find(FTools.begin(), FTools.end(), t) != FTools.end())
                SendToolEvent(t, cteAfterDraw);
        if (OnAfterDraw) OnAfterDraw(this);
    } catch (const std::exception& e) {
        qWarning("chart: %s", e.what());
    }
    // FDrawing ends only after the after-draw tools, so repaint requests made by them are ignored
    // too.
    ++FDrawCount;
    FDrawing = false;
}

void TChart::ZoomRect(const QRect& pixels) {
    const QRect r = pixels.normalized();
    // Only the first zoom saves the ranges; later zooms keep the originals for UndoZoom.
    if (!FZoomed) {
        for (int i = 0; i < 4; ++i) {
            TChartAxis& a = *FAxes[i];
            FSavedAxes[i] = {a.Minimum(), a.Maximum(), a.AutomaticMinimum(), a.AutomaticMaximum()};
        }
    }
    for (int i = 0; i < 4; ++i) {
        TChartAxis& a = *FAxes[i];
        // Pixel y grows downward, so the rectangle's bottom edge gives the vertical minimum.
        if (a.Horizontal())
            a.SetMinMax(a.CalcPosPoint(r.left()), a.CalcPosPoint(r.right()));
        else
            a.SetMinMax(a.CalcPosPoint(r.bottom()), a.CalcPosPoint(r.top()));
    }
    FZoomed = true;
    if (OnZoom) OnZoom(this);
    Repaint();
}

void TChart::ZoomHorizontal(double lo, double hi) {
    if (!FZoomed) {
        for (int i = 0; i < 4; ++i) {
            TChartAxis& a = *FAxes[i];
            FSavedAxes[i] = {a.Minimum(), a.Maximum(), a.AutomaticMinimum(), a.AutomaticMaximum()};
        }
    }
    for (int i = 0; i < 4; ++i)
        if (FAxes[i]->Horizontal()) FAxes[i]->SetMinMax(lo, hi);
    FZoomed = true;
    Repaint();
}

void TChart::UndoZoom() {
    if (!FZoomed) return;
    for (int i = 0; i < 4; ++i) {
        TChartAxis& a = *FAxes[i];
        a.SetMinimum(FSavedAxes[i].Min);
        a.SetMaximum(FSavedAxes[i].Max);
        a.SetAutomaticMinimum(FSavedAxes[i].AutoMin);
        a.SetAutomaticMaximum(FSavedAxes[i].AutoMax);
    }
    FZoomed = false;
    if (OnUndoZoom) OnUndoZoom(this);
    Repaint();
}

bool TChart::MousePosition(QPoint& pos) const {
    pos = FMousePos;
    return FMouseKnown;
}

void TChart::SetMousePosition(const QPoint& pos) {
    FMousePos = pos;
    FMouseKnown = true;
}

TShiftState TChart::ShiftOf(const QMouseEvent* e) {
    // Keyboard modifiers and the buttons held during the event become flags.
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

TMouseButton TChart::ButtonOf(const QMouseEvent* e) {
    switch (e->button()) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        // Any other button counts as the left one.
        return mbLeft;
    }
}

void TChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    SetMousePosition(QPoint(x, y));
    // Every active tool sees the press. The first that returns true becomes the mouse tool, and
    // when there is one, neither the zoom nor OnDoubleClick starts.
    FMouseTool = nullptr;
    const std::vector<TChartTool*> tools = FTools;
    for (TChartTool* t : tools)
        if (t->Active() && t->ChartMouseEvent(cmeDown, button, shift, x, y) && !FMouseTool)
            FMouseTool = t;
    if (!FMouseTool && button == mbLeft && !(shift & ssDouble)) {
        FZooming = true;
        FZoomStart = QPoint(x, y);
    }
    if (!FMouseTool && button == mbLeft && (shift & ssDouble) && OnDoubleClick) OnDoubleClick(this);
}

void TChart::MouseMove(TShiftState shift, int x, int y) {
    SetMousePosition(QPoint(x, y));
    const std::vector<TChartTool*> tools = FTools;
    for (TChartTool* t : tools)
        if (t->Active()) t->ChartMouseEvent(cmeMove, mbLeft, shift, x, y);
    if (FZooming && (shift & ssLeft)) {
        // The rubber band is created once and reused for later drags.
        if (!FRubberBand) FRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        FRubberBand->setGeometry(QRect(FZoomStart, QPoint(x, y)).normalized());
        FRubberBand->show();
    }
}

void TChart::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    SetMousePosition(QPoint(x, y));
    // The zoom state ends here even if a tool fails below.
    const bool zooming = FZooming && button == mbLeft;
    if (button == mbLeft) FZooming = false;
    if (FRubberBand) FRubberBand->hide();
    const std::vector<TChartTool*> tools = FTools;
    for (TChartTool* t : tools)
        if (t->Active()) t->ChartMouseEvent(cmeUp, button, shift, x, y);
    FMouseTool = nullptr;
    if (!zooming) return;
    const int dx = x - FZoomStart.x(), dy = y - FZoomStart.y();
    // A drag under 4 px in both directions is a click and leaves the zoom alone. Example: from
    // (100,100) to (160,140) zooms; from (160,140) to (100,100), or any drag with dx or dy not
    // positive, undoes the zoom.
    if (std::abs(dx) < MinZoomPixels && std::abs(dy) < MinZoomPixels) return;
    if (dx > 0 && dy > 0)
        ZoomRect(QRect(FZoomStart, QPoint(x, y)));
    else
        UndoZoom();
}

template <class F> void TChart::Guarded(F&& f) {
    // Errors must not leave a Qt event handler.
    try {
        f();
    } catch (const std::exception& e) {
        // Without OnError, the exception's what() is shown in a message box.
        if (OnError)
            OnError(this, e);
        else
            QMessageBox::critical(this, QString(), QString::fromStdString(e.what()));
    }
}

void TChart::mousePressEvent(QMouseEvent* e) {
    Guarded([&] {
        // Pointer positions are truncated to whole pixels.
        MouseDown(ButtonOf(e), ShiftOf(e), int(e->position().x()), int(e->position().y()));
    });
}

void TChart::mouseDoubleClickEvent(QMouseEvent* e) {
    Guarded([&] {
        // A double click arrives as a press with ssDouble added, which tools and MouseDown use to
        // tell it apart.
        MouseDown(ButtonOf(e), ShiftOf(e) | ssDouble, int(e->position().x()),
                  int(e->position().y()));
    });
}

void TChart::mouseMoveEvent(QMouseEvent* e) {
    Guarded([&] { MouseMove(ShiftOf(e), int(e->position().x()), int(e->position().y())); });
}

void TChart::mouseReleaseEvent(QMouseEvent* e) {
    Guarded(
        [&] { MouseUp(ButtonOf(e), ShiftOf(e), int(e->position().x()), int(e->position().y())); });
}

void TChart::wheelEvent(QWheelEvent* e) {
    // The chart zooms only with the rectangle.
    e->ignore();
}
