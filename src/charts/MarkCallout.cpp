#include "charts/MarkCallout.h"

#include <algorithm>

namespace {
// Room around the text inside its box.
const QMarginsF TextMargins(2, 1, 2, 1);
} // namespace

TMarkCallout::TMarkCallout(QCustomPlot* plot, int arrowLength)
    : QCPItemText(plot), FArrowLength(arrowLength) {}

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
    if (mainPen().style() != Qt::NoPen || mainBrush().style() != Qt::NoBrush) {
        painter->setPen(mainPen());
        painter->setBrush(mainBrush());
        painter->drawRect(FDrawn);
    }
    painter->setPen(QPen(mainColor()));
    painter->drawText(FDrawn.marginsRemoved(TextMargins), Qt::AlignCenter, this->text());
}
