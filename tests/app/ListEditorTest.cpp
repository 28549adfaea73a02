/*
 * Drives the list editor dialog with simulated keys and clicks and checks both what it shows and
 * what it leaves in the caller's list and data file. WhenModal queues the clicks to run once the
 * dialog opens modally, and ShowListEditor then returns whether the dialog was accepted. Log
 * gathers the texts of the dialog's message boxes so tests can check them without a box blocking.
 * The last two tests build the dialog directly and show it without a modal loop, so they can
 * inspect it after each step.
 */
#include "AppTestUtil.h"
#include "app/DataFiles.h"
#include "app/FrmAddMenuItem.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Joins the captions in list order, so a whole list can be compared as one string.
QString Describe(const TMenuList& l) {
    QStringList v;
    for (int i = 0; i < l.Count(); ++i) v << l[i].Caption;
    return v.join(", ");
}

// Selecting everything first makes the typed keys replace the field's text rather than add to it.
void TypeValue(TFrmAddMenuItem* d, const char* text) {
    d->EditValue->selectAll();
    QTest::keyClicks(d->EditValue, text);
}

void AddValue(TFrmAddMenuItem* d, const char* text) {
    TypeValue(d, text);
    QTest::mouseClick(d->BtnAdd, Qt::LeftButton);
}

// Clicks at the centre of the item's rectangle in viewport coordinates, because the list widget
// takes its mouse input through its viewport.
void SelectRow(TFrmAddMenuItem* d, int row) {
    QListWidgetItem* item = d->ListBox1->item(row);
    QTest::mouseClick(d->ListBox1->viewport(), Qt::LeftButton, {},
                      d->ListBox1->visualItemRect(item).center());
}

class ListEditorTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return QDir(Dir.path()).filePath(name); }
    QTemporaryDir Dir;
    TMessageLog Log;
};

// The sample rate defaults have four entries, so 96000 lands in row 4 with the editor's
// capitalised "Samps". OK returns true but leaves the data file unwritten.
TEST_F(ListEditorTest, AddedRateIsSortedIntoTheListWithTheEditorCaption) {
    TMenuList rates;
    rates.AddDefaults(lkSampleRate);
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        EXPECT_EQ(d->windowTitle(), "Sample rate");
        EXPECT_FALSE(d->ButtonOK->isEnabled());
        AddValue(d, "96000");
        EXPECT_EQ(d->ListBox1->item(4)->text(), "96000 Samps/sec");
        QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowListEditor(nullptr, lkSampleRate, rates, 44100, File("HKSampleRate.dat")));
    EXPECT_EQ(Describe(rates), "11025 samps/sec, 22050 samps/sec, 44100 samps/sec, "
                               "48000 samps/sec, 96000 Samps/sec");
    EXPECT_FALSE(QFile::exists(File("HKSampleRate.dat")));
    EXPECT_TRUE(Log.Texts.isEmpty());
}

// A second 44100 goes in after the first one, giving five entries, and IndexOf still answers the
// first, at 2.
TEST_F(ListEditorTest, DuplicateValueGivesASecondEntryAndTheFirstIsSelected) {
    TMenuList rates;
    rates.AddDefaults(lkSampleRate);
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        AddValue(d, "44100");
        QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowListEditor(nullptr, lkSampleRate, rates, 44100, File("r.dat")));
    EXPECT_EQ(rates.Count(), 5);
    EXPECT_EQ(rates.IndexOf(44100), 2);
    EXPECT_EQ(rates[2].Caption, "44100 samps/sec");
    EXPECT_EQ(rates[3].Caption, "44100 Samps/sec");
}

// Row 2 is deleted in the dialog, yet after OK the list still holds 32768, the current value
// passed to ShowListEditor.
TEST_F(ListEditorTest, DeletedCurrentLengthComesBack) {
    TMenuList lengths;
    lengths.AddDefaults(lkSignalLength);
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        EXPECT_EQ(d->windowTitle(), "Signal length");
        SelectRow(d, 2);  // 32768
        EXPECT_EQ(d->SelectedIndex(), 2);
        EXPECT_TRUE(d->BtnDelete->isEnabled());
        QTest::mouseClick(d->BtnDelete, Qt::LeftButton);
        EXPECT_EQ(d->ListBox1->count(), 3);
        EXPECT_FALSE(d->BtnDelete->isEnabled());
        EXPECT_EQ(d->SelectedIndex(), -1);
        QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowListEditor(nullptr, lkSignalLength, lengths, 32768, File("l.dat")));
    EXPECT_EQ(Describe(lengths), "8192 samps, 16384 samps, 32768 samps, 65536 samps");
}

