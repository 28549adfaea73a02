/*
 * Drives the averaging dialog through SetData, radio clicks, typed keys and modal OK or Cancel.
 * The checks cover which controls each averaging kind enables, the refusal of finite averaging
 * with continuous recording from either radio group, how the number field filters input, and that
 * ShowAveragingDialog writes back only on OK. The fixture holds one dialog and a TMessageLog whose
 * Texts collect the messages shown while it lives. Each WhenModal callback is set up before the
 * call that opens the dialog, and it acts on that dialog while it runs.
 */
#include "AppTestUtil.h"
#include "app/FrmAveraging.h"
#include "app/RadioGroup.h"
#include "app/SpinEdit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AveragingDialogTest : public ::testing::Test {
protected:
    // The dialog is shown and waited on until active, so focus and typed keys reach its fields.
    void Open(TAveragingKind kind, TRecordingMode mode = rmCapture, int n = 10) {
        Dlg.SetData({kind, rsManual, n, mode});
        Dlg.show();
        Dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    }
    // Declared before Dlg, so the log is constructed first and destroyed last.
    TMessageLog Log;
    TFrmAveraging Dlg;
};

TEST_F(AveragingDialogTest, ControlsFollowTheKind) {
    const struct {
        TAveragingKind Kind;
        bool Reset, Number;
    } cases[] = {{akLinearInfinite, true, false},
                 {akLinearFinite, true, true},
                 {akPeakHold, true, false},
                 {akNone, false, false}};
    for (const auto& c : cases) {
        TFrmAveraging dlg;
        dlg.SetData({c.Kind, rsAuto, 7, rmCapture});
        // Radio positions follow the kinds' values; reset item 1 is rsAuto.
        EXPECT_EQ(dlg.RGAveraging->ItemIndex(), int(c.Kind));
        EXPECT_EQ(dlg.RGReset->isEnabled(), c.Reset) << c.Kind;
        EXPECT_EQ(dlg.SpinEditNumAves->isEnabled(), c.Number) << c.Kind;
        EXPECT_EQ(dlg.RGReset->ItemIndex(), 1);
        EXPECT_EQ(dlg.SpinEditNumAves->text(), "7");
        const TAveragingDialogData d = dlg.Data();
        EXPECT_EQ(d.AveragingKind, c.Kind);
        EXPECT_EQ(d.ResetMode, rsAuto);
        EXPECT_EQ(d.NumAverages, 7);
    }
    // Clicking through the kinds changes the enabling the same way.
    Open(akLinearFinite);
    ClickRadio(Dlg.RGAveraging->Button(3));
    EXPECT_EQ(Dlg.AveragingKind(), akNone);
    EXPECT_FALSE(Dlg.RGReset->isEnabled());
    ClickRadio(Dlg.RGAveraging->Button(1));
    EXPECT_EQ(Dlg.AveragingKind(), akLinearFinite);
    EXPECT_TRUE(Dlg.RGReset->isEnabled());
    EXPECT_TRUE(Dlg.SpinEditNumAves->isEnabled());
    EXPECT_TRUE(Log.Texts.isEmpty());
}

TEST_F(AveragingDialogTest, FiniteWithContinuousIsRefusedFromEitherSide) {
    Open(akPeakHold, rmContinuous);
    // Starting from peak hold with continuous recording, a click on finite is undone and the
    // earlier peak-hold item is checked again.
    ClickRadio(Dlg.RGAveraging->Button(1));
    EXPECT_EQ(Log.Texts, QStringList{"Cant have finite average with continuous recording"});
    EXPECT_EQ(Dlg.RGAveraging->ItemIndex(), 2);
    EXPECT_TRUE(Dlg.RGAveraging->Button(2)->isChecked());
    EXPECT_EQ(Dlg.AveragingKind(), akPeakHold);
    EXPECT_FALSE(Dlg.SpinEditNumAves->isEnabled());

    TFrmAveraging other;
    other.SetData({akLinearFinite, rsManual, 10, rmCapture});
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ClickRadio(other.RGRecMode->Button(1));
    // The log collects both dialogs' messages, so the second refusal makes two.
    EXPECT_EQ(Log.Texts.size(), 2);
    EXPECT_EQ(Log.Texts.last(), "Cant have finite average with continuous recording");
    EXPECT_EQ(other.RGRecMode->ItemIndex(), 0);
    EXPECT_TRUE(other.RGRecMode->Button(0)->isChecked());
    EXPECT_EQ(other.RecordingMode(), rmCapture);

    // Any other kind goes with continuous recording.
    ClickRadio(other.RGAveraging->Button(0));
    ClickRadio(other.RGRecMode->Button(1));
    EXPECT_EQ(other.RecordingMode(), rmContinuous);
    EXPECT_EQ(Log.Texts.size(), 2);
}

