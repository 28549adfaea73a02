/*
 * Renders the pictures of a modal fit offscreen and encodes them as PNG. Stability and Synthesis
 * fill a chart widget and pass it to Grab, which shows the widget without a window, runs the
 * drawing and hides it again. Mac paints straight into an image through TMacChart::Paint. Shapes
 * lays out one TShapePainter panel per mode, or a text list when there are modes but the unplaced
 * geometry has fewer than two points. PngFiles runs all four at their default sizes, and Png
 * throws when an image is null or will not encode.
 */
#include "charts/ModalPictures.h"

#include "charts/MacChart.h"
#include "charts/ShapePainter.h"
#include "charts/StabilisationChart.h"
#include "charts/SynthesisChart.h"
#include "modal/ModeIndicators.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// Maps a signed axis code to text: -3 gives "-Z" and 2 gives "+Y". Zero or anything beyond ±3
// gives an empty string, which FrfName's trimmed() then tidies away.
QString Direction(int d) {
    static const char* axes = "XYZ";
    if (d == 0 || std::abs(d) > 3) return QString();
    return QString(d < 0 ? "-" : "+") + QChar(axes[std::abs(d) - 1]);
}

// A chart widget drawn at this size without a window on the screen.
template <class W, class Draw> QImage Grab(W& widget, QSize size, Draw draw) {
    // This attribute lets show() lay out and size the widget so that grab() can render it, while
    // no window appears.
    widget.setAttribute(Qt::WA_DontShowOnScreen, true);
    widget.resize(size);
    widget.show();
    draw();
    QImage image = widget.grab().toImage();
    widget.hide();
    return image;
}

QString TypeName(const TModalFit& fit) {
    return FrfTypeName(fit.Type());
}

} // namespace

QString TModalPictures::ModeTitle(int number, const TFittedMode& mode) {
    // Frequencies below 100 Hz get two decimals and others one: 42.137 gives "42.14" and 117.34
    // gives "117.3". A damping ratio of 0.012 prints as "1.20".
    return QString("Mode %1   %2 Hz   %3 %")
        .arg(number)
        .arg(mode.Frequency, 0, 'f', mode.Frequency < 100 ? 2 : 1)
        .arg(100 * mode.DampingRatio, 0, 'f', 2);
}

QString TModalPictures::FrfName(const TFrf& frf) {
    if (frf.ResponseNode == 0 && frf.ReferenceNode == 0) return QString::fromStdString(frf.Source);
    QString name =
        QString("node %1 %2").arg(frf.ResponseNode).arg(Direction(frf.ResponseDirection));
    // Without a known reference node the name stays "node 5 +Z" alone.
    if (frf.ReferenceNode != 0)
        name += QString(" / %1 %2").arg(frf.ReferenceNode).arg(Direction(frf.ReferenceDirection));
    return name.trimmed();
}

int TModalPictures::SynthesisFrf(const TFrfSet& set) {
    // Takes the first driving-point FRF. An empty set also gives 0, which Synthesis then treats as
    // out of range.
    for (std::size_t o = 0; o < set.Frfs().size(); ++o)
        if (set.Frfs()[o].DrivingPoint()) return int(o);
    return 0;
}

QImage TModalPictures::Stability(const TFrfSet& set, const TModalFit& fit, QSize size) {
    TStabilisationChart chart;
    chart.SetIndicator(set.Frequency(), {SumOfMagnitudes(set)},
                       QString("Sum of |H| (%1)").arg(TypeName(fit)));
    chart.SetDiagram(fit.SharedStability());
    std::vector<int> picked;
    for (const TFittedMode& m : fit.Modes())
        picked.push_back(m.DiagramPole);
    chart.SetSelected(picked);
    chart.SetBand(fit.Stability().BandLow(), fit.Stability().BandHigh());
    chart.ShowBand();
    if (fit.Stability().Poles().empty()) chart.SetNote("The fit found no poles in the band");
    return Grab(chart, size, [&] {
        chart.Draw();
        chart.Draw(); // the second with the axes' final sizes
    });
}

std::vector<std::vector<double>> TModalPictures::MacShown(const TModalFit& fit) {
    return fit.Points().size() > 1 ? fit.MacMatrix() : std::vector<std::vector<double>>{};
}

QStringList TModalPictures::MacLabels(const TModalFit& fit) {
    QStringList labels;
    int n = 0;
    for (const TFittedMode& m : fit.Modes())
        labels << QString("%1: %2 Hz").arg(++n).arg(m.Frequency, 0, 'f', 1);
    return labels;
}

QString TModalPictures::MacNote(const TModalFit& fit) {
    return fit.Points().size() > 1 || fit.Modes().empty()
               ? QString()
               : QString("One FRF: the MAC compares mode shapes measured at several points");
}

QImage TModalPictures::Mac(const TModalFit& fit, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    TMacChart::Paint(p, QRectF(QPointF(0, 0), size), MacShown(fit), MacLabels(fit),
                     "MAC of the mode shapes", MacNote(fit));
    return image;
}

