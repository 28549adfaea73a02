/*
 * Drives the trigger settings dialog through its widgets and through ShowTriggerDialog, checking
 * how the sign choice in RadioGroup1 enables and bounds the two level fields, how a level field
 * gets its sign forced when it is left or confirmed, how OK checks each field against its limits,
 * and how the delay is shown in milliseconds. Tests either build a dialog directly, calling
 * SetSampleRate before SetSettings, or use WhenModal to act on the modal dialog that
 * ShowTriggerDialog opens and then inspect the settings it hands back. "Make default" is checked
 * against a file in the fixture's own scratch folder, and Log holds the messages the dialog
 * reports.
 */
#include "AppTestUtil.h"
#include "app/DataFiles.h"
#include "app/FrmTriggerSettings.h"
#include "app/RadioGroup.h"
#include "app/SpinEdit.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets only the two levels and the delay; every other field keeps its default-constructed value.
TTriggerSettings Levels(int32_t pos, int32_t neg, int32_t delay = 20) {
    TTriggerSettings s;
    s.LevelPos = pos;
    s.LevelNeg = neg;
    s.DelaySamples = delay;
    return s;
}

class TriggerDialogTest : public ::testing::Test {
protected:
    // Each test has its own scratch folder, so the file starts absent and the Cancel test can tell
    // that nothing was written.
    QString File() const { return QDir(Dir.path()).filePath("HKTriggerSettings.dat"); }
    // A shown, active dialog, so that focus moves as it does for the operator.
    std::unique_ptr<TFrmTriggerSettings> Open(const TTriggerSettings& s, int rate = 44100) {
        auto d = std::make_unique<TFrmTriggerSettings>(File());
        d->SetSampleRate(rate);
        d->SetSettings(s);
        d->show();
        d->activateWindow();
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value; a dialog that never activates still fails the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    // Types text into a field, replacing its content, then moves the focus on.
    static void TypeAndLeave(TFrmTriggerSettings& d, TSpinEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        // Button2 only takes the focus here and is not clicked, so the field loses focus and any
        // sign fixing done on leaving runs.
        d.Button2->setFocus();
    }
    QTemporaryDir Dir;
    TMessageLog Log;
};

TEST_F(TriggerDialogTest, OpensOnTheSignTheLevelsImply) {
    // A level at full scale turns that side off: 10/-100 opens on index 0 with only the + field
    // enabled, and 100/-40 opens on index 1 with only the - field enabled; when neither is at full
    // scale, index 2 enables both and widens the + minimum to -100 and the - maximum to 100.
    const struct {
        int32_t Pos, Neg;
        int Sign;
        bool PosOn, NegOn;
        int PosMin, NegMax;
    } cases[] = {
        {10, -100, 0, true, false, 0, 0},
        {100, -100, 1, false, true, 0, 0},  // both hold: "Negative" wins
        {100, -40, 1, false, true, 0, 0},
        {30, -40, 2, true, true, -100, 100},
        {0, 0, 2, true, true, -100, 100},
    };
    for (const auto& c : cases) {
        TFrmTriggerSettings d(File());
        d.SetSettings(Levels(c.Pos, c.Neg));
        EXPECT_EQ(d.RadioGroup1->ItemIndex(), c.Sign) << c.Pos << "/" << c.Neg;
        EXPECT_EQ(d.SpinEditlevelPos->isEnabled(), c.PosOn) << c.Pos << "/" << c.Neg;
        EXPECT_EQ(d.SpinEditLevelNeg->isEnabled(), c.NegOn) << c.Pos << "/" << c.Neg;
        EXPECT_EQ(d.SpinEditlevelPos->MinValue(), c.PosMin) << c.Pos << "/" << c.Neg;
        EXPECT_EQ(d.SpinEditLevelNeg->MaxValue(), c.NegMax) << c.Pos << "/" << c.Neg;
        // The fields and Settings give back the levels unchanged, even where the chosen sign
        // leaves a field disabled.
        EXPECT_EQ(d.SpinEditlevelPos->text(), QString::number(c.Pos));
        EXPECT_EQ(d.SpinEditLevelNeg->text(), QString::number(c.Neg));
        EXPECT_EQ(d.Settings().LevelPos, c.Pos);
        EXPECT_EQ(d.Settings().LevelNeg, c.Neg);
    }
}

TEST_F(TriggerDialogTest, LeavingALevelFieldFixesItsSign) {
    auto d = Open(Levels(30, -40));
    ASSERT_EQ(d->RadioGroup1->ItemIndex(), 2);
    // Under Both, -30 lies within the + field's limits, yet leaving the field drops the minus
    // sign; the - field gets a minus sign added in the same way.
    TypeAndLeave(*d, d->SpinEditlevelPos, "-30");
    EXPECT_EQ(d->SpinEditlevelPos->text(), "30");
    TypeAndLeave(*d, d->SpinEditLevelNeg, "40");
    EXPECT_EQ(d->SpinEditLevelNeg->text(), "-40");
    EXPECT_EQ(d->Settings().LevelPos, 30);
    EXPECT_EQ(d->Settings().LevelNeg, -40);

    // With "Positive" too; a value beyond the limits stays as typed, for OK
    // to refuse.
    auto p = Open(Levels(10, -100));
    // Under Positive the + minimum is 0, yet -30 comes back as 30, not clamped to 0.
    TypeAndLeave(*p, p->SpinEditlevelPos, "-30");
    EXPECT_EQ(p->SpinEditlevelPos->text(), "30");
    TypeAndLeave(*p, p->SpinEditlevelPos, "250");
    EXPECT_EQ(p->SpinEditlevelPos->text(), "250");
    TypeAndLeave(*p, p->SpinEditlevelPos, "x");
    EXPECT_EQ(p->SpinEditlevelPos->text(), "x");
}

// A value that is not a whole number within its field's limits is refused
// on OK, with a message that names the limits, and the dialog stays open on
// that field; nothing reaches the caller until it is mended.
TEST_F(TriggerDialogTest, OkRefusesWhatIsOutOfRange) {
    const struct {
        const char* Name;
        TTriggerSettings Start;
        int Field; // 0 delay, 1 level +, 2 level -
        const char* Typed;
        const char* Mended;
        QString Message;
    } cases[] = {
        {"letters in a level", Levels(10, -100), 1, "1O", "10",
         "The trigger level + % must be a whole number from 0 to 100."},
        {"a level beyond full scale", Levels(30, -40), 2, "-150", "-40",
         "The trigger level - % must be a whole number from -100 to 100."},
        {"a delay beyond the capture", Levels(10, -100), 0, "99999999", "100",
         "The delay in samples must be a whole number from 0 to 8191: less than the capture "
         "length of 8192 samples."},
        {"a delay of one capture", Levels(10, -100), 0, "8192", "8191",
         "The delay in samples must be a whole number from 0 to 8191: less than the capture "
         "length of 8192 samples."},
        {"a negative delay", Levels(10, -100), 0, "-10", "0",
         "The delay in samples must be a whole number from 0 to 8191: less than the capture "
         "length of 8192 samples."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Log belongs to the fixture and is shared by all cases, so it is cleared here and then
        // holds only this case's message.
        Log.Texts.clear();
        TTriggerSettings s = c.Start;
        bool stayedOpen = false;
        WhenModal<TFrmTriggerSettings>([&](TFrmTriggerSettings* d) {
            // The limit text follows the capture length passed to ShowTriggerDialog below: 8192
            // samples gives a top delay of 8191.
            EXPECT_EQ(d->StaticTextDelayLimit->text(),
                      "0 to 8191 samples (less than the capture length)");
            TSpinEdit* e = c.Field == 0   ? d->SpinEditSamples
                           : c.Field == 1 ? d->SpinEditlevelPos
                                          : d->SpinEditLevelNeg;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, c.Typed);
            // The focus goes to OK before the click so that the field is left first, as it is with
            // a real click.
            d->Button1->setFocus();
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            // This is read between the two clicks: a dialog still visible after the first click
            // means the bad value was refused.
            stayedOpen = d->isVisible();
            EXPECT_EQ(d->focusWidget(), e); // the field to mend
            // Selecting again makes the mended text replace the refused text rather than add to
            // it.
            e->selectAll();
            QTest::keyClicks(e, c.Mended);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        // Only the second OK, after the value is mended, may close the dialog with true, and the
        // refusal must have logged exactly this case's message.
        ASSERT_TRUE(ShowTriggerDialog(nullptr, 44100, 8192, s, File()));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Log.Texts, QStringList{c.Message});
        // For example, the one-capture delay case mends "8192" to 8191, and that value must reach
        // DelaySamples.
        const int mended = QString(c.Mended).toInt();
        EXPECT_EQ(c.Field == 0 ? s.DelaySamples : c.Field == 1 ? s.LevelPos : s.LevelNeg, mended);
    }
}

TEST_F(TriggerDialogTest, SignClicksSetTheOtherLevelToFullScale) {
    auto d = Open(Levels(30, -40));
    // Each click sets the other level to full scale and changes which fields are enabled and what
    // limits they have, matching what opening on that sign gives.
    ClickRadio(d->RadioGroup1->Button(0));
    EXPECT_EQ(d->Settings().LevelNeg, -100);
    EXPECT_EQ(d->SpinEditLevelNeg->text(), "-100");
    EXPECT_FALSE(d->SpinEditLevelNeg->isEnabled());
    EXPECT_EQ(d->SpinEditlevelPos->MinValue(), 0);
    ClickRadio(d->RadioGroup1->Button(1));
    EXPECT_EQ(d->Settings().LevelPos, 100);
    EXPECT_FALSE(d->SpinEditlevelPos->isEnabled());
    EXPECT_TRUE(d->SpinEditLevelNeg->isEnabled());
    EXPECT_EQ(d->SpinEditLevelNeg->MaxValue(), 0);
    ClickRadio(d->RadioGroup1->Button(2));
    EXPECT_TRUE(d->SpinEditlevelPos->isEnabled());
    EXPECT_TRUE(d->SpinEditLevelNeg->isEnabled());
}

TEST_F(TriggerDialogTest, DelayShowsMilliseconds) {
    // The delay is shown as samples * 1000 / rate with six decimals: 30 at 44100 shows 0.680272,
    // and 12345 at 11025 shows 1119.730000 (six significant digits) while DelayMs keeps
    // 1119.7278...; a negative delay is accepted here and only refused by OK.
    const struct {
        const char* Typed;
        int Rate;
        const char* Shown;
        double Ms;
    } cases[] = {
        {"441", 44100, "10.000000", 10.0},
        {"30", 44100, "0.680272", 30000.0 / 44100},
        {"0", 48000, "0.000000", 0.0},
        {"-48", 48000, "-1.000000", -1.0},
        {"12345", 11025, "1119.730000", 12345000.0 / 11025},  // 6 significant digits
        // Beyond the range a 32-bit product could hold.
        {"3000000", 44100, "68027.200000", 3000000000.0 / 44100},
    };
    for (const auto& c : cases) {
        auto d = Open(Levels(10, -100), c.Rate);
        d->SpinEditSamples->setFocus();
        d->SpinEditSamples->selectAll();
        // Nothing moves the focus after typing, so the label and Settings must follow the text as
        // each key is typed.
        QTest::keyClicks(d->SpinEditSamples, c.Typed);
        EXPECT_EQ(d->StaticTextDelay->text(), c.Shown) << c.Typed;
        EXPECT_EQ(d->Settings().DelaySamples, QString(c.Typed).toInt());
        EXPECT_DOUBLE_EQ(d->Settings().DelayMs, c.Ms) << c.Typed;
    }
    // Settings given in code, with nothing typed, must show the same text as typing 441 does.
    TFrmTriggerSettings d(File());
    d.SetSampleRate(44100);
    d.SetSettings(Levels(10, -100, 441));
    EXPECT_EQ(d.StaticTextDelay->text(), "10.000000");
}

TEST_F(TriggerDialogTest, MakeDefaultWritesTheFileAndStaysOpen) {
    TTriggerSettings s = Levels(25, -100, 30);
    s.AboveLevel = 1234;  // as received, not recomputed
    s.BelowLevel = -5678;
    auto d = Open(s);
    // Without selectAll the key goes in after the existing "30".
    QTest::keyClicks(d->SpinEditSamples, "1");  // delay 301
    QTest::mouseClick(d->BtnMakeDefault, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    const QByteArray b = ReadFileBytes(File());
    ASSERT_EQ(b.size(), 61);
    EXPECT_EQ(b.mid(1, 16), QByteArray("FILE VERSION 1.1"));
    TTriggerSettings r;
    // Reading the file back through TDataFiles shows that the delay, its milliseconds at 44100/s,
    // the levels, and the above/below levels as received all come back.
    ASSERT_TRUE(TDataFiles::LoadTriggerSettings(File(), r));
    EXPECT_EQ(r.DelaySamples, 301);
    EXPECT_DOUBLE_EQ(r.DelayMs, 301000.0 / 44100);
    EXPECT_EQ(r.AboveLevel, 1234);
    EXPECT_EQ(r.BelowLevel, -5678);
    EXPECT_EQ(r.LevelPos, 25);
    EXPECT_EQ(r.LevelNeg, -100);
    EXPECT_TRUE(Log.Texts.isEmpty());
}

TEST_F(TriggerDialogTest, MakeDefaultFailureIsReportedAndKeepsTheOldFile) {
    WriteFileBytes(File(), "old");
    auto d = Open(Levels(25, -100, 30));
    {
        // The click happens while ro makes the folder read-only, so the save must fail.
        TReadOnlyFolder ro(Dir.path());
        if (!ro.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
        QTest::mouseClick(d->BtnMakeDefault, Qt::LeftButton);
    }
    ASSERT_EQ(Log.Texts.size(), 1);
    EXPECT_EQ(Log.Kinds[0], mkError);
    EXPECT_TRUE(Log.Texts[0].startsWith("Cannot write")) << Log.Texts[0].toStdString();
    EXPECT_TRUE(d->isVisible());
    // The old contents survive, so a failed save must not truncate or replace the existing file.
    EXPECT_EQ(ReadFileBytes(File()), QByteArray("old"));
}

TEST_F(TriggerDialogTest, OkHandsBackTheSettingsCancelKeepsThem) {
    TTriggerSettings s = Levels(10, -100, 20);
    WhenModal<TFrmTriggerSettings>([](TFrmTriggerSettings* d) {
        // Negative sets LevelPos to full scale before the - level is typed, so OK hands back
        // 100/-35 and leaves the delay as it was.
        ClickRadio(d->RadioGroup1->Button(1));
        d->SpinEditLevelNeg->selectAll();
        QTest::keyClicks(d->SpinEditLevelNeg, "-35");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowTriggerDialog(nullptr, 44100, 32768, s, File()));
    EXPECT_EQ(s.LevelPos, 100);
    EXPECT_EQ(s.LevelNeg, -35);
    EXPECT_EQ(s.DelaySamples, 20);

    const TTriggerSettings before = s;
    WhenModal<TFrmTriggerSettings>([](TFrmTriggerSettings* d) {
        // This click would set LevelNeg to -100, but Cancel must leave s equal to what it was.
        ClickRadio(d->RadioGroup1->Button(0));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowTriggerDialog(nullptr, 44100, 32768, s, File()));
    EXPECT_EQ(s, before);
    // Neither run of the dialog wrote the default file.
    EXPECT_FALSE(QFile::exists(File()));
}

// Enter presses OK while the focus stays in the field; the level must still
// get its sign fixed, or a "Both" trigger would fire on every sample.
TEST_F(TriggerDialogTest, EnterInALevelFieldStillFixesTheSign) {
    // 30/-40 opens on Both, where -25 is within the + field's limits, so only the sign fixing can
    // turn it into 25.
    TTriggerSettings s = Levels(30, -40);
    WhenModal<TFrmTriggerSettings>([](TFrmTriggerSettings* d) {
        d->SpinEditlevelPos->setFocus();
        d->SpinEditlevelPos->selectAll();
        QTest::keyClicks(d->SpinEditlevelPos, "-25");
        QTest::keyClick(d->SpinEditlevelPos, Qt::Key_Return);
    });
    ASSERT_TRUE(ShowTriggerDialog(nullptr, 44100, 32768, s, File()));
    EXPECT_EQ(s.LevelPos, 25);
    EXPECT_EQ(s.LevelNeg, -40);
}

} // namespace
