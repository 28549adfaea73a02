// The modal view worked as a user works it, offscreen, on the simulated beam
// measured at seventeen points with a roving hammer: Auto picks the beam's four
// modes; a click on a picked pole's marker drops its mode and a second click
// brings it back with the same table; a dragged band fits again; mistakes
// are told and change nothing; the shape animates frame by frame; every
// part saves its picture and the modes export.
#include "app/ModalView.h"

#include "charts/MacChart.h"
#include "charts/ShapeView.h"
#include "charts/StabilisationChart.h"
#include "charts/SynthesisChart.h"
#include "common/TempFolder.h"
#include "modal/Plate.h"
#include "platform/SimulatedBeam.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <random>

namespace {

// Seventeen points: at nine, the beam's sampled shapes themselves (not the
// fit) have MACs up to 0.18 between modes 2 and 4; at seventeen, 0.055.
constexpr int Points = 17;

// Accelerances from each point to the beam's end, 0.25 Hz apart up to
// 500 Hz, with 0.1 % noise.
TFrfSet BeamFrfs() {
    const TSimulatedBeam beam;
    std::vector<double> axis;
    for (int k = 0; k <= 2000; ++k)
        axis.push_back(0.25 * k);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.001);
    TFrfSet set;
    for (int i = 0; i < Points; ++i) {
        TFrf frf;
        frf.Source = "beam";
        frf.ResponseNode = 1;
        frf.ResponseDirection = frf.ReferenceDirection = 3;
        frf.ReferenceNode = i + 1;
        for (double f : axis) {
            const std::complex<double> h = beam.Accelerance(f, beam.Length * i / (Points - 1));
            frf.H.push_back(h + std::abs(h) * std::complex<double>(noise(rng), noise(rng)));
        }
        set.Add(std::move(frf), axis);
    }
    return set;
}

TTestPlan BeamPlan() {
    TTestPlan plan;
    for (int i = 0; i < Points; ++i)
        plan.AddPoint({i + 1, double(i) / (Points - 1), 0, 0, 3, ""});
    for (int i = 1; i < Points; ++i)
        plan.AddLine({i, i + 1});
    return plan;
}

std::vector<std::string> TableText(const QTableWidget& t) {
    std::vector<std::string> rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < t.columnCount(); ++c)
            row += t.item(r, c)->text().toStdString() + " ";
        rows.push_back(row);
    }
    return rows;
}

void ClickAt(TStabilisationChart& chart, QPointF at) {
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at.toPoint());
}

class ModalView : public ::testing::Test {
protected:
    void SetUp() override {
        View.resize(1600, 1000);
        View.show();
        ASSERT_TRUE(View.SetFrfSet(BeamFrfs())) << View.Message().toStdString();
        Chart().Draw();
    }
    TStabilisationChart& Chart() { return *View.StabilityChart(); }
    const TModalFit& Fit() { return *View.Session().Fit(); }
    // Where the diagram shows mode m's pole.
    QPointF Marker(int m) {
        Chart().Draw();
        return Chart().PolePixel(Fit().Modes()[m].DiagramPole);
    }
    void KeepPicture(const char* name) {
        const QString kept = qEnvironmentVariable("HARKON_TEST_ARTEFACTS");
        if (kept.isEmpty()) return;
        QCoreApplication::processEvents(); // the charts' queued redraws
        View.grab().save(QDir(kept).filePath(name));
    }

    TModalView View;
};

TEST_F(ModalView, AutoPicksTheFourModesAndAClickDropsOneAndBringsItBack) {
    const TSimulatedBeam beam;
    ASSERT_EQ(Fit().Modes().size(), 4u) << View.Message().toStdString();
    ASSERT_EQ(View.ModeTable()->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(Fit().Modes()[r].Frequency, beam.FrequencyHz(r), 0.002 * beam.FrequencyHz(r));
        EXPECT_NEAR(Fit().Modes()[r].DampingRatio, beam.Zeta[r], 0.05 * beam.Zeta[r]);
        EXPECT_GT(Fit().Modes()[r].Quality, 0.99);
    }
    const auto& mac = Fit().MacMatrix();
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            if (a != b) {
                EXPECT_LT(mac[a][b], 0.1) << a + 1 << "," << b + 1;
            }
    EXPECT_EQ(View.MacChart()->Mac(), mac);
    KeepPicture("modalview.png");
    const auto before = TableText(*View.ModeTable());

    // Mode 3's ring, clicked: three modes left, 230 Hz gone.
    const double third = Fit().Modes()[2].Frequency;
    const QPointF at = Marker(2);
    ClickAt(Chart(), at);
    ASSERT_EQ(View.ModeTable()->rowCount(), 3);
    for (const TFittedMode& m : Fit().Modes())
        EXPECT_GT(std::abs(m.Frequency - third), 10);
    EXPECT_EQ(Chart().Selected().size(), 3u);

    // Its marker is still there: clicked again, the mode is back as it was.
    ClickAt(Chart(), at);
    EXPECT_EQ(TableText(*View.ModeTable()), before);
    // A click on empty paper picks nothing.
    Chart().Draw();
    const QPointF empty(Chart().BottomAxis().CalcPosValue(300), Chart().LeftAxis().CalcPosValue(3));
    ClickAt(Chart(), empty);
    EXPECT_EQ(TableText(*View.ModeTable()), before);
    EXPECT_TRUE(View.Message().startsWith("No pole stable in frequency there"));
}

