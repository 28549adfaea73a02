/*
 * Qt widget that holds a TShapePainter, forwards each setter to it and repaints. A QTimer firing
 * every FrameMs advances the phase through Step. Mouse drags turn the view relative to the angles
 * saved at the press, and wheel notches scale the zoom.
 */
#include "charts/ShapeView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

TShapeView::TShapeView(QWidget* parent) : QWidget(parent) {
    // Tells Qt the paint event covers the whole widget, so Qt does not clear the background before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    FTimer.setInterval(FrameMs);
    connect(&FTimer, &QTimer::timeout, this, &TShapeView::Step);
}

void TShapeView::SetGeometry(const TShapeGeometry& geometry, TViewPreset preset) {
    FPainter.SetGeometry(geometry);
    FPainter.SetView(PresetView(preset));
    FPainter.SetZoom(1);
    update();
}

void TShapeView::SetShape(const std::vector<TShapeGeometry::TVector>& deflection,
                          const QString& title) {
    FPainter.SetShape(deflection);
    FPainter.SetTitle(title);
    update();
}

void TShapeView::ClearShape(const QString& title) {
    FPainter.SetShape({});
    FPainter.SetTitle(title);
    update();
}

void TShapeView::SetScale(double fraction) {
    FPainter.SetScale(fraction);
    update();
}

void TShapeView::SetPreset(TViewPreset preset) {
    SetView(PresetView(preset));
}

void TShapeView::SetView(const TViewAngles& view) {
    FPainter.SetView(view);
    update();
}

void TShapeView::SetZoom(double zoom) {
    // The clamp stops repeated wheel notches from zooming without limit.
    FPainter.SetZoom(std::clamp(zoom, 0.2, 20.0));
    update();
}

void TShapeView::SetPlaying(bool on) {
    // No PlayingChanged is emitted when the state does not change.
    if (on == Playing()) return;
    if (on)
        FTimer.start();
    else
        FTimer.stop();
    emit PlayingChanged(on);
}

void TShapeView::SetPhase(double radians) {
    // std::remainder keeps the phase within -pi..pi, so it does not grow without bound while
    // playing.
    FPainter.SetPhase(std::remainder(radians, 2 * M_PI));
    update();
}

void TShapeView::Step() {
    // At 1 cycle a second and 40 ms frames, each step adds 2*pi*0.04, about 0.251 rad, so 25 steps
    // make one cycle.
    SetPhase(Phase() + 2 * M_PI * FSpeed * FrameMs / 1000.0);
}

void TShapeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FPainter.Paint(p, rect());
}

void TShapeView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragFrom = e->position().toPoint();
    // Saving the view at the press lets each move apply the total offset from the press, so
    // rounding does not build up over many small moves.
    FDragView = View();
}

void TShapeView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Half a degree a pixel; the elevation stops at the poles.
    const QPoint d = e->position().toPoint() - FDragFrom;
    TViewAngles v = FDragView;
    // Dragging 100 px right lowers the azimuth by 50 degrees; remainder keeps it within -180..180.
    v.Azimuth = std::remainder(v.Azimuth - 0.5 * d.x(), 360.0);
    v.Elevation = std::clamp(v.Elevation + 0.5 * d.y(), -90.0, 90.0);
    SetView(v);
}

void TShapeView::wheelEvent(QWheelEvent* e) {
    // Integer division by 120, one standard wheel notch. Smaller deltas give 0 and the event is
    // ignored, which lets Qt pass it on to the parent.
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0) {
        e->ignore();
        return;
    }
    // Each notch multiplies the zoom by 1.2, so two notches back divide it by 1.44.
    SetZoom(Zoom() * std::pow(1.2, notches));
    e->accept();
}
