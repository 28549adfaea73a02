/*
 * A QLayout that owns its items in FItems and lays them out in wrapping rows. Arrange is the one
 * routine behind both placing (setGeometry) and measuring (heightForWidth), so the height Qt
 * reserves matches what is placed. minimumSize is the widest item, and sizeHint is everything on
 * one row.
 */
#include "app/FlowLayout.h"

#include <QWidget>
#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), FHSpacing(hSpacing), FVSpacing(vSpacing) {
    // Margins start at zero, so items begin at the rect's corner unless margins are set later.
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout() {
    // The layout owns its items; takeAt gives null once FItems is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) { FItems.append(item); }

QLayoutItem* TFlowLayout::takeAt(int index) {
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

QSize TFlowLayout::minimumSize() const {
    // As narrow as the widest item: the others go to rows of their own.
    QSize size;
    for (const QLayoutItem* item : FItems)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const {
    // One row, all items side by side.
    int width = 0, height = 0;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        // Spacing is added only between visible items, never before the first one.
        width += item->sizeHint().width() + (width > 0 ? FHSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        // An item wider than the area is shrunk to the area's width, so a single item never
        // overflows the row.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // A new row starts only when the current row already holds an item. Example: an area at x
        // 0 and 100 wide holding items 60 and 50 wide. The second item would end at 110 > 100, so
        // it goes to y = 60-item height + FVSpacing.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + FVSpacing;
            rowHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + FHSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    // y began at rect.y() plus the top margin, so the result includes both margins. With no
    // visible items it is just top plus bottom.
    return y + rowHeight - rect.y() + m.bottom();
}
