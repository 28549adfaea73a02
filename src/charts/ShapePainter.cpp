/*
 * Holds a geometry and a normalised deflection and paints them into a rectangle. The title and
 * note rows come first, then the projected structure, at rest in grey dashes and deformed in
 * displacement colours, then the axis triad and a colour bar. SetGeometry clears any shape,
 * because SetShape sizes the deflection from the geometry's point count; the shape must therefore
 * be set after its geometry. Paint records each point's drawn pixel in FDrawn, which PointPixel
 * reads until the next Paint.
 */
#include "charts/ShapePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

const QColor Undeformed(200, 200, 200);
const QColor Outline(60, 60, 60);

} // namespace

void TShapePainter::SetGeometry(const TShapeGeometry& geometry) {
    FGeometry = geometry;
    FDeflection.clear();
    FValue.clear();
}

void TShapePainter::SetShape(const std::vector<TShapeGeometry::TVector>& deflection) {
    FDeflection.clear();
    FValue.clear();
    if (deflection.empty()) return;
    const std::size_t n = FGeometry.Points().size();
    // The deflection is padded with zeros or cut to the geometry's point count, so that index i
    // always matches point i.
    FDeflection.assign(n, {0, 0, 0});
    std::copy_n(deflection.begin(), std::min(n, deflection.size()), FDeflection.begin());
    double largest = 0;
    std::array<double, 3> power{};
    for (const auto& d : FDeflection) {
        largest = std::max(largest, std::hypot(d[0], d[1], d[2]));
        for (int a = 0; a < 3; ++a)
            power[a] += d[a] * d[a];
    }
    // Normalises so the longest displacement has length 1; for example, lengths 2 and 0.5 become 1
    // and 0.25. An all-zero shape stays zero.
    if (largest > 0)
        for (auto& d : FDeflection)
            for (double& v : d)
                v /= largest;
    // The colour's sign: along the axis the shape moves most in.
    const int main = int(std::max_element(power.begin(), power.end()) - power.begin());
    for (const auto& d : FDeflection) {
        const double size = std::hypot(d[0], d[1], d[2]);
        // The magnitude is the full length and only the sign comes from the main axis: (0.6, -0.8,
        // 0) with Y as the main axis gives -1.
        FValue.push_back(d[main] < 0 ? -size : size);
    }
}

QColor TShapePainter::DisplacementColor(double value) {
    // A rainbow from blue (-1) through cyan, green (0) and yellow to red (+1).
    const double t = (std::clamp(value, -1.0, 1.0) + 1) / 2;
    static const QColor stops[] = {QColor(20, 40, 210), QColor(0, 170, 220), QColor(20, 165, 60),
                                   QColor(235, 190, 0), QColor(215, 25, 20)};
    const double at = t * 4;
    // Capping i at 3 keeps t = 1 in the last segment with f = 1, giving the red stop exactly.
    const int i = std::min(3, int(at));
    const double f = at - i;
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    return QColor(int(a.red() + (b.red() - a.red()) * f),
                  int(a.green() + (b.green() - a.green()) * f),
                  int(a.blue() + (b.blue() - a.blue()) * f));
}

QPointF TShapePainter::PointPixel(int i) const {
    return i >= 0 && i < int(FDrawn.size()) ? FDrawn[i] : QPointF();
}

