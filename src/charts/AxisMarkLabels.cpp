/*
 * Draws the axis marks: for each entry whose X falls inside the plot rect, it draws a coloured
 * tick at the plot's bottom edge, a faint dotted line up to the entry's Y when it has a value
 * axis, and its text in its row below the scale labels. Rows() and RowHeight() tell the axis how
 * much room the rows take. draw() records each text rectangle in FDrawn, index for index with
 * FEntries, for DrawnRects().
 */
#include "charts/AxisMarkLabels.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int TickLength = 7;
constexpr int RowGap = 2;
} // namespace

TAxisMarkLabels::TAxisMarkLabels(QCustomPlot* plot, QCPAxis* axis)
    : QCPLayerable(plot, QStringLiteral("axes")), FAxis(axis) {}

int TAxisMarkLabels::Rows() const {
    // The count is one past the highest Row of any entry, so an empty row below the highest still
    // takes room; with no entries it is 0.
    int rows = 0;
    for (const TEntry& e : FEntries)
        rows = std::max(rows, e.Row + 1);
    return rows;
}

int TAxisMarkLabels::RowHeight() const {
    return QFontMetrics(FAxis->tickLabelFont()).height() + RowGap;
}

void TAxisMarkLabels::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    applyAntialiasingHint(painter, false, QCP::aeAxes);
}

void TAxisMarkLabels::draw(QCPPainter* painter) {
    // Reset first so that an early return, or a skipped entry, leaves an empty rect at that index.
    FDrawn.assign(FEntries.size(), QRectF());
    if (FEntries.empty() || !FAxis->visible() || !FAxis->axisRect()) return;
    const QRect plot = FAxis->axisRect()->rect();
    const QFontMetrics fm(FAxis->tickLabelFont());
    // The first row starts below the scale's own labels.
    const int top = plot.bottom() + FAxis->offset() +
                    std::max(FAxis->tickLengthOut(), FAxis->subTickLengthOut()) +
                    FAxis->tickLabelPadding() + fm.height() + RowGap;
    const QRect widget = mParentPlot->viewport();
    painter->setFont(FAxis->tickLabelFont());
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& e = FEntries[i];
        const double x = FAxis->coordToPixel(e.X);
        // Entries outside the plot horizontally, with half a pixel allowed for rounding, are
        // skipped and keep an empty rect.
        if (!std::isfinite(x) || x < plot.left() - 0.5 || x > plot.right() + 0.5) continue;
        QColor faint = e.Color;
        // The dotted line uses the entry's colour at alpha 110 of 255; the tick and the text keep
        // the full colour.
        faint.setAlpha(110);
        if (e.ValueAxis) {
            const double y = std::clamp(e.ValueAxis->coordToPixel(e.Y), double(plot.top()),
                                        double(plot.bottom()));
            if (std::isfinite(y)) {
                painter->setPen(QPen(faint, 1, Qt::DotLine));
                painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, y));
            }
        }
        painter->setPen(QPen(e.Color, 2));
        painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() - TickLength));

        const QSizeF size = fm.boundingRect(e.Text).size() + QSizeF(4, 0);
        // Row r starts r row heights below the first row: with a 13 px font height RowHeight is
        // 15, so row 1 starts 15 px below top. The width carries 4 px of padding.
        QRectF r(QPointF(x - size.width() / 2, top + e.Row * RowHeight()), size);
        // A mark near either end keeps its whole text on the widget.
        if (r.left() < widget.left()) r.moveLeft(widget.left());
        if (r.right() > widget.right()) r.moveRight(widget.right());
        painter->setPen(e.Color);
        painter->drawText(r, Qt::AlignCenter, e.Text);
        FDrawn[i] = r;
    }
}
