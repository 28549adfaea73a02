// What the window must not lose or overwrite with a test open: a finished
// test's takes at START, an unsaved average or point when a test opens or
// closes, and the modal view's source and fit.
#include "BeamTestRig.h"

#include "app/SaveDialogs.h"
#include "app/ModalView.h"
#include "measure/ModalTest.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

namespace {

// Three points of one hit each: a test finished in seconds.
TNewTestRequest ShortTest(const FrmRig& rig) {
    TNewTestRequest r = BeamTest(rig, 3);
    r.HitsPerPoint = 1;
    return r;
}

bool Measure(FrmRig& rig, int points) {
    return rig.AdvanceUntil([&] { return rig.frm->Test()->MeasuredCount() == points; }, 20000);
}

TEST(TestWindowLoss, AFinishedTestRecordsNothingUntilAPointIsChosenAgain) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    const TNewTestRequest request = ShortTest(rig);
    rig.frm->CreateTest(request);
    rig.frm->W.BtnMonitor->click();
    ASSERT_TRUE(Measure(rig, 3));
    // The last point done: none is current, the recording stops, the panel says so.
    rig.Advance(100);
    EXPECT_EQ(rig.frm->CurrentPoint(), 0);
    EXPECT_FALSE(rig.frm->Session.Recording());
    EXPECT_TRUE(rig.frm->W.Points->LabelSummary->text().contains("All 3 points measured"))
        << rig.frm->W.Points->LabelSummary->text().toStdString();

    // Opened again: no point current, and START refused with the reason.
    rig.frm.reset();
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.OpenTestAt(request.Folder);
    ASSERT_TRUE(f.Test());
    EXPECT_EQ(f.CurrentPoint(), 0);
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColHits), "1 of 1");
    f.W.BtnMonitor->click();
    EXPECT_FALSE(f.Session.Recording());
    ASSERT_FALSE(rig.messages.Texts.isEmpty());
    EXPECT_TRUE(rig.messages.Texts.last().startsWith("All 3 points measured"))
        << rig.messages.Texts.last().toStdString();
    rig.Advance(4000);
    EXPECT_EQ(f.Test()->Measured(1)->Take, 1);

    // Point 1 chosen in the list: said, measured, and none current after.
    f.W.Points->Table->setCurrentCell(f.W.Points->RowOf(1), 0);
    f.W.Points->ButtonMeasure->click();
    EXPECT_EQ(f.CurrentPoint(), 1) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.W.Points->LabelSummary->text().contains(
        "Measuring point 1 again: its saved FRF stays until the new one has all its hits"))
        << f.W.Points->LabelSummary->text().toStdString();
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->Measured(1)->Take == 2; }, 6000));
    rig.Advance(4000);
    EXPECT_EQ(f.CurrentPoint(), 0);
    EXPECT_FALSE(f.Session.Recording());
    EXPECT_EQ(f.Test()->Measured(1)->Take, 2);
    EXPECT_EQ(f.Test()->Measured(2)->Take, 1);
}

} // namespace

namespace {

// START, until the window has counted hits; STOP.
void TakeHits(FrmRig& rig, uint32_t hits) {
    rig.frm->W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.frm->Session.AverageCount() >= hits; }, 20000));
    rig.frm->W.BtnMonitor->click();
}

TEST(TestWindowLoss, AsksBeforeAnUnsavedAverageOrPointIsDiscarded) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest request = BeamTest(rig, 3);
    rig.newTest = [&](TNewTestRequest& r) {
        r = request;
        return true;
    };
    TakeHits(rig, 3);

    // Cancel: no test, the average and the folder as they were.
    rig.saveAnswer = saCancel;
    f.W.NewTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_EQ(f.Session.AverageCount(), 3u);
    EXPECT_FALSE(QFileInfo::exists(request.Folder));
    ASSERT_EQ(rig.saveQuestions.size(), 1);
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("The FRF average of 3 hits is not saved"))
        << rig.saveQuestions.last().toStdString();
    // Save, and the file dialog cancelled: the same.
    rig.saveAnswer = saSave;
    f.W.NewTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_EQ(f.Session.AverageCount(), 3u);
    // Save into a file: then the test.
    rig.frfSavePath = rig.File("average.uff");
    rig.frfSaveFilter = TSaveDialogs::FrfFilterUff;
    f.W.NewTest1->trigger();
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(rig.frfSavePath));
    EXPECT_EQ(rig.saveQuestions.size(), 3);

    // A point with some of its hits: Close test asks; Cancel keeps them.
    TakeHits(rig, 2);
    ASSERT_EQ(f.CurrentPoint(), 1);
    ASSERT_FALSE(f.Test()->Measured(1));
    rig.saveAnswer = saCancel;
    f.W.CloseTest1->trigger();
    ASSERT_TRUE(f.Test());
    EXPECT_EQ(f.Session.AverageCount(), 2u);
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("Point 1 has 2 of 3 hits"))
        << rig.saveQuestions.last().toStdString();
    // Save: the point keeps the hits it has, then the test closes.
    rig.saveAnswer = saSave;
    f.W.CloseTest1->trigger();
    EXPECT_FALSE(f.Test());
    const TModalTest test = TModalTest::Open(QFile::encodeName(request.Folder).toStdString());
    ASSERT_TRUE(test.Measured(1));
    EXPECT_EQ(test.Measured(1)->Hits.size(), 2u);
    // Nothing unsaved: no question.
    const int asked = int(rig.saveQuestions.size());
    f.OpenTestAt(request.Folder);
    f.W.CloseTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_EQ(int(rig.saveQuestions.size()), asked);
}

} // namespace