TEST_F(ModalView, ADraggedBandFitsAgainAndMistakesChangeNothing) {
    Chart().Draw();
    auto x = [&](double hz) { return int(std::lround(Chart().BottomAxis().CalcPosValue(hz))); };
    const int y = int(Chart().LeftAxis().CalcPosValue(30));
    QTest::mousePress(&Chart(), Qt::LeftButton, {}, QPoint(x(20), y));
    QTest::mouseMove(&Chart(), QPoint(x(150), y));
    QTest::mouseMove(&Chart(), QPoint(x(300), y));
    QTest::mouseRelease(&Chart(), Qt::LeftButton, {}, QPoint(x(300), y));
    ASSERT_EQ(View.ModeTable()->rowCount(), 3) << View.Message().toStdString();
    EXPECT_NEAR(View.Session().Settings().BandLow, 20, 1);
    EXPECT_NEAR(View.Session().Settings().BandHigh, 300, 1);
    EXPECT_NE(View.findChild<QLabel*>("BandLabel")->text().indexOf("to 30"), -1);
    const auto three = TableText(*View.ModeTable());

    // A band the order cannot be fitted in, an odd order: said, nothing changes.
    EXPECT_FALSE(View.SetBand(100, 102));
    EXPECT_NE(View.Message().indexOf("too few"), -1) << View.Message().toStdString();
    EXPECT_FALSE(View.SetMaxOrder(33));
    EXPECT_NE(View.Message().indexOf("even"), -1) << View.Message().toStdString();
    EXPECT_EQ(TableText(*View.ModeTable()), three);
    EXPECT_NEAR(View.Session().Settings().BandHigh, 300, 1);

    // Another order and the CMIF under the diagram: the same three modes.
    ASSERT_TRUE(View.SetMaxOrder(48));
    EXPECT_EQ(Chart().Diagram()->MaxOrder(), 48);
    EXPECT_EQ(View.Message().indexOf("highest orders"), -1) << View.Message().toStdString();
    View.SetIndicator(TModalView::miCmif);
    EXPECT_EQ(View.ModeTable()->rowCount(), 3);
    EXPECT_TRUE(Chart().RightAxis().TitleCaption().startsWith("CMIF"));

    // An order too low for the band's modes: said in the view's words.
    ASSERT_TRUE(View.SetMaxOrder(20));
    EXPECT_TRUE(View.Message().endsWith(
        "; the highest orders still add stable poles: raise the highest order"))
        << View.Message().toStdString();
}

