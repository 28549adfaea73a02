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

QRectF TMarkCallout::PlaceClear(const QPointF& point, const QSizeF& size, double arrowLength,
                                const QRectF& bounds, const std::vector<QRectF>& taken,
                                const std::vector<QPointF>& keepClear) {
    // The marker drawn at a point is a few pixels across.
    constexpr double PointReach = 4;
    auto clear = [&](const QRectF& r) {
        if (!bounds.contains(r)) return false;
        for (const QRectF& t : taken)
            if (!t.isEmpty() && r.intersects(t.adjusted(-1, -1, 1, 1))) return false;
        const QRectF reach = r.adjusted(-PointReach, -PointReach, PointReach, PointReach);
        for (const QPointF& p : keepClear)
            if (reach.contains(p)) return false;
        return true;
    };
    const double w = size.width(), h = size.height(), a = arrowLength;
    const double x = point.x(), y = point.y();
    // Further off in steps of a text's height, until out of the plot.
    const int steps = int(bounds.height() / (h + 2)) + 1;
    for (int k = 0; k <= steps; ++k) {
        const double up = k * (h + 2);
        const QPointF corners[] = {
            {x - w / 2, y - a - h - up}, {x + a / 2, y - a - h - up}, {x - a / 2 - w, y - a - h - up},
            {x + a, y - h / 2 - up},     {x - a - w, y - h / 2 - up}, {x + a / 2, y + a + up},
            {x - a / 2 - w, y + a + up}, {x - w / 2, y + a + up},
        };
        for (const QPointF& c : corners) {
            QRectF r(c, size);
            // Along the side rather than over it.
            if (r.left() < bounds.left()) r.moveLeft(bounds.left());
            if (r.right() > bounds.right()) r.moveRight(bounds.right());
            if (clear(r)) return r;
        }
    }
    return Place(point, size, arrowLength, bounds);
}

void TMarkCallout::draw(QCPPainter* painter) {
    const QPointF point = position->pixelPosition();
    painter->setFont(mainFont());
    const QRectF text = painter->fontMetrics().boundingRect(
        QRect(), Qt::TextDontClip | Qt::AlignHCenter, this->text());
    const QSizeF size = text.size().grownBy(TextMargins);
    if (FKeepClear) {
        std::vector<QRectF> taken;
        for (const TMarkCallout* p = FPrevious; p; p = p->FPrevious)
            taken.push_back(p->FDrawn);
        std::vector<QPointF> points;
        for (const QPointF& p : *FKeepClear)
            points.push_back({position->keyAxis()->coordToPixel(p.x()),
                              position->valueAxis()->coordToPixel(p.y())});
        FDrawn = PlaceClear(point, size, FArrowLength, clipRect(), taken, points);
    } else {
        FDrawn = Place(point, size, FArrowLength, clipRect());
    }
    if (FPrevious && !FKeepClear) {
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