namespace {

TEST(TestWindowLoss, TheModalViewFollowsWhatWasOpenedLastAndSaysWhat) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest request = ShortTest(rig);
    f.CreateTest(request);
    f.W.BtnMonitor->click();
    ASSERT_TRUE(Measure(rig, 3));
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.W.ModalView->Source().startsWith("Test beam-test: 3 of 3 points"))
        << f.W.ModalView->Source().toStdString();

    // Two of its points' files opened: the view fits those.
    for (int n : {1, 2})
        rig.openFrfs << QString::fromStdString(f.Test()->PathOf(f.Test()->Measured(n)->Frf));
    f.W.OpenFrfs1->trigger();
    ASSERT_TRUE(f.ModalShown());
    EXPECT_EQ(f.W.ModalView->Source().toStdString(), "2 FRF files: frf.uff, frf.uff");
    EXPECT_EQ(f.W.ModalView->Session().FrfSet().Frfs().size(), 2u);

    // The test opened again after them: the view follows the test.
    f.OpenTestAt(request.Folder);
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.W.ModalView->Source().startsWith("Test beam-test: 3 of 3 points"))
        << f.W.ModalView->Source().toStdString();
    EXPECT_EQ(f.W.ModalView->Session().FrfSet().Frfs().size(), 3u);

    // Closed: its fit is neither shown nor exported.
    f.W.CloseTest1->trigger();
    EXPECT_FALSE(f.ModalShown());
    EXPECT_FALSE(f.W.ExportModes1->isEnabled());
    EXPECT_FALSE(f.W.ModalView->isVisibleTo(&f));
}

} // namespace