TEST_F(AveragingDialogTest, NumberFieldTakesDigitsAndKeepsItsRange) {
    Open(akLinearFinite);
    TSpinEdit* e = Dlg.SpinEditNumAves;
    e->setFocus();
    e->selectAll();
    // Only the digits stay: "5a-.0" leaves "50".
    QTest::keyClicks(e, "5a-.0");
    EXPECT_EQ(e->text(), "50");
    EXPECT_EQ(Dlg.NumAverages(), 50);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(Dlg.NumAverages(), 50);  // an empty field changes nothing
    QTest::keyClicks(e, "250");
    EXPECT_EQ(Dlg.NumAverages(), 250);
    // Moving focus away leaves 250, outside 2 to 100, in the field.
    Dlg.Button2->setFocus(); // what was typed stays, for OK to refuse
    EXPECT_EQ(e->text(), "250");
}

TEST_F(AveragingDialogTest, OkReturnsTheEditedValuesCancelNothing) {
    TAveragingDialogData d{akLinearFinite, rsManual, 10, rmCapture};
    WhenModal<TFrmAveraging>([](TFrmAveraging* dlg) {
        ClickRadio(dlg->RGAveraging->Button(0));
        ClickRadio(dlg->RGReset->Button(1));
        ClickRadio(dlg->RGRecMode->Button(1));
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowAveragingDialog(nullptr, d));
    EXPECT_EQ(d.AveragingKind, akLinearInfinite);
    EXPECT_EQ(d.ResetMode, rsAuto);
    EXPECT_EQ(d.RecordingMode, rmContinuous);
    // OK leaves the untouched count at 10.
    EXPECT_EQ(d.NumAverages, 10);

    const TAveragingDialogData before = d;
    WhenModal<TFrmAveraging>([](TFrmAveraging* dlg) {
        ClickRadio(dlg->RGAveraging->Button(3));
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    // Cancel returns false and leaves the data as it was before.
    EXPECT_FALSE(ShowAveragingDialog(nullptr, d));
    EXPECT_EQ(d.AveragingKind, before.AveragingKind);
    EXPECT_EQ(d.RecordingMode, before.RecordingMode);
    EXPECT_TRUE(Log.Texts.isEmpty());
}

// A number outside 2 to 100 (or too long for any number) is refused on OK,
// by the button or by Enter in the field, with the limits; the dialog stays
// open until it is mended.
TEST_F(AveragingDialogTest, OkRefusesANumberOutOfRange) {
    const struct {
        const char* Typed;
        bool Enter;
    } cases[] = {{"99999999999", false}, {"100000", true}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Log.Texts.clear();
        TAveragingDialogData d{akLinearFinite, rsManual, 10, rmCapture};
        bool stayedOpen = false;
        WhenModal<TFrmAveraging>([&](TFrmAveraging* dlg) {
            TSpinEdit* e = dlg->SpinEditNumAves;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, c.Typed);
            if (c.Enter)
                QTest::keyClick(e, Qt::Key_Return);
            else
                QTest::mouseClick(dlg->Button1, Qt::LeftButton);
            stayedOpen = dlg->isVisible();
            e->selectAll();
            // Typing 100, the upper limit, is accepted, so the dialog finally closes with OK.
            QTest::keyClicks(e, "100");
            QTest::keyClick(e, Qt::Key_Return);
        });
        ASSERT_TRUE(ShowAveragingDialog(nullptr, d));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Log.Texts, QStringList{"The maximum number of averages must be a whole number "
                                         "from 2 to 100."});
        EXPECT_EQ(d.NumAverages, 100);
    }
}

} // namespace
