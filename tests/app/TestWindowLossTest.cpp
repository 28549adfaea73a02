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
    rig.frm->BtnMonitor->click();
    ASSERT_TRUE(Measure(rig, 3));
    // The last point done: none is current, the recording stops, the panel says so.
    rig.Advance(100);
    EXPECT_EQ(rig.frm->CurrentPoint(), 0);
    EXPECT_FALSE(rig.frm->Session.Recording());
    EXPECT_TRUE(rig.frm->Points->LabelSummary->text().contains("All 3 points measured"))
        << rig.frm->Points->LabelSummary->text().toStdString();

    // Opened again: no point current, and START refused with the reason.
    rig.frm.reset();
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.OpenTestAt(request.Folder);
    ASSERT_TRUE(f.Test());
    EXPECT_EQ(f.CurrentPoint(), 0);
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColHits), "1 of 1");
    f.BtnMonitor->click();
    EXPECT_FALSE(f.Session.Recording());
    ASSERT_FALSE(rig.messages.Texts.isEmpty());
    EXPECT_TRUE(rig.messages.Texts.last().startsWith("All 3 points measured"))
        << rig.messages.Texts.last().toStdString();
    rig.Advance(4000);
    EXPECT_EQ(f.Test()->Measured(1)->Take, 1);

    // Point 1 chosen in the list: said, measured, and none current after.
    f.Points->Table->setCurrentCell(f.Points->RowOf(1), 0);
    f.Points->ButtonMeasure->click();
    EXPECT_EQ(f.CurrentPoint(), 1) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.Points->LabelSummary->text().contains(
        "Measuring point 1 again: its saved FRF stays until the new one has all its hits"))
        << f.Points->LabelSummary->text().toStdString();
    f.BtnMonitor->click();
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
    rig.frm->BtnMonitor->click();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.frm->AverageCount() >= hits; }, 20000));
    rig.frm->BtnMonitor->click();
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
    f.NewTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_EQ(f.AverageCount(), 3u);
    EXPECT_FALSE(QFileInfo::exists(request.Folder));
    ASSERT_EQ(rig.saveQuestions.size(), 1);
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("The FRF average of 3 hits is not saved"))
        << rig.saveQuestions.last().toStdString();
    // Save, and the file dialog cancelled: the same.
    rig.saveAnswer = saSave;
    f.NewTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_EQ(f.AverageCount(), 3u);
    // Save into a file: then the test.
    rig.frfSavePath = rig.File("average.uff");
    rig.frfSaveFilter = TSaveDialogs::FrfFilterUff;
    f.NewTest1->trigger();
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(rig.frfSavePath));
    EXPECT_EQ(rig.saveQuestions.size(), 3);

    // A point with some of its hits: Close test asks; Cancel keeps them.
    TakeHits(rig, 2);
    ASSERT_EQ(f.CurrentPoint(), 1);
    ASSERT_FALSE(f.Test()->Measured(1));
    rig.saveAnswer = saCancel;
    f.CloseTest1->trigger();
    ASSERT_TRUE(f.Test());
    EXPECT_EQ(f.AverageCount(), 2u);
    EXPECT_TRUE(rig.saveQuestions.last().startsWith("Point 1 has 2 of 3 hits"))
        << rig.saveQuestions.last().toStdString();
    // Save: the point keeps the hits it has, then the test closes.
    rig.saveAnswer = saSave;
    f.CloseTest1->trigger();
    EXPECT_FALSE(f.Test());
    const TModalTest test = TModalTest::Open(QFile::encodeName(request.Folder).toStdString());
    ASSERT_TRUE(test.Measured(1));
    EXPECT_EQ(test.Measured(1)->Hits.size(), 2u);
    // Nothing unsaved: no question.
    const int asked = int(rig.saveQuestions.size());
    f.OpenTestAt(request.Folder);
    f.CloseTest1->trigger();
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
    f.BtnMonitor->click();
    ASSERT_TRUE(Measure(rig, 3));
    f.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(f.ModalView->Source(), "Test beam-test: 3 of 3 points");

    // Two of its points' files opened: the view fits those.
    for (int n : {1, 2})
        rig.openFrfs << QString::fromStdString(f.Test()->PathOf(f.Test()->Measured(n)->Frf));
    f.OpenFrfs1->trigger();
    ASSERT_TRUE(f.ModalShown());
    EXPECT_EQ(f.ModalView->Source(), "2 FRF files: frf.uff, frf.uff");
    EXPECT_EQ(f.ModalView->Session().FrfSet().Frfs().size(), 2u);

    // The test opened again after them: the view follows the test.
    f.OpenTestAt(request.Folder);
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(f.ModalView->Source(), "Test beam-test: 3 of 3 points");
    EXPECT_EQ(f.ModalView->Session().FrfSet().Frfs().size(), 3u);

    // Closed: its fit is neither shown nor exported.
    f.CloseTest1->trigger();
    EXPECT_FALSE(f.ModalShown());
    EXPECT_FALSE(f.ExportModes1->isEnabled());
    EXPECT_FALSE(f.ModalView->isVisibleTo(&f));
}

} // namespace