void TShapePainter::Paint(QPainter& p, const QRectF& area) const {
    // Everything is wrapped in save and restore so the caller's pen, font, clip and hints come
    // back unchanged.
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = p.font();
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(font.pointSizeF() + 1);
    const QFontMetricsF fm(font), fmBold(bold);
    const double pad = 8;
    QRectF free = area.adjusted(pad, pad, -pad, -pad);
    if (!FTitle.isEmpty()) {
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRectF(free.left(), free.top(), free.width(), fmBold.height()), Qt::AlignCenter,
                   FTitle);
        free.setTop(free.top() + fmBold.height() + 2);
    }
    p.setFont(font);
    if (!FNote.isEmpty()) {
        p.setPen(QColor(110, 110, 110));
        p.drawText(QRectF(free.left(), free.top(), free.width(), fm.height()), Qt::AlignCenter,
                   FNote);
        free.setTop(free.top() + fm.height() + 2);
    }
    const auto& points = FGeometry.Points();
    // Reset before the early return, so PointPixel reports (0,0) rather than pixels from an
    // earlier paint.
    FDrawn.assign(points.size(), QPointF());
    if (points.empty() || (points.size() == 1 && !FGeometry.Placed())) {
        // One FRF with no geometry: a dot would pass for a shape.
        p.setPen(QColor(110, 110, 110));
        p.drawText(free, Qt::AlignCenter | Qt::TextWordWrap,
                   points.empty() ? QString(NoPointsNote) : QString(OnePointNote));
        p.restore();
        return;
    }

    // The colour scale takes the right edge when there is a shape.
    const bool shaped = HasShape();
    const double scaleWidth = shaped ? 22 + fm.horizontalAdvance("-1.0") + 8 : 0;
    const QRectF plot = free.adjusted(0, 0, -scaleWidth, 0);

    // Projected places and displacements (the projection is linear).
    const std::size_t n = points.size();
    std::vector<TProjected> at(n), move(n);
    // A normalised displacement of 1 travels FScale times the structure size: a 2 m structure at
    // 0.15 moves up to 0.3 m.
    const double reach = FScale * std::max(FGeometry.Size(), 1e-9);
    for (std::size_t i = 0; i < n; ++i) {
        at[i] = Project(points[i].X, points[i].Y, points[i].Z, FView);
        if (shaped) {
            const auto& d = FDeflection[i];
            move[i] = Project(d[0] * reach, d[1] * reach, d[2] * reach, FView);
        }
    }
    // The frame: every point at rest and at both extremes.
    double uLo = at[0].U, uHi = uLo, vLo = at[0].V, vHi = vLo;
    for (std::size_t i = 0; i < n; ++i)
        for (double s : {-1.0, 0.0, 1.0}) {
            const double u = at[i].U + s * move[i].U, v = at[i].V + s * move[i].V;
            uLo = std::min(uLo, u);
            uHi = std::max(uHi, u);
            vLo = std::min(vLo, v);
            vHi = std::max(vHi, v);
        }
    const double span = std::max({uHi - uLo, vHi - vLo, 1e-9});
    // 0.88 leaves a 12% margin. Each extent is floored at 5% of the larger span, so a flat
    // structure does not blow up in its thin direction. For example, a 600x400 plot with u extent
    // 10 and v extent 0 floors v at 0.5, so min(60, 800) * 0.88 = 52.8 px per unit.
    const double room = 0.88 * std::min(plot.width() / std::max(uHi - uLo, span * 0.05),
                                        plot.height() / std::max(vHi - vLo, span * 0.05));
    const double k = room * FZoom;
    const QPointF centre = plot.center();
    const double uMid = (uLo + uHi) / 2, vMid = (vLo + vHi) / 2;
    auto pixel = [&](double u, double v) {
        // v is subtracted because screen y grows downward.
        return QPointF(centre.x() + (u - uMid) * k, centre.y() - (v - vMid) * k);
    };

    const auto& lines = FGeometry.Lines();
    // At rest: thin grey lines and dots.
    p.setPen(QPen(Undeformed, 1, Qt::DashLine));
    for (const auto& [a, b] : lines)
        p.drawLine(pixel(at[a].U, at[a].V), pixel(at[b].U, at[b].V));
    p.setPen(Qt::NoPen);
    p.setBrush(Undeformed);
    for (std::size_t i = 0; i < n; ++i)
        p.drawEllipse(pixel(at[i].U, at[i].V), 2, 2);

    // Deformed, far lines first so the near ones lie over them.
    const double c = shaped ? std::cos(FPhase) : 0;
    for (std::size_t i = 0; i < n; ++i)
        FDrawn[i] = pixel(at[i].U + c * move[i].U, at[i].V + c * move[i].V);
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // A line's depth is the sum of its two ends' depths. std::sort is not stable, so lines of
    // equal depth have no set order.
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        return at[lines[x].first].Depth + at[lines[x].second].Depth <
               at[lines[y].first].Depth + at[lines[y].second].Depth;
    });
    QPen linePen(Qt::black, 2);
    linePen.setCapStyle(Qt::RoundCap);
    p.setBrush(Qt::NoBrush);
    for (int l : order) {
        const auto [a, b] = lines[l];
        // Colours are scaled by cos(phase), so they fade and flip sign as the shape swings.
        const double value = shaped ? c * (FValue[a] + FValue[b]) / 2 : 0;
        linePen.setColor(shaped ? DisplacementColor(value) : QColor(90, 90, 90));
        p.setPen(linePen);
        p.drawLine(FDrawn[a], FDrawn[b]);
    }
    const double radius = n > 200 ? 2.5 : 4;
    for (std::size_t i = 0; i < n; ++i) {
        if (points[i].Measured) {
            p.setPen(QPen(Outline, 1));
            p.setBrush(shaped ? DisplacementColor(c * FValue[i]) : QColor(90, 90, 90));
        } else {
            p.setPen(QPen(Outline, 1.2));
            p.setBrush(Qt::white);
        }
        p.drawEllipse(FDrawn[i], radius, radius);
    }

    // The axes' triad in the lower left corner.
    const QPointF origin(plot.left() + 30, plot.bottom() - 30);
    const char* names[] = {"X", "Y", "Z"};
    const QColor colours[] = {QColor(200, 30, 30), QColor(20, 150, 40), QColor(30, 60, 210)};
    for (int a = 0; a < 3; ++a) {
        // Each unit axis is projected and drawn 22 px long. Its label at 32 px is skipped when the
        // projected length is under 0.2, that is, when the axis points nearly along the line of
        // sight.
        const TProjected e = Project(a == 0, a == 1, a == 2, FView);
        const QPointF tip = origin + QPointF(e.U, -e.V) * 22;
        p.setPen(QPen(colours[a], 1.6));
        p.drawLine(origin, tip);
        if (std::hypot(e.U, e.V) > 0.2)
            p.drawText(QRectF(origin + QPointF(e.U, -e.V) * 32 - QPointF(6, fm.height() / 2),
                              QSizeF(12, fm.height())),
                       Qt::AlignCenter, names[a]);
    }

    if (shaped) {
        // The colour scale: +1 at the top, -1 at the bottom.
        const QRectF bar(plot.right() + 10, plot.top() + plot.height() * 0.15, 12,
                         plot.height() * 0.7);
        // One strip per pixel row. Each strip is 1 px taller than its step and antialiasing is
        // off, so no seams show between strips.
        const int steps = std::max(1, int(bar.height()));
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int s = 0; s < steps; ++s)
            p.fillRect(QRectF(bar.left(), bar.top() + s * bar.height() / steps, bar.width(),
                              bar.height() / steps + 1),
                       DisplacementColor(1 - 2 * (s + 0.5) / steps));
        p.setPen(QPen(QColor(150, 150, 150), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(bar);
        p.setPen(Qt::black);
        for (double v : {1.0, 0.0, -1.0}) {
            const double y = bar.top() + (1 - v) / 2 * bar.height();
            p.drawText(QRectF(bar.right() + 4, y - fm.height() / 2, 60, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(v, 'f', 1));
        }
        p.save();
        p.translate(bar.center().x(), bar.top() - 6);
        p.drawText(QRectF(-40, -fm.height(), 80, fm.height()), Qt::AlignCenter, "deflection");
        p.restore();
    }
    p.restore();
}
