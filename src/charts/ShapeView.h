#pragma once
// TShapeView: the animated mode shape (TShapePainter) in a widget. Dragging
// with the left button turns the structure (azimuth across, elevation up
// and down), the wheel zooms, and the presets look along an axis or
// isometrically. While playing, a timer moves the phase on by one frame of
// Speed() cycles a second; Step() takes that frame at once, so a test steps
// the animation without waiting for the timer.

#include "charts/ShapePainter.h"

#include <QTimer>
#include <QWidget>

class TShapeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameMs = 40;

    explicit TShapeView(QWidget* parent = nullptr);

    TShapePainter& Painter() { return FPainter; }
    const TShapePainter& Painter() const { return FPainter; }
    // A new structure: no shape, the preset suited to it.
    void SetGeometry(const TShapeGeometry& geometry, TViewPreset preset = vpIsometric);
    // The shape to draw (see TShapePainter::SetShape) and its title.
    void SetShape(const std::vector<TShapeGeometry::TVector>& deflection, const QString& title);
    void ClearShape(const QString& title);

    void SetScale(double fraction);
    double Scale() const { return FPainter.Scale(); }
    void SetPreset(TViewPreset preset);
    void SetView(const TViewAngles& view);
    const TViewAngles& View() const { return FPainter.View(); }
    void SetZoom(double zoom);
    double Zoom() const { return FPainter.Zoom(); }

    // Cycles a second of the animation.
    void SetSpeed(double cyclesPerSecond) { FSpeed = cyclesPerSecond; }
    double Speed() const { return FSpeed; }
    void SetPlaying(bool on);
    bool Playing() const { return FTimer.isActive(); }
    void SetPhase(double radians);
    double Phase() const { return FPainter.Phase(); }
    // One frame of the animation.
    void Step();

    QSize sizeHint() const override { return {480, 380}; }

signals:
    void PlayingChanged(bool playing);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    TShapePainter FPainter;
    QTimer FTimer;
    double FSpeed = 1;
    QPoint FDragFrom;
    TViewAngles FDragView;
};