QImage TModalPictures::Synthesis(const TFrfSet& set, const TModalFit& fit, int frf, QSize size) {
    TSynthesisChart chart;
    std::vector<double> f;
    std::vector<std::complex<double>> measured, synthesized;
    // An out-of-range frf yields empty vectors and an empty title rather than an exception.
    const bool valid = frf >= 0 && frf < int(set.Frfs().size());
    if (valid)
        for (int k = fit.FirstLine(); k < fit.FirstLine() + fit.Lines(); ++k) {
            f.push_back(set.Frequency()[k]);
            measured.push_back(set.Frfs()[frf].H[k]);
            synthesized.push_back(fit.Synthesis(frf, set.Frequency()[k]));
        }
    const QString title = valid ? QString("FRF %1   fit quality %2")
                                      .arg(FrfName(set.Frfs()[frf]))
                                      .arg(fit.FitQuality()[frf], 0, 'f', 3)
                                : QString();
    chart.SetFrf(f, measured, synthesized, TypeName(fit), title);
    return Grab(chart, size, [&] {
        chart.Draw();
        chart.Draw();
    });
}

QImage TModalPictures::Shapes(const TModalFit& fit, const TShapeGeometry& geometry,
                              QSize panelSize) {
    const int modes = int(fit.Modes().size());
    // The text panel is used only when there are modes to list and the geometry is unplaced with
    // fewer than two points.
    if (modes > 0 && !geometry.Placed() && geometry.Points().size() < 2) {
        // One FRF has no shape to draw: one panel lists the modes instead.
        QImage list(panelSize, QImage::Format_ARGB32_Premultiplied);
        list.fill(Qt::white);
        QPainter p(&list);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QStringList lines;
        for (int m = 0; m < modes; ++m)
            lines << ModeTitle(m + 1, fit.Modes()[m]);
        // The modes and the note below them, together in the middle.
        QFont bold = p.font();
        bold.setBold(true);
        const double row = QFontMetricsF(bold).lineSpacing();
        // Centres a block of modes + 2 rows: the modes, a blank row, then the note. For example, 3
        // modes at a row height of 16 in a 480 px panel start at (480 - 80) / 2 = 200.
        const double top = (panelSize.height() - row * (modes + 2)) / 2;
        p.setFont(bold);
        p.drawText(QRectF(12, top, panelSize.width() - 24, row * modes), Qt::AlignCenter,
                   lines.join('\n'));
        bold.setBold(false);
        p.setFont(bold);
        p.setPen(QColor(110, 110, 110));
        p.drawText(QRectF(12, top + row * (modes + 1), panelSize.width() - 24, row),
                   Qt::AlignCenter, TShapePainter::OnePointNote);
        return list;
    }
    // 5 modes give 2 columns and 3 rows, with the last cell left white. 1 mode, or 0 for the "No
    // modes picked" panel, gives a single cell.
    const int columns = modes > 1 ? 2 : 1;
    const int rows = std::max(1, (modes + columns - 1) / columns);
    QImage image(panelSize.width() * columns, panelSize.height() * rows,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    TShapePainter painter;
    painter.SetGeometry(geometry);
    std::vector<int> directions;
    for (const TShapePoint& s : fit.Points())
        directions.push_back(s.Direction);
    painter.SetView(PresetView(SuitedPreset(geometry, directions)));
    if (!geometry.Placed()) painter.SetNote("No geometry: the points in node order along a line");
    if (modes == 0) {
        painter.SetTitle("No modes picked");
        painter.Paint(p, QRectF(QPointF(0, 0), panelSize));
        return image;
    }
    for (int m = 0; m < modes; ++m) {
        const TFittedMode& mode = fit.Modes()[m];
        painter.SetShape(geometry.Deflections(fit.Points(), mode.Shape));
        painter.SetTitle(ModeTitle(m + 1, mode));
        // Phase 0 means cos 0 = 1, so each panel shows the full deflection.
        painter.SetPhase(0);
        const QRectF panel((m % columns) * panelSize.width(), (m / columns) * panelSize.height(),
                           panelSize.width(), panelSize.height());
        // The painter is inset 1 px so that the grey frame drawn afterwards stays visible between
        // panels.
        painter.Paint(p, panel.adjusted(1, 1, -1, -1));
        p.setPen(QPen(QColor(190, 190, 190), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(panel.adjusted(0, 0, -1, -1));
    }
    return image;
}

std::string TModalPictures::Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw std::runtime_error("Cannot draw the picture");
    return bytes.toStdString();
}

std::vector<std::pair<std::string, std::string>>
TModalPictures::PngFiles(const TFrfSet& set, const TModalFit& fit, const TShapeGeometry& geometry) {
    // The braced list is evaluated in order, so the pictures are drawn top to bottom. One throwing
    // discards the whole list.
    return {
        {"stability.png", Png(Stability(set, fit))},
        {"mac.png", Png(Mac(fit))},
        {"synthesis.png", Png(Synthesis(set, fit, SynthesisFrf(set)))},
        {"shapes.png", Png(Shapes(fit, geometry))},
    };
}
