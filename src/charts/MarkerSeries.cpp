/*
 * Draws a series as unconnected points that share one marker. ConfigureGraph renders the marker
 * once into a transparent square pixmap, sized from the marker's size and pen width, and the graph
 * stamps that pixmap at every point. SetMarker stores the style and rebuilds the pixmap at once
 * only when a graph already exists.
 */
#include "charts/MarkerSeries.h"

#include <cmath>

TMarkerSeries::TMarkerSeries(TChart* chart, QCPScatterStyle::ScatterShape shape) : FShape(shape) {
    if (chart) SetParentChart(chart);
}

TMarkerSeries::~TMarkerSeries() {
    SetParentChart(nullptr);
}

void TMarkerSeries::SetMarker(QCPScatterStyle::ScatterShape shape, double size, bool filled,
                              double penWidth) {
    FShape = shape;
    FSize = size;
    FFilled = filled;
    FPenWidth = penWidth;
    if (FGraph) ConfigureGraph();
}

void TMarkerSeries::ConfigureGraph() {
    FGraph->setLineStyle(QCPGraph::lsNone);
    FGraph->setPen(QPen(FColor, FPenWidth));
    // The marker drawn once into a small image, which is then copied to
    // every point: far quicker than drawing the shape thousands of times.
    const QCPScatterStyle shape(FShape, QPen(FColor, FPenWidth),
                                FFilled ? QBrush(FColor) : QBrush(Qt::NoBrush), FSize);
    // Width is the marker plus its pen on both sides, plus a 2 px margin. For example, size 6 and
    // pen 1 give ceil(8) + 2 = 10 px, with the shape centred at 5.0.
    const int side = int(std::ceil(FSize + 2 * FPenWidth)) + 2;
    QPixmap marker(side, side);
    marker.fill(Qt::transparent);
    {
        QCPPainter p(&marker);
        p.setRenderHint(QPainter::Antialiasing, true);
        shape.applyTo(&p, QPen(FColor, FPenWidth));
        shape.drawShape(&p, side / 2.0, side / 2.0);
    }
    FGraph->setScatterStyle(QCPScatterStyle(marker));
    // With adaptive sampling off, every point gets its marker instead of a thinned subset.
    FGraph->setAdaptiveSampling(false);
    FGraph->setAntialiasedScatters(false);
}