namespace {

// The modal view of the open test, shown.
void ShowModal(FrmRig& rig) {
    rig.frm->W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(rig.frm->ModalShown()) << rig.messages.Texts.join("\n").toStdString();
}

TEST(TestWindowLoss, TheWindowsFitIsKeptInTheTestAndComesBackWithItsPicks) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    const TNewTestRequest request = ShortTest(rig);
    rig.frm->CreateTest(request);
    rig.frm->W.BtnMonitor->click();
    ASSERT_TRUE(Measure(rig, 3));
    ShowModal(rig);
    TModalView& view = *rig.frm->W.ModalView;
    EXPECT_TRUE(view.Source().contains("not kept")) << view.Source().toStdString();
    // By hand: a band, an order, and the highest mode dropped from the picks.
    ASSERT_TRUE(view.SetMaxOrder(40));
    ASSERT_TRUE(view.SetBand(20, 450));
    ASSERT_GE(view.Session().Fit()->Modes().size(), 2u);
    // A click on the highest picked pole drops it.
    const size_t before = view.Session().Fit()->Modes().size();
    const TStabilityPole& last = view.Session().Diagram()->Poles()[size_t(view.Session().Picks().back())];
    view.ClickDiagram(last.Frequency, last.Order);
    const std::vector<int> picks = view.Session().Picks();
    ASSERT_EQ(picks.size(), before - 1);
    // Closing asks; Cancel keeps the test open with nothing written.
    rig.saveAnswer = saCancel;
    rig.frm->W.CloseTest1->trigger();
    ASSERT_TRUE(rig.frm->Test());
    EXPECT_FALSE(rig.frm->Test()->Fit());
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("The modal view's fit of the test"))
        << rig.saveQuestions.last().toStdString();
    // Kept, as the command line keeps one.
    ASSERT_TRUE(rig.frm->W.KeepFit1->isEnabled());
    rig.frm->W.KeepFit1->trigger();
    ASSERT_TRUE(rig.frm->Test()->Fit()) << rig.messages.Texts.join("\n").toStdString();
    const TTestFit kept = *rig.frm->Test()->Fit();
    EXPECT_EQ(kept.MaxOrder, 40);
    EXPECT_EQ(kept.BandLow, 20);
    EXPECT_EQ(kept.ModeCount, int(picks.size()));
    EXPECT_TRUE(QFileInfo::exists(
        QString::fromStdString(rig.frm->Test()->PathOf(kept.ModesUff))));
    EXPECT_TRUE(view.Source().contains("kept in the test as fit 1")) << view.Source().toStdString();
    const int asked = int(rig.saveQuestions.size());
    rig.frm->W.CloseTest1->trigger();
    EXPECT_FALSE(rig.frm->Test());
    EXPECT_EQ(int(rig.saveQuestions.size()), asked) << "nothing left to keep";

    // Another window: the kept fit comes back with its picks.
    rig.frm.reset();
    Prepare(rig);
    rig.frm->OpenTestAt(request.Folder);
    ShowModal(rig);
    TModalView& again = *rig.frm->W.ModalView;
    EXPECT_EQ(again.Session().Settings().MaxOrder, 40);
    EXPECT_EQ(again.Session().Settings().BandLow, 20);
    ASSERT_EQ(again.Session().Fit()->Modes().size(), picks.size());
    EXPECT_TRUE(again.Session().PickedByHand());
    EXPECT_TRUE(again.Source().contains("kept in the test as fit 1")) << again.Source().toStdString();

    // A point measured again: the kept fit is out of date, and said so.
    rig.frm->W.PopupMenuMeasurement->actions()[1]->trigger();
    rig.frm->MeasurePoint(2);
    rig.frm->W.BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.frm->Test()->Measured(2)->Take == 2; }, 6000));
    EXPECT_TRUE(rig.frm->Test()->FitOutOfDate());
    EXPECT_TRUE(rig.frm->W.Points->LabelSummary->text().contains("out of date"))
        << rig.frm->W.Points->LabelSummary->text().toStdString();
    rig.Advance(100);
    ShowModal(rig);
    EXPECT_TRUE(again.Source().contains("out of date")) << again.Source().toStdString();
}

} // namespace

namespace {

TEST(TestWindowLoss, ATestLocksItsBitDepthAndAveragingButNotHowHitsAreRearmed) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    ConfigureAveraging(f, akLinearFinite, rsManual, 4);
    const int bits = f.Session.BitsPerSample();
    f.CreateTest(BeamTest(rig, 3));
    ASSERT_TRUE(f.Test());
    // Points follow one another without a key press.
    EXPECT_EQ(f.Session.ResetMode(), rsAuto);
    // The bit depth: the button locked, the menu refused with the reason.
    EXPECT_FALSE(f.W.BtnNumBits->isEnabled());
    for (QAction* a : f.W.PopupMenuBits->actions())
        if (!a->text().startsWith(QString::number(bits))) {
            a->trigger();
            break;
        }
    EXPECT_EQ(f.Session.BitsPerSample(), bits);
    EXPECT_TRUE(rig.messages.Texts.last().startsWith("The bit depth is the test's"))
        << rig.messages.Texts.last().toStdString();
    // Averaging: the number of hits is the test's, the reset mode is not.
    ConfigureAveraging(f, akLinearFinite, rsManual, 5);
    EXPECT_EQ(f.Session.MaxAverages(), 3);
    EXPECT_EQ(f.Session.ResetMode(), rsAuto);
    EXPECT_TRUE(rig.messages.Texts.last().contains("its 3 hits per point"))
        << rig.messages.Texts.last().toStdString();
    const int before = int(rig.messages.Texts.size());
    ConfigureAveraging(f, akLinearFinite, rsManual, 3);
    EXPECT_EQ(int(rig.messages.Texts.size()), before);
    EXPECT_EQ(f.Session.ResetMode(), rsManual);
    EXPECT_EQ(f.Session.MaxAverages(), 3);
    f.W.CloseTest1->trigger();
    EXPECT_TRUE(f.W.BtnNumBits->isEnabled());
    EXPECT_EQ(f.Session.MaxAverages(), 4);
}

} // namespace
