// A modal test in the window beyond measuring its points: the modal view's
// export and layout, the New test dialog, the warnings and questions on the
// way, and the settings a test shows but keeps.
#include "BeamTestRig.h"

#include "app/FrmChannels.h"
#include "app/HitListPanel.h"
#include "app/LocalPath.h"
#include "app/ModalView.h"
#include "charts/FrfChartStack.h"
#include "charts/StabilisationChart.h"
#include "charts/SynthesisChart.h"
#include "files/UffModeShapes.h"
#include "measure/ModalTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <fstream>
#include <sstream>

namespace {

// Three points of one hit each, measured, and the modal view shown.
void MeasuredAndShown(FrmRig& rig) {
    Prepare(rig);
    TNewTestRequest r = BeamTest(rig, 3);
    r.HitsPerPoint = 1;
    rig.frm->CreateTest(r);
    rig.frm->W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.frm->Test()->MeasuredCount() == 3; }, 20000));
    rig.Advance(100);
    rig.frm->W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(rig.frm->ModalShown()) << rig.messages.Texts.join("\n").toStdString();
}

std::string Text(const QString& path) { return ReadFileBytes(path).toStdString(); }

TEST(TestWindowModal, ExportModesWritesTheGeometryStatesItsUnitsAndAsksBeforeReplacing) {
    FrmRig rig(QuietBeam());
    MeasuredAndShown(rig);
    TAudioFrm& f = *rig.frm;
    auto* button = f.W.ModalView->findChild<QPushButton*>("ExportModesButton");
    ASSERT_TRUE(button);
    const QString uff = rig.File("modes.uff"), csv = rig.File("modes-shapes.csv");
    rig.exportModesPath = uff;
    button->click();
    ASSERT_TRUE(QFile::exists(uff)) << rig.messages.Texts.join("\n").toStdString();
    ASSERT_TRUE(QFile::exists(csv));
    // Said where it went, on the status bar and the view's line.
    EXPECT_TRUE(f.statusBar()->currentMessage().contains("modes.uff"))
        << f.statusBar()->currentMessage().toStdString();
    const size_t modes = f.W.ModalView->Session().Fit()->Modes().size();
    ASSERT_GT(modes, 1u);
    EXPECT_TRUE(f.W.ModalView->Message().startsWith(QString("Exported %1 modes to").arg(modes)))
        << f.W.ModalView->Message().toStdString();

    // Another program draws the shapes: the points and lines, and a 55 per mode.
    const TTestPlan plan = TTestPlan::Read(LocalPath(uff));
    ASSERT_EQ(plan.Points().size(), 3u);
    EXPECT_DOUBLE_EQ(plan.Points()[2].X, X(3));
    EXPECT_EQ(plan.Lines().size(), 2u);
    std::istringstream in(Text(uff));
    EXPECT_EQ(ReadUffModeShapes(in).size(), modes);
    // Full scale over full scale: no SI units claimed, the scaling relative to it.
    const std::string text = Text(uff);
    EXPECT_EQ(text.find("SI: Meter"), std::string::npos);
    EXPECT_EQ(text.find("Scaled to unit modal mass\n"), std::string::npos);
    EXPECT_NE(text.find("FRF in FS/FS: not calibrated"), std::string::npos) << text.substr(0, 2000);

    // Again: asked first; No leaves both files as they were.
    WriteFileBytes(csv, "kept\n");
    rig.messages.Answer = false;
    const int asked = rig.messages.Texts.size();
    f.W.ExportModes1->trigger();
    ASSERT_EQ(rig.messages.Texts.size(), asked + 1);
    EXPECT_TRUE(rig.messages.Texts.last().startsWith("modes.uff and modes-shapes.csv already exist"))
        << rig.messages.Texts.last().toStdString();
    EXPECT_EQ(ReadFileBytes(csv), "kept\n");
    rig.messages.Answer = true;
    f.W.ExportModes1->trigger();
    EXPECT_NE(ReadFileBytes(csv), "kept\n");

    // A folder that is not there: said why, nothing written.
    rig.exportModesPath = rig.File("gone/modes.uff");
    f.W.ExportModes1->trigger();
    EXPECT_TRUE(rig.messages.Texts.last().contains("no folder")) << rig.messages.Texts.last().toStdString();
    EXPECT_FALSE(QFile::exists(rig.File("gone")));
}

} // namespace