TEST_F(ListEditorTest, CancelChangesNothing) {
    TMenuList lengths;
    lengths.AddDefaults(lkSignalLength);
    const TMenuList before = lengths;
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        AddValue(d, "4096");
        SelectRow(d, 0);
        QTest::mouseClick(d->BtnDelete, Qt::LeftButton);
        QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowListEditor(nullptr, lkSignalLength, lengths, 32768, File("l.dat")));
    EXPECT_TRUE(lengths == before);
}

// Make default writes a count and then the values in the dialog's order, 4096 last, as it was
// added, and closes the dialog with true. The caller's list comes back sorted, with 4096 first.
TEST_F(ListEditorTest, MakeDefaultStoresTheListBoxOrderAndCloses) {
    TMenuList lengths;
    lengths.AddDefaults(lkSignalLength);
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        AddValue(d, "4096");
        QTest::mouseClick(d->BtnMakeDefault, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowListEditor(nullptr, lkSignalLength, lengths, 32768,
                               File("HKSignalLength.dat")));
    EXPECT_EQ(ReadFileBytes(File("HKSignalLength.dat")).toHex(),
              (DataHeader("FILE VERSION 1.0") + Int32Bytes({5, 8192, 16384, 32768, 65536, 4096}))
                  .toHex());
    EXPECT_EQ(lengths[0].Value, 4096);  // the main window's list is sorted
}

TEST_F(ListEditorTest, MakeDefaultFailureKeepsTheDialogOpen) {
    TFrmAddMenuItem d(true, File("HKSignalLength.dat"));
    TMenuList lengths;
    lengths.AddDefaults(lkSignalLength);
    d.SetEditList(lengths);
    d.show();
    {
        // Where no folder can be made read-only, the test is skipped rather than failed.
        TReadOnlyFolder ro(Dir.path());
        if (!ro.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
        QTest::mouseClick(d.BtnMakeDefault, Qt::LeftButton);
    }
    ASSERT_EQ(Log.Texts.size(), 1);
    EXPECT_TRUE(Log.Texts[0].startsWith("Cannot write"));
    EXPECT_TRUE(d.isVisible());
    // A result of 0 means the dialog has not been accepted.
    EXPECT_EQ(d.result(), 0);
    EXPECT_FALSE(QFile::exists(File("HKSignalLength.dat")));
}

TEST_F(ListEditorTest, ValueFieldAndMessages) {
    TFrmAddMenuItem d(false, File("r.dat"));
    TMenuList one;
    one.Add(44100, "44100 samps/sec");
    d.SetEditList(one);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    // Characters that are not digits are dropped, so "4a4.1-0 0" leaves "44100".
    QTest::keyClicks(d.EditValue, "4a4.1-0 0");
    EXPECT_EQ(d.EditValue->text(), "44100");
    EXPECT_TRUE(d.BtnAdd->isEnabled());
    // Eleven digits exceed the 32-bit range, which disables Add.
    TypeValue(&d, "99999999999");  // beyond 32 bits
    EXPECT_FALSE(d.BtnAdd->isEnabled());

    // Zero is refused with a message and is not added, and OK stays disabled while nothing has
    // been added.
    AddValue(&d, "0");
    EXPECT_EQ(Log.Texts, QStringList{"Not a vald value"});
    EXPECT_FALSE(d.BtnAdd->isEnabled());
    EXPECT_EQ(d.EditList().Count(), 1);
    EXPECT_FALSE(d.ButtonOK->isEnabled());

    // 256 is added with a warning, while 257 is added without one.
    AddValue(&d, "256");
    EXPECT_EQ(Log.Texts.last(), "Very small value!");
    EXPECT_EQ(d.EditList().Count(), 2);
    EXPECT_FALSE(d.BtnAdd->isEnabled());  // until the text changes again
    EXPECT_TRUE(d.ButtonOK->isEnabled());
    AddValue(&d, "257");
    EXPECT_EQ(Log.Texts.size(), 2);  // no message above 256
    EXPECT_EQ(d.EditList().Count(), 3);

    // Rows are deleted from the bottom up so each row number still names an item. The last
    // remaining entry then refuses deletion.
    for (int row : {2, 1}) {
        SelectRow(&d, row);
        QTest::mouseClick(d.BtnDelete, Qt::LeftButton);
    }
    SelectRow(&d, 0);
    QTest::mouseClick(d.BtnDelete, Qt::LeftButton);
    EXPECT_EQ(Log.Texts.last(), "Wont let you delete all menu items.");
    EXPECT_EQ(d.EditList().Count(), 1);
    EXPECT_EQ(d.ListBox1->count(), 1);
    EXPECT_FALSE(d.BtnDelete->isEnabled());
}

} // namespace
