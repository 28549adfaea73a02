/*
 * Shows a square matrix of values in 0..1 as a shaded grid. The setters store the matrix, labels,
 * title or note and schedule a repaint; paintEvent hands everything to the static Paint, which
 * other painters can call too. Paint lays out the title, row labels on the left, the grid, column
 * labels below it (upright or turned) and a colour scale on the right, all shaded through
 * CellColor.
 */
#include "charts/MacChart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TMacChart::TMacChart(QWidget* parent) : QWidget(parent) {
    // Paint fills its whole rect white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMacChart::SetMac(const std::vector<std::vector<double>>& mac, const QStringList& labels) {
    FMac = mac;
    FLabels = labels;
    update();
}

void TMacChart::SetTitle(const QString& title) {
    FTitle = title;
    update();
}

void TMacChart::SetNote(const QString& note) {
    FNote = note;
    update();
}

void TMacChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p, rect(), FMac, FLabels, FTitle, FNote);
}

QColor TMacChart::CellColor(double value) {
    // NaN and infinity read as 0. Each channel moves linearly from white to the blue: 0.5 gives
    // (136, 154, 198).
    const double v = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    // White to a deep blue, through a light one.
    const QColor lo(255, 255, 255), hi(16, 52, 140);
    auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * v)); };
    return QColor(mix(lo.red(), hi.red()), mix(lo.green(), hi.green()), mix(lo.blue(), hi.blue()));
}

void TMacChart::Paint(QPainter& p, const QRectF& area, const std::vector<std::vector<double>>& mac,
                      const QStringList& labels, const QString& title, const QString& note) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(area, Qt::white);
    QFont font = p.font();
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(font.pointSizeF() + 1);
    const QFontMetricsF fm(font), fmBold(bold);
    const double pad = 8;
    // The title, grid and labels are laid out in this rect, which shrinks from the top as the
    // title takes its row.
    QRectF free = area.adjusted(pad, pad, -pad, -pad);

    p.setFont(bold);
    p.setPen(Qt::black);
    const QRectF titleRect(free.left(), free.top(), free.width(), fmBold.height());
    p.drawText(titleRect, Qt::AlignCenter, title);
    free.setTop(titleRect.bottom() + pad);
    p.setFont(font);

    const int n = int(mac.size());
    if (n == 0) {
        p.setPen(QColor(110, 110, 110));
        p.drawText(free, Qt::AlignCenter | Qt::TextWordWrap,
                   note.isEmpty() ? QString("No modes picked") : note);
        p.restore();
        return;
    }
    // Modes beyond the labels given are numbered from 1.
    auto label = [&](int i) { return i < labels.size() ? labels[i] : QString::number(i + 1); };
    double labelWidth = 0;
    for (int i = 0; i < n; ++i)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(label(i)));
    // The colour scale on the right: a bar and its three values.
    const double barWidth = 14, barGap = 12;
    // The width of "0.5" stands for the scale labels' width.
    const double scaleWidth = barGap + barWidth + 6 + fm.horizontalAdvance("0.5");
    // Column labels stand upright when they fit across a cell, else turn.
    const double cellRoom =
        std::min(free.width() - labelWidth - pad - scaleWidth, free.height() - fm.height() - pad);
    double cell = std::max(4.0, cellRoom / n);
    const bool upright = labelWidth + 4 < cell;
    const double columnLabels = upright ? fm.height() : labelWidth;
    cell = std::max(4.0, std::min(free.width() - labelWidth - pad - scaleWidth,
                                  free.height() - columnLabels - pad) /
                             n);
    const double gridSize = cell * n;
    // Centres the block of labels, pad, grid and scale across the free width.
    const double left = free.left() +
                        (free.width() - (labelWidth + pad + gridSize + scaleWidth)) / 2 +
                        labelWidth + pad;
    const QRectF grid(left, free.top(), gridSize, gridSize);

    QFont cellFont = font;
    // The value font is about a third of a cell, from 5 pt up to the base size.
    cellFont.setPointSizeF(std::clamp(cell / 3.4, 5.0, font.pointSizeF()));
    const QFontMetricsF fmCell(cellFont);
    // Values are written only where "0.00" fits with 2 px to spare.
    const bool values = fmCell.horizontalAdvance("0.00") + 2 < cell;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // A row shorter than n reads 0 in its missing cells.
            const double v = c < int(mac[r].size()) ? mac[r][c] : 0;
            const QRectF cellRect(grid.left() + c * cell, grid.top() + r * cell, cell, cell);
            p.fillRect(cellRect, CellColor(v));
            if (!values) continue;
            p.setFont(cellFont);
            // White text on the darker cells.
            p.setPen(v > 0.55 ? Qt::white : Qt::black);
            p.drawText(cellRect, Qt::AlignCenter, QString::number(v, 'f', 2));
        }
    // Pen width 0 draws cosmetic one-pixel lines.
    p.setPen(QPen(QColor(150, 150, 150), 0));
    for (int i = 0; i <= n; ++i) {
        p.drawLine(QPointF(grid.left(), grid.top() + i * cell),
                   QPointF(grid.right(), grid.top() + i * cell));
        p.drawLine(QPointF(grid.left() + i * cell, grid.top()),
                   QPointF(grid.left() + i * cell, grid.bottom()));
    }
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < n; ++i) {
        // Row labels end at the grid's left edge, one pad away.
        const QRectF row(free.left(), grid.top() + i * cell, left - pad - free.left(), cell);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, label(i));
        const double x = grid.left() + (i + 0.5) * cell;
        if (upright) {
            p.drawText(QRectF(x - cell / 2, grid.bottom() + 2, cell, fm.height()), Qt::AlignCenter,
                       label(i));
        } else {
            p.save();
            // Turned -90° about the column's centre below the grid, the label reads upward and its
            // right-aligned end meets the grid.
            p.translate(x, grid.bottom() + 3);
            p.rotate(-90);
            p.drawText(QRectF(-labelWidth, -fm.height() / 2, labelWidth, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, label(i));
            p.restore();
        }
    }
    // The scale.
    const QRectF bar(grid.right() + barGap, grid.top(), barWidth, gridSize);
    // One strip per pixel of bar height, from 1 at the top to 0 at the bottom; each strip overlaps
    // the next by a pixel so no gaps show.
    const int steps = std::max(1, int(bar.height()));
    for (int s = 0; s < steps; ++s) {
        const double v = 1.0 - (s + 0.5) / steps;
        p.fillRect(QRectF(bar.left(), bar.top() + s * bar.height() / steps, bar.width(),
                          bar.height() / steps + 1),
                   CellColor(v));
    }
    p.setPen(QPen(QColor(150, 150, 150), 0));
    p.drawRect(bar);
    p.setPen(Qt::black);
    for (double v : {0.0, 0.5, 1.0}) {
        // 0, 0.5 and 1 stand at the bar's bottom, middle and top.
        const double y = bar.bottom() - v * bar.height();
        p.drawText(QRectF(bar.right() + 4, y - fm.height() / 2, scaleWidth, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(v, 'g', 2));
    }
    // Restores the painter as the caller gave it, e.g. one drawing to an image.
    p.restore();
}
