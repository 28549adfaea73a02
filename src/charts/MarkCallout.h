#pragma once
// TMarkCallout: the text a series shows at one of its points (a mark's
// amplitude). It stands above the point, off it by the arrow length, and is
// moved so that it stays whole inside the plot: beside the point when there
// is no room above it (a peak at the top of the plot), along the edge when
// it would run over a side.

#include <qcustomplot.h>

class TMarkCallout : public QCPItemText {
public:
    TMarkCallout(QCustomPlot* plot, int arrowLength);

    // Where a text of the given size goes for a point, inside bounds. A point
    // outside bounds keeps the text above it (it is clipped with the point).
    static QRectF Place(const QPointF& point, const QSizeF& size, double arrowLength,
                        const QRectF& bounds);
    // Where the text was last drawn, in widget pixels.
    QRectF DrawnRect() const { return FDrawn; }

protected:
    void draw(QCPPainter* painter) override;

private:
    int FArrowLength;
    QRectF FDrawn;
};
