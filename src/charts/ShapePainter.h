#pragma once
// TShapePainter: a mode shape drawn on the test's geometry, seen in an
// orthographic projection (ShapeProjection.h). The undeformed structure is
// drawn in light grey; over it the deformed one, every point moved by its
// displacement in the shape times Scale() times cos(Phase()), its lines and
// points coloured by that signed displacement (blue down, green still, red
// up, relative to the largest), with a colour scale and the axes' triad.
// Points no FRF measured are hollow and do not move. The frame holds the
// structure at either extreme of its motion, so an animation does not jump.
//
// Paint draws onto any painter (a widget, an image) with no window system:
// the shape view and the command line's pictures share it.

#include "charts/ShapeProjection.h"
#include "modal/ShapeGeometry.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

class TShapePainter {
public:
    // Drawn instead of the structure when there is nothing to show a shape on.
    static constexpr const char* NoPointsNote =
        "No geometry: the test has no points to draw the shape on";
    static constexpr const char* OnePointNote =
        "One FRF: a mode shape needs FRFs at several points (a modal test)";

    void SetGeometry(const TShapeGeometry& geometry);
    const TShapeGeometry& Geometry() const { return FGeometry; }
    // One displacement per point of the geometry (missing ones are zero);
    // scaled so that the largest is 1. Empty: the undeformed structure only.
    void SetShape(const std::vector<TShapeGeometry::TVector>& deflection);
    bool HasShape() const { return !FDeflection.empty(); }
    const std::vector<TShapeGeometry::TVector>& Deflection() const { return FDeflection; }

    // The largest displacement drawn, as a fraction of the structure's size.
    double Scale() const { return FScale; }
    void SetScale(double fraction) { FScale = fraction; }
    double Phase() const { return FPhase; } // radians
    void SetPhase(double radians) { FPhase = radians; }
    const TViewAngles& View() const { return FView; }
    void SetView(const TViewAngles& view) { FView = view; }
    // 1 fits the structure to the area; 2 draws it twice as large.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom) { FZoom = zoom; }
    void SetTitle(const QString& title) { FTitle = title; }
    const QString& Title() const { return FTitle; }
    // A line under the title (what the picture lacks, say).
    void SetNote(const QString& note) { FNote = note; }
    const QString& Note() const { return FNote; }

    void Paint(QPainter& painter, const QRectF& area) const;

    // Where point i is drawn in the last painted area (deformed).
    QPointF PointPixel(int i) const;

    // The colour of a signed displacement in -1..1.
    static QColor DisplacementColor(double value);

private:
    TShapeGeometry FGeometry;
    std::vector<TShapeGeometry::TVector> FDeflection;
    std::vector<double> FValue; // signed size of each point's displacement, -1..1
    double FScale = 0.15, FPhase = 0, FZoom = 1;
    TViewAngles FView;
    QString FTitle, FNote;
    mutable std::vector<QPointF> FDrawn;
};