TEST_F(ModalView, ShapeAnimatesFrameByFrameAndEveryPartIsSaved) {
    View.SetGeometry(BeamPlan(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    View.SelectMode(1);
    TShapeView& shape = *View.ShapeView();
    EXPECT_TRUE(shape.Painter().Title().startsWith("Mode 2   "));
    EXPECT_TRUE(shape.Painter().Geometry().Placed());
    EXPECT_EQ(shape.View().Azimuth, PresetView(vpY).Azimuth) << "a beam bending in Z: the side";

    // One cycle a second at 25 frames a second: 25 steps come full circle.
    shape.SetSpeed(1);
    shape.SetPhase(0);
    shape.Step();
    EXPECT_NEAR(shape.Phase(), 2 * M_PI * 0.04, 1e-12);
    for (int i = 1; i < 25; ++i)
        shape.Step();
    EXPECT_NEAR(std::cos(shape.Phase()), 1, 1e-12);
    shape.SetPlaying(true);
    EXPECT_TRUE(shape.Playing());
    shape.SetPlaying(false);

    // A drag of 40 pixels right and 20 down turns the structure 20 degrees
    // about Z and raises the eye 10; a notch of the wheel zooms in by 1.2.
    const TViewAngles side = shape.View();
    QTest::mousePress(&shape, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&shape, QPoint(120, 110));
    QTest::mouseMove(&shape, QPoint(140, 120));
    QTest::mouseRelease(&shape, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_NEAR(shape.View().Azimuth, side.Azimuth - 20, 1e-9);
    EXPECT_NEAR(shape.View().Elevation, side.Elevation + 10, 1e-9);
    QWheelEvent notch(QPointF(100, 100), shape.mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&shape, &notch);
    EXPECT_NEAR(shape.Zoom(), 1.2, 1e-12);

    TTempFolder dir;
    const std::pair<TModalView::TPart, const char*> parts[] = {
        {TModalView::mpStability, "stability.png"},
        {TModalView::mpMac, "mac.png"},
        {TModalView::mpSynthesis, "synthesis.png"},
        {TModalView::mpShape, "shape.png"}};
    for (const auto& [part, name] : parts) {
        View.SavePicture(part, QString::fromStdString(dir / name));
        QImage image(QString::fromStdString(dir / name));
        EXPECT_GT(image.width(), 200) << name;
        EXPECT_GT(image.height(), 150) << name;
    }
    EXPECT_THROW(View.SavePicture(TModalView::mpMac, QString::fromStdString(dir / "no/x.png")),
                 std::runtime_error);

    View.ExportModes(QString::fromStdString(dir / "modes.uff"),
                     QString::fromStdString(dir / "shapes.csv"));
    EXPECT_TRUE(std::filesystem::file_size(dir / "modes.uff") > 0);
    EXPECT_TRUE(std::filesystem::file_size(dir / "shapes.csv") > 0);
    EXPECT_THROW(View.ExportModes(QString::fromStdString(dir / "again.uff"),
                                  QString::fromStdString(dir / "no/shapes.csv")),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "again.uff")) << "both or neither";
    KeepPicture("modalview-shape.png");
}

// One FRF fits its modes, but its shapes have a single component: every MAC
// would be 1 and every shape a dot. Both parts say so instead.
TEST(ModalViewOneFrf, MacAndShapeSayTheyNeedSeveralPoints) {
    TFrfSet beam = BeamFrfs();
    TFrfSet one;
    one.Add(beam.Frfs().back(), beam.Frequency());
    TModalView view;
    view.resize(1200, 800);
    view.show();
    ASSERT_TRUE(view.SetFrfSet(one)) << view.Message().toStdString();
    ASSERT_EQ(view.ModeTable()->rowCount(), 4);
    EXPECT_TRUE(view.MacChart()->Mac().empty());
    EXPECT_NE(view.MacChart()->Note().indexOf("several points"), -1);
    EXPECT_FALSE(view.ShapeView()->Painter().Geometry().Placed());
    EXPECT_EQ(view.ShapeView()->Painter().Geometry().Points().size(), 1u);
}

TEST(ModalViewEmpty, WithoutFrfsItSaysSoAndRefusesAnEmptySet) {
    TModalView view;
    view.resize(1200, 800);
    view.show();
    EXPECT_EQ(view.ModeTable()->rowCount(), 0);
    EXPECT_FALSE(view.SetFrfSet(TFrfSet()));
    EXPECT_EQ(view.Message(), "No FRF to fit");
    view.ClickDiagram(100, 10);
    view.AutoPick();
    EXPECT_THROW(view.ExportModes("/tmp/x.uff", "/tmp/x.csv"), std::runtime_error);
}

} // namespace

// FRFs to two references: the message line names the poly-reference fit,
// the table shows how strongly each reference sees each mode, and the two
// members of a close pair show different participations.
TEST(ModalViewReferences, TheTableShowsEachReferencesParticipation) {
    const TPlate plate;
    std::vector<double> axis;
    for (int k = 1; k <= 3000; ++k)
        axis.push_back(0.1 * k);
    TModalView view;
    view.resize(1600, 1000);
    view.show();
    ASSERT_TRUE(view.SetFrfSet(RovingHammerSet(plate, {1, 7}, axis, 0.0005)))
        << view.Message().toStdString();
    EXPECT_TRUE(view.Message().startsWith(
        "Poly-reference fit, 2 references: node 101 +Z, node 102 +Z. 8 modes picked"))
        << view.Message().toStdString();
    const QTableWidget& table = *view.ModeTable();
    ASSERT_EQ(table.rowCount(), 8);
    ASSERT_EQ(table.columnCount(), 7);
    EXPECT_EQ(table.horizontalHeaderItem(5)->text(), "L 101+Z");
    EXPECT_EQ(table.horizontalHeaderItem(6)->text(), "L 102+Z");
    // Modes 2 and 3 are the (1,2)/(2,1) pair: one frequency to 0.12 %, seen
    // in other proportions by the two references.
    const double l2 = table.item(1, 5)->text().toDouble(), l3 = table.item(2, 5)->text().toDouble();
    EXPECT_GT(std::abs(l2 - l3), 0.2) << l2 << " " << l3;

    // A pick dropped by hand fits the shapes again with the same diagram.
    const TModalFit& fit = *view.Session().Fit();
    const TStabilityPole& first = fit.Stability().Poles()[fit.Modes()[0].DiagramPole];
    view.ClickDiagram(first.Frequency, first.Order);
    ASSERT_EQ(table.rowCount(), 7) << view.Message().toStdString();
    EXPECT_EQ(table.columnCount(), 7);
    EXPECT_EQ(view.Session().Fit()->References().size(), 2u);

    // Back to one reference: the table loses the columns.
    ASSERT_TRUE(view.SetFrfSet(BeamFrfs()));
    EXPECT_EQ(view.ModeTable()->columnCount(), 5);
    EXPECT_TRUE(view.Message().startsWith("4 modes picked")) << view.Message().toStdString();
}
