#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Draw(int index, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    switch (index) {
    case 0: // start: a green disc with a play triangle
        p.setPen(QPen(QColor(20, 110, 40), 1.2));
        p.setBrush(QColor(46, 160, 67));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(9.5, 7), QPointF(17, 12), QPointF(9.5, 17)}));
        break;
    case 1: // stop: a red disc with a square
        p.setPen(QPen(QColor(140, 20, 20), 1.2));
        p.setBrush(QColor(210, 45, 45));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 8, 8, 8));
        break;
    case 2: { // searching: an amber trigger level crossed by a pulse
        p.setPen(QPen(QColor(190, 120, 0), 1.2));
        p.setBrush(QColor(255, 190, 40));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path(QPointF(5, 14));
        path.lineTo(9, 14);
        path.lineTo(11.5, 6.5);
        path.lineTo(14, 17);
        path.lineTo(16, 14);
        path.lineTo(19, 14);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case 3: { // reset: a blue disc with a circular arrow
        p.setPen(QPen(QColor(20, 70, 150), 1.2));
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(7, 7, 10, 10), 100 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(10.5, 4.2), QPointF(15, 7.2), QPointF(10.5, 10)}));
        break;
    }
    case 4: { // save: a disk
        p.setPen(QPen(QColor(40, 50, 70), 1.2));
        p.setBrush(QColor(70, 90, 130));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 235, 245));
        p.drawRect(QRectF(7, 3.6, 10, 6));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(6, 13, 12, 7.4));
        p.setBrush(QColor(70, 90, 130));
        p.drawRect(QRectF(13.5, 4.5, 2, 4));
        break;
    }
    default:
        break;
    }
    return pm;
}

} // namespace

QIcon TToolIcons::Icon(int index) {
    if (index < 0 || index >= Count) return QIcon();
    // Drawn once: a button switches its image at every capture, and a new
    // icon each time would leave its rendered variants behind in Qt's pixmap
    // cache until that is full.
    static QIcon icons[Count];
    QIcon& icon = icons[index];
    if (icon.isNull())
        for (int size : {20, 24, 40, 48}) icon.addPixmap(Draw(index, size));
    return icon;
}
