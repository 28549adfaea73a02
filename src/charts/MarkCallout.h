#pragma once
// TMarkCallout: the text a series shows at one of its points (a mark's
// amplitude). It stands above the point, off it by the arrow length, and is
// moved so that it stays whole inside the plot: beside the point when there
// is no room above it (a peak at the top of the plot), along the edge when
// it would run over a side. Given the callout drawn before it (marks of one
// series, drawn in order), it keeps clear of that one and those before it.

#include <qcustomplot.h>
#include <vector>

class TMarkCallout : public QCPItemText {
public:
    TMarkCallout(QCustomPlot* plot, int arrowLength, const TMarkCallout* previous = nullptr);

    // Where a text of the given size goes for a point, inside bounds. A point
    // outside bounds keeps the text above it (it is clipped with the point).
    static QRectF Place(const QPointF& point, const QSizeF& size, double arrowLength,
                        const QRectF& bounds);
    // r moved up until it clears every rect of taken (with a pixel between);
    // an empty rect when that leaves the top of bounds.
    static QRectF Avoid(QRectF r, const std::vector<QRectF>& taken, const QRectF& bounds);
    // Where the text was last drawn, in widget pixels; empty when left out.
    QRectF DrawnRect() const { return FDrawn; }

protected:
    void draw(QCPPainter* painter) override;

private:
    int FArrowLength;
    const TMarkCallout* FPrevious;
    QRectF FDrawn;
};