namespace {

// The fields Tab visits from the points file on, by object name.
QStringList TabOrder(QDialog* d, int steps) {
    QStringList names;
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    auto* start = d->findChild<QWidget*>("EditPlan");
    start->setFocus();
    for (int i = 0; i < steps; ++i) {
        QWidget* w = QApplication::focusWidget();
        names << (w ? w->objectName() : QString("(none)"));
        QTest::keyClick(w, Qt::Key_Tab);
    }
    return names;
}

TEST(TestWindowNewTest, RefusedFolderKeepsTheDialogTabVisitsEveryFieldAndTheFilesAreOfferedAgain) {
    FrmRig rig(QuietBeam());
    rig.realNewTestDialog = true;
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest plan = BeamTest(rig, 3);
    QDir().mkpath(rig.File("taken"));
    WriteFileBytes(rig.File("taken/notes.txt"), "not a test\n");

    bool drove = false;
    WhenModal<TFrmNewTest>([&](TFrmNewTest* d) {
        drove = true;
        // Tab goes down the rows as they read.
        const QStringList order = TabOrder(d, 10);
        EXPECT_EQ(order.join(","), "EditPlan,EditPlanBrowse,EditLines,EditLinesBrowse,"
                                   "ComboRoving,EditFixedNode,ComboFixedDirection,EditHits,"
                                   "EditFolder,EditFolderBrowse");
        // All that test.json keeps besides the plan is said.
        const QString keeps = d->findChild<QLabel*>("LabelAxis")->text();
        for (const char* part : {"samples/s", "zero padding", "force on channel 1", "H1 accelerance",
                                 "not calibrated", "no exponential window", "trigger at",
                                 "samples before it", "force window"})
            EXPECT_TRUE(keeps.contains(part)) << part << " in " << keeps.toStdString();

        d->EditPlan->setText(plan.Plan);
        d->EditLines->setText(plan.Lines);
        d->EditHits->setValue(2);
        d->EditFolder->setText(rig.File("taken"));
        d->ButtonOk->click();
        // Refused: still open, the reason shown, nothing typed lost.
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->LabelProblem->isVisibleTo(d));
        EXPECT_FALSE(d->LabelProblem->text().isEmpty());
        EXPECT_EQ(d->EditPlan->text(), plan.Plan);
        EXPECT_EQ(d->EditHits->value(), 2);
        EXPECT_FALSE(f.Test());
        d->EditFolder->setText(rig.File("first"));
        d->ButtonOk->click();
        EXPECT_FALSE(d->isVisible());
    });
    f.W.NewTest1->trigger();
    ASSERT_TRUE(drove);
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(f.Test()->Setup().HitsPerPoint, 2);

    // The next test is offered the same points and lines, and the next folder.
    WhenModal<TFrmNewTest>([&](TFrmNewTest* d) {
        EXPECT_EQ(d->EditPlan->text(), plan.Plan);
        EXPECT_EQ(d->EditLines->text(), plan.Lines);
        EXPECT_EQ(d->EditFolder->text(), rig.File("first-2"));
        d->reject();
    });
    f.W.NewTest1->trigger();
}

} // namespace

