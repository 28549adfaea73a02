#include "charts/MarkCallout.h"

#include <algorithm>

namespace {
// Room around the text inside its box.
const QMarginsF TextMargins(2, 1, 2, 1);
} // namespace

TMarkCallout::TMarkCallout(QCustomPlot* plot, int arrowLength, const TMarkCallout* previous)
    : QCPItemText(plot), FArrowLength(arrowLength), FPrevious(previous) {}

QRectF TMarkCallout::Avoid(QRectF r, const std::vector<QRectF>& taken, const QRectF& bounds) {
    // Each pass lifts r over whatever it still covers; a rect can only go
    // up, so as many passes as rects settle it.
    for (size_t pass = 0; pass <= taken.size(); ++pass) {
        bool moved = false;
        for (const QRectF& t : taken)
            if (!t.isEmpty() && r.intersects(t.adjusted(-1, -1, 1, 1))) {
                r.moveBottom(t.top() - 2);
                moved = true;
            }
        if (!moved) break;
    }
    if (r.top() < bounds.top()) return QRectF();
    return r;
}

QRectF TMarkCallout::Place(const QPointF& point, const QSizeF& size, double arrowLength,
                           const QRectF& bounds) {
    QRectF r(QPointF(point.x() - size.width() / 2, point.y() - arrowLength - size.height()), size);
    // The drawing axis puts its ends up to a pixel outside the plot's rect.
    if (!bounds.adjusted(-1.5, -1.5, 1.5, 1.5).contains(point)) return r;
    if (r.top() < bounds.top()) {
        // No room above: level with the point, to its right or else its left.
        r.moveTop(std::max(bounds.top(), point.y() - size.height() / 2));
        r.moveLeft(point.x() + arrowLength);
        if (r.right() > bounds.right()) r.moveRight(point.x() - arrowLength);
    }
    if (r.left() < bounds.left()) r.moveLeft(bounds.left());
    if (r.right() > bounds.right()) r.moveRight(bounds.right());
    if (r.bottom() > bounds.bottom()) r.moveBottom(bounds.bottom());
    return r;
}

void TMarkCallout::draw(QCPPainter* painter) {
    const QPointF point = position->pixelPosition();
    painter->setFont(mainFont());
    const QRectF text = painter->fontMetrics().boundingRect(
        QRect(), Qt::TextDontClip | Qt::AlignHCenter, this->text());
    const QSizeF size = text.size().grownBy(TextMargins);
    FDrawn = Place(point, size, FArrowLength, clipRect());
    if (FPrevious) {
        std::vector<QRectF> taken;
        for (const TMarkCallout* p = FPrevious; p; p = p->FPrevious)
            taken.push_back(p->FDrawn);
        FDrawn = Avoid(FDrawn, taken, clipRect());
        if (FDrawn.isEmpty()) return;
    }
    if (mainPen().style() != Qt::NoPen || mainBrush().style() != Qt::NoBrush) {
        painter->setPen(mainPen());
        painter->setBrush(mainBrush());
        painter->drawRect(FDrawn);
    }
    painter->setPen(QPen(mainColor()));
    painter->drawText(FDrawn.marginsRemoved(TextMargins), Qt::AlignCenter, this->text());
}
