// The modal fit's charts on the offscreen platform: the stabilisation
// diagram draws every pole in its class, rings the picked ones where the
// mouse finds them and turns clicks and drags into frequencies and orders;
// the shape painter moves the points by cos(phase) of their deflection and
// draws the unmeasured ones hollow; the pictures of a fit are drawn.
#include "charts/ModalPictures.h"
#include "charts/ShapePainter.h"
#include "charts/StabilisationChart.h"

#include "modal/Beam.h"
#include "modal/ModeIndicators.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

// The fit's band, 20 to 550 Hz; the stabilisation test below sets the chart's band to the same
// limits.
TFitSettings BeamBand() {
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    return s;
}

// Function-local statics: the beam's FRFs and the fit are built on first use and shared by every
// test here. The set is declared first, so it is built before the fit and outlives it.
const TModalFit& BeamFit() {
    static const TFrfSet set = TBeam().Frfs();
    static const TModalFit fit(set, BeamBand());
    return fit;
}

// Pixels blended with the background at the ring's edges may fail these limits. That is why the
// ring check below asks for only half its samples.
bool Reddish(QColor c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

TEST(ModalChartsTest, StabilisationDiagramDrawsEveryPoleAndFindsTheClickedOne) {
    const TModalFit& fit = BeamFit();
    TStabilisationChart chart;
    chart.resize(1000, 500);
    const TFrfSet set = TBeam().Frfs();
    chart.SetIndicator(set.Frequency(), {SumOfMagnitudes(set)}, "Sum of |H|");
    chart.SetDiagram(fit.SharedStability());
    std::vector<int> picks;
    for (const TFittedMode& m : fit.Modes())
        picks.push_back(m.DiagramPole);
    chart.SetSelected(picks);
    chart.SetBand(20, 550);
    chart.ShowBand();
    chart.Draw();
    chart.Draw();
    int drawn = 0;
    // Four classes, 0 to 3: their counts must add up to the fit's number of poles.
    for (int c = 0; c < 4; ++c)
        drawn += chart.ClassCount(c);
    EXPECT_EQ(drawn, int(fit.Stability().Poles().size()));
    EXPECT_GT(chart.ClassCount(3), 0) << "nine FRFs: poles stable in shape";

    // Every pick wears a red ring round its marker.
    const QImage image = chart.grab().toImage();
    // Sixteen samples on a circle of radius 8 pixels round each picked pole, one every 22.5
    // degrees. At least 8 must be reddish, so a ring that is only partly drawn still passes.
    for (int pick : picks) {
        const QPointF at = chart.PolePixel(pick);
        int red = 0;
        for (int a = 0; a < 16; ++a) {
            const double t = a * M_PI / 8;
            const QPoint p = (at + 8 * QPointF(std::cos(t), std::sin(t))).toPoint();
            red += Reddish(image.pixelColor(p));
        }
        EXPECT_GE(red, 8) << "ring of pole " << pick << " at " << at.x() << "," << at.y();
    }

    // A click on a marker comes back as its frequency and order; a drag as a band.
    double clickedF = 0, clickedOrder = 0, lo = 0, hi = 0;
    chart.OnClick = [&](double f, double order) {
        clickedF = f;
        clickedOrder = order;
    };
    chart.OnBandDragged = [&](double a, double b) {
        lo = a;
        hi = b;
    };
    // picks[1] needs at least two fitted modes; its pole's pixel is where the click lands.
    const TStabilityPole& p = fit.Stability().Poles()[picks[1]];
    const QPoint at = chart.PolePixel(picks[1]).toPoint();
    chart.MouseDown(mbLeft, ssLeft, at.x(), at.y());
    // Released one pixel to the right: so small a move still counts as a click, within the
    // one-pixel tolerances checked next.
    chart.MouseUp(mbLeft, 0, at.x() + 1, at.y());
    EXPECT_NEAR(clickedF, p.Frequency, 1 / chart.PixelsPerHz());
    EXPECT_NEAR(clickedOrder, p.Order, 1 / chart.PixelsPerOrder());
    // OnBandDragged was not called, so lo keeps its starting 0.
    EXPECT_EQ(lo, 0) << "a click is no band";
    const double x100 = chart.BottomAxis().CalcPosValue(100);
    const double x300 = chart.BottomAxis().CalcPosValue(300);
    // Dragged leftward from 300 Hz to 100 Hz: the band still comes back low end first.
    chart.MouseDown(mbLeft, ssLeft, int(std::lround(x300)), 200);
    chart.MouseMove(ssLeft, int(std::lround((x100 + x300) / 2)), 210);
    chart.MouseUp(mbLeft, 0, int(std::lround(x100)), 220);
    EXPECT_NEAR(lo, 100, 1 / chart.PixelsPerHz());
    EXPECT_NEAR(hi, 300, 1 / chart.PixelsPerHz());
    EXPECT_FALSE(chart.Zoomed()) << "the drag set a band, it did not zoom";
}

TEST(ModalChartsTest, ShapeMovesByCosPhaseAndUnmeasuredPointsStayHollow) {
    TShapeGeometry g;
    g.AddPoint({1, 0, 0, 0, true, {}});
    g.AddPoint({2, 0.5, 0, 0, false, {}});
    g.AddPoint({3, 1, 0, 0, true, {}});
    g.AddLine(1, 2);
    g.AddLine(2, 3);
    TShapePainter painter;
    painter.SetGeometry(g);
    painter.SetView(PresetView(vpY));
    // Node 1 is given 1.0 and node 3 -0.5; node 2, added as unmeasured, gets no deflection.
    painter.SetShape(g.Deflections({{1, 3}, {3, 3}}, {1.0, -0.5}));
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    // Each call sets the phase, paints into the same image and returns the three points' pixels.
    auto at = [&](double phase) {
        painter.SetPhase(phase);
        QPainter p(&image);
        painter.Paint(p, QRectF(0, 0, 600, 400));
        return std::vector<QPointF>{painter.PointPixel(0), painter.PointPixel(1),
                                    painter.PointPixel(2)};
    };
    // At pi/2 the cosine is 0, so the rest pixel lies half-way between those at 0 and pi, where it
    // is +1 and -1.
    const auto up = at(0), down = at(M_PI), rest = at(M_PI / 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rest[i].x(), (up[i].x() + down[i].x()) / 2, 1e-6) << i;
        EXPECT_NEAR(rest[i].y(), (up[i].y() + down[i].y()) / 2, 1e-6) << i;
    }
    // Node 1 moves up (Z up, the screen's y down) twice as far as node 3 down.
    EXPECT_LT(up[0].y(), rest[0].y());
    // Node 1's upward move is minus twice node 3's, the ratio of 1.0 to -0.5.
    EXPECT_NEAR(up[0].y() - rest[0].y(), -2 * (up[2].y() - rest[2].y()), 1e-6);
    EXPECT_EQ(up[1], down[1]) << "node 2 has no FRF: it stays";

    // The last paint was at pi/2, so this one puts the points back where up recorded them for the
    // pixel checks.
    at(0);
    EXPECT_EQ(image.pixelColor(up[1].toPoint()), QColor(Qt::white)) << "hollow";
    const QColor filled = image.pixelColor(up[0].toPoint());
    EXPECT_NE(filled, QColor(Qt::white));
    // Node 1 has the largest upward deflection, so its filled marker takes DisplacementColor(1).
    EXPECT_EQ(filled, TShapePainter::DisplacementColor(1)) << "the largest upward: red";
}

TEST(ModalChartsTest, PicturesOfAFitAreDrawnAtTheirSizes) {
    const TFrfSet set = TBeam().Frfs();
    const TModalFit& fit = BeamFit();
    // Each file comes as a name and its PNG bytes, checked against the sizes in the order
    // returned.
    const auto files = TModalPictures::PngFiles(set, fit, TShapeGeometry::AlongLine(fit.Points()));
    ASSERT_EQ(files.size(), 4u);
    const QSize sizes[] = {{1400, 800}, {700, 620}, {1200, 800}, {1400, 960}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(files[i].second), "PNG"))
            << files[i].first;
        EXPECT_EQ(image.size(), sizes[i]) << files[i].first;
    }
    EXPECT_EQ(TModalPictures::SynthesisFrf(set), 0) << "the beam's driving point is FRF 1";
}

} // namespace