namespace {

// A widget lies inside the window, all of it.
bool Inside(const QWidget* w, const QWidget* window) {
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    return w->isVisibleTo(window) && window->rect().contains(r);
}

TEST(TestWindowModal, TheModalViewFitsAThousandPixelScreenWithItsTextsWhole) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    // The tool bar keeps the window as wide as its controls, which in this
    // machine's font is wider than 1000 pixels; the view is what is tested.
    f.setMinimumWidth(0);
    f.resize(960, 700);
    f.show();
    TNewTestRequest r = BeamTest(rig, 3);
    r.HitsPerPoint = 1;
    f.CreateTest(r);
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->MeasuredCount() == 3; }, 20000));
    rig.Advance(100);
    for (bool hitList : {false, true}) {
        SCOPED_TRACE(hitList ? "with the hit list" : "without the hit list");
        if (hitList) f.W.HitList->show();
        f.W.PopupMenuMeasurement->actions()[2]->trigger();
        ASSERT_TRUE(f.ModalShown());
        QCoreApplication::processEvents();
        // The window may be as narrow as a 1000-pixel screen, the Points
        // panel beside the view.
        EXPECT_LE(f.layout()->minimumSize().width(), 1000)
            << "view " << f.W.ModalView->minimumSizeHint().width() << ", Points "
            << f.W.Points->minimumSizeHint().width() << ", hit list "
            << f.W.HitList->minimumSizeHint().width();
        f.resize(1000, 740);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.width(), 1000);
        EXPECT_TRUE(Inside(f.W.ModalView->findChild<QPushButton*>("ExportModesButton"), &f));
        EXPECT_TRUE(Inside(f.statusBar(), &f));
        // No label of the settings cut short, nor a column of the modes.
        for (const QLabel* l :
             f.W.ModalView->findChild<QWidget*>("ModalSettings")->findChildren<QLabel*>())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        const QTableWidget* table = f.W.ModalView->ModeTable();
        EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
        f.W.PopupMenuMeasurement->actions()[1]->trigger();
    }
}

TEST(TestWindowModal, TheDiagramZoomsToADraggedBandAndKeepsItsRingsInside) {
    FrmRig rig(QuietBeam());
    MeasuredAndShown(rig);
    TAudioFrm& f = *rig.frm;
    f.resize(1000, 740);
    f.show();
    QCoreApplication::processEvents();
    TStabilisationChart& chart = *f.W.ModalView->StabilityChart();
    chart.Draw();
    // A picked pole's ring (16 px across) stays below the top of the plot.
    ASSERT_FALSE(chart.Selected().empty());
    for (int pole : chart.Selected())
        EXPECT_GE(chart.PolePixel(pole).y() - chart.axisRect()->top(), 9) << pole;
    // A band dragged: fitted and shown, a twentieth of it either side.
    chart.OnBandDragged(30, 450);
    chart.Draw();
    ASSERT_NEAR(f.W.ModalView->Session().Diagram()->BandHigh(), 450, 2)
        << f.W.ModalView->Message().toStdString();
    const double lo = f.W.ModalView->Session().Diagram()->BandLow(),
                 hi = f.W.ModalView->Session().Diagram()->BandHigh();
    EXPECT_NEAR(chart.xAxis->range().lower, lo - (hi - lo) / 20, 1e-6);
    EXPECT_NEAR(chart.xAxis->range().upper, hi + (hi - lo) / 20, 1e-6);
}

} // namespace

