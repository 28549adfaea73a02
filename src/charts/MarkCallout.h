#pragma once
// TMarkCallout: the text a series shows at one of its points (a mark's
// amplitude). It stands above the point, off it by the arrow length, and is
// moved so that it stays whole inside the plot: beside the point when there
// is no room above it (a peak at the top of the plot), along the edge when
// it would run over a side. Given the callout drawn before it (marks of one
// series, drawn in order), it keeps clear of that one and those before it;
// given the series' points as well, it keeps clear of them too (a mode's
// label never hides another mode's peak) and is never left out.

#include <qcustomplot.h>
#include <memory>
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
    // The first place inside bounds, clear of taken (a pixel between) and of
    // every point of keepClear: above the point, above to its right or left,
    // level with it right or left, below; then the same further off. None
    // clear: where Place puts it, so the text still shows.
    static QRectF PlaceClear(const QPointF& point, const QSizeF& size, double arrowLength,
                             const QRectF& bounds, const std::vector<QRectF>& taken,
                             const std::vector<QPointF>& keepClear);
    // The points (in the plot's coordinates) its text must not cover; set,
    // the callout is placed with PlaceClear.
    void SetKeepClear(std::shared_ptr<const std::vector<QPointF>> points) {
        FKeepClear = std::move(points);
    }
    // Where the text was last drawn, in widget pixels; empty when left out.
    QRectF DrawnRect() const { return FDrawn; }

protected:
    void draw(QCPPainter* painter) override;

private:
    int FArrowLength;
    const TMarkCallout* FPrevious;
    std::shared_ptr<const std::vector<QPointF>> FKeepClear;
    QRectF FDrawn;
};
