#pragma once
// TChart: the chart control. It keeps the series and tools that belong to it
// and six axes by index, draws through QCustomPlot, delivers before-draw and
// after-draw events and the mouse to its active tools, and zooms with a
// rectangle dragged with the left button (dragging up and left undoes it).
// Repaint requests made while the chart draws are ignored, so tools may
// change series inside the before-draw event.

#include <qcustomplot.h>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "charts/ChartAxis.h"
#include "charts/ChartTypes.h"

class QRubberBand;
class TChartSeries;
class TChartTool;

class TChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // Series in drawing order. Series register themselves (SetParentChart).
    int SeriesCount() const { return int(FSeries.size()); }
    TChartSeries* Series(int index) const { return FSeries[index]; }
    int SeriesIndex(const TChartSeries* s) const;
    // Move a series to the end of the list so that it is drawn on top.
    void MoveSeriesToEnd(TChartSeries* s);

    int ToolCount() const { return int(FTools.size()); }
    TChartTool* Tool(int index) const { return FTools[index]; }

    TChartAxis& Axis(int index) { return *FAxes[index]; }
    TChartAxis& BottomAxis() { return *FAxes[caBottom]; }
    TChartAxis& TopAxis() { return *FAxes[caTop]; }
    TChartAxis& LeftAxis() { return *FAxes[caLeft]; }
    TChartAxis& RightAxis() { return *FAxes[caRight]; }

    // Drawing.
    void Repaint(); // queued draw; ignored while drawing
    void Draw();    // draw now
    bool Drawing() const { return FDrawing; }
    int DrawCount() const { return FDrawCount; }

    // Zoom.
    bool Zoomed() const { return FZoomed; }
    void ZoomRect(const QRect& pixels);
    // Zoom of the horizontal axes only, to lo..hi (values); the vertical
    // axes keep their ranges. UndoZoom returns to the ranges before the
    // first zoom. Raises no OnZoom: charts that share an axis follow each
    // other through it.
    void ZoomHorizontal(double lo, double hi);
    void UndoZoom();

    // Last pointer position over the chart, in widget pixels.
    bool MousePosition(QPoint& pos) const;
    void SetMousePosition(const QPoint& pos);

    // Mouse entry points (the Qt handlers translate into these).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    std::function<void(TChart*)> OnBeforeDraw;
    std::function<void(TChart*)> OnAfterDraw;
    std::function<void(TChart*)> OnZoom;
    std::function<void(TChart*)> OnUndoZoom;
    // A double click of the left button that no tool took.
    std::function<void(TChart*)> OnDoubleClick;
    // An error escaping a mouse handler of a tool (for example a peak filter
    // the spectrum does not support). Without a handler a message box shows it.
    std::function<void(TChart*, const std::exception&)> OnError;

    // Registration (called by series and tools).
    void InsertSeries(TChartSeries* s);
    void RemoveSeries(TChartSeries* s);
    void InsertTool(TChartTool* t);
    void RemoveTool(TChartTool* t);
    // Deliver a chart event to one tool (used to re-send before-draw).
    void SendToolEvent(TChartTool* t, TChartToolEvent event);

protected:
    // A series of this chart is being destroyed.
    virtual void Notification(TChartSeries* removed);

    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    template <class F> void Guarded(F&& f);
    void DoBeforeDraw();
    void DoAfterDraw();
    static TShiftState ShiftOf(const QMouseEvent* e);
    static TMouseButton ButtonOf(const QMouseEvent* e);

    struct TSavedAxis {
        double Min, Max;
        bool AutoMin, AutoMax;
    };

    std::array<std::unique_ptr<TChartAxis>, 6> FAxes;
    std::vector<TChartSeries*> FSeries;
    std::vector<TChartTool*> FTools;
    bool FDrawing = false;
    QSize FLaidOutSize; // the size the axes were last laid out at
    bool FRepaintQueued = false;
    int FDrawCount = 0;
    bool FZoomed = false;
    std::array<TSavedAxis, 4> FSavedAxes{};
    TChartTool* FMouseTool = nullptr;
    bool FZooming = false;
    QPoint FZoomStart;
    QRubberBand* FRubberBand = nullptr;
    QPoint FMousePos;
    bool FMouseKnown = false;
};