namespace {

// The soft-tip warnings of a point's saved hits.
QStringList SoftTipWarnings(const TModalTest& test, int node) {
    QStringList out;
    if (const TMeasuredPoint* m = test.Measured(node))
        for (const TTestHit& h : m->Hits)
            for (const std::string& w : h.Warnings)
                if (w.find("range shown") != std::string::npos) out << QString::fromStdString(w);
    return out;
}

TEST(TestWindowAlerts, HitsAreJudgedAgainstTheRangeShownAndTheirWarningsStayOnThePointsRow) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.W.AudioAlerts1->trigger(); // sounds off
    ASSERT_FALSE(f.W.AudioAlerts1->isChecked());
    f.CreateTest(BeamTest(rig, 2));
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->MeasuredCount() == 1; }, 20000));
    // The FRF shows the band the hammer excited, rounded up, not the whole
    // range set: no hit falls short of a range that follows it.
    const double shown = f.W.FrfCharts->HomeRange().second;
    ASSERT_LT(shown, f.Session.EndFrequency() / 2);
    EXPECT_TRUE(SoftTipWarnings(*f.Test(), 1).isEmpty())
        << SoftTipWarnings(*f.Test(), 1).join("\n").toStdString();

    // Every line chosen: the tip too soft for its top, on every hit of the
    // next point.
    f.W.FullRange1->trigger();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->MeasuredCount() == 2; }, 20000));
    rig.Advance(100);
    const QStringList soft = SoftTipWarnings(*f.Test(), 2);
    ASSERT_EQ(soft.size(), 3) << "the beam's hammer does not reach the top of the full range";
    EXPECT_TRUE(soft[0].contains(QString("(%1 Hz)").arg(f.Session.EndFrequency(), 0, 'f', 0)))
        << soft[0].toStdString();
    // On the point's row: marked, and the warnings on hovering it.
    const QTableWidgetItem* done =
        f.W.Points->Table->item(f.W.Points->RowOf(2), TPointsPanel::ColDone);
    EXPECT_FALSE(done->icon().isNull());
    EXPECT_TRUE(done->toolTip().contains("Hit 3: force spectrum 20 dB down")) << done->toolTip().toStdString();
    EXPECT_EQ(done->text(), QString::fromUtf8("✔"));

    // The last point done with the sounds off: the panel says so, in view.
    f.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.played.isEmpty()) << rig.played.join(",").toStdString();
    EXPECT_TRUE(f.W.Points->LabelSummary->text().contains("All 2 points measured"))
        << f.W.Points->LabelSummary->text().toStdString();
    EXPECT_TRUE(f.W.Points->LabelSummary->isVisible());
}

} // namespace

namespace {

TEST(TestWindowAlerts, MeasuringAnotherPointAsksBeforeTheHitsOfThisOneGo) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.CreateTest(BeamTest(rig, 3));
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Session.AverageCount() >= 2; }, 20000));
    f.W.BtnMonitor->click();
    ASSERT_EQ(f.CurrentPoint(), 1);
    auto measure = [&](int node) {
        f.W.Points->Table->setCurrentCell(f.W.Points->RowOf(node), 0);
        f.W.Points->ButtonMeasure->click();
    };
    // Cancel: point 1 stays, with its two hits.
    rig.saveAnswer = saCancel;
    measure(2);
    ASSERT_EQ(rig.saveQuestions.size(), 1);
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("Point 1 has 2 of 3 hits"))
        << rig.saveQuestions.last().toStdString();
    EXPECT_EQ(f.CurrentPoint(), 1);
    EXPECT_EQ(f.Session.AverageCount(), 2u);
    // The same point again: nothing to ask.
    measure(1);
    EXPECT_EQ(rig.saveQuestions.size(), 1);
    // Save: kept in the test with the hits it has, then point 3.
    rig.saveAnswer = saSave;
    measure(3);
    EXPECT_EQ(f.CurrentPoint(), 3);
    ASSERT_TRUE(f.Test()->Measured(1));
    EXPECT_EQ(f.Test()->Measured(1)->Hits.size(), 2u);
}

} // namespace

namespace {

TEST(TestWindowAlerts, ChannelsAndCalibrationOpenToBeReadDuringATest) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.CreateTest(BeamTest(rig, 3));
    const TFrfOptions before = f.Session.FrfOptions();
    bool shown = false;
    WhenModal<TFrmChannels>([&](TFrmChannels* d) {
        shown = true;
        EXPECT_FALSE(d->EditForceSensitivity->isEnabled());
        EXPECT_FALSE(d->ComboFrfType->isEnabled());
        EXPECT_FALSE(d->ButtonOk->isVisibleTo(d));
        EXPECT_EQ(d->ButtonCancel->text(), "Close");
        EXPECT_TRUE(d->LabelProblem->text().startsWith("The channels, calibration, estimator and "
                                                       "FRF window are the test's"))
            << d->LabelProblem->text().toStdString();
        EXPECT_EQ(d->ComboFrfType->currentIndex(), int(before.Type));
        d->ButtonCancel->click();
    });
    f.W.ChannelsAndCalibration1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.Session.FrfOptions(), before);
}

} // namespace
