/*
 * Drives TRecordingDeviceFrm directly and through ShowDeviceDialog. The dialog's list puts a
 * default wave-mapper row before the named devices. A stored device index d selects row d + 1, and
 * -1 stands for the default row; the dialog reports its selection back in the same numbering.
 */
#include "AppTestUtil.h"
#include "app/RecordingDeviceFrm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QStringList TwoDevices = {"Line in (USB)", "Simulated hammer"};

TEST(DeviceDialogTest, OpensOnTheStoredDeviceOrTheDefault) {
    const struct {
        int32_t Stored;
        int Row;
        int32_t Selected;
    } cases[] = {{1, 2, 1}, {0, 1, 0}, {-1, 0, -1}, {5, 0, -1}, {2, 0, -1}, {-7, 0, -1}};
    for (const auto& c : cases) {
        TRecordingDeviceFrm d(TwoDevices);
        d.SetSelectedDevice(c.Stored);
        EXPECT_EQ(d.ListBoxDevices->currentRow(), c.Row) << c.Stored;
        EXPECT_EQ(d.SelectedDevice(), c.Selected) << c.Stored;
    }
    TRecordingDeviceFrm d(TwoDevices);
    ASSERT_EQ(d.ListBoxDevices->count(), 3);
    EXPECT_EQ(d.ListBoxDevices->item(0)->text(), "Wave mapper (default)");
    EXPECT_EQ(d.ListBoxDevices->item(2)->text(), "Simulated hammer");
    EXPECT_EQ(d.windowTitle(), "Sel rec device");
}

TEST(DeviceDialogTest, OkTakesTheClickedDeviceCancelKeepsTheOld) {
    int32_t device = -1;
    // WhenModal runs the lambda once the dialog is shown modally, so the clicks happen inside
    // ShowDeviceDialog's own event loop.
    WhenModal<TRecordingDeviceFrm>([](TRecordingDeviceFrm* d) {
        QListWidget* l = d->ListBoxDevices;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(2)).center());
        EXPECT_EQ(d->SelectedDevice(), 1);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowDeviceDialog(nullptr, TwoDevices, device));
    EXPECT_EQ(device, 1);

    // The dialog opens on row 2, the device the first run stored. A cancel after moving to row 0
    // returns false and leaves device at 1.
    WhenModal<TRecordingDeviceFrm>([](TRecordingDeviceFrm* d) {
        EXPECT_EQ(d->ListBoxDevices->currentRow(), 2);
        d->ListBoxDevices->setCurrentRow(0);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowDeviceDialog(nullptr, TwoDevices, device));
    EXPECT_EQ(device, 1);
}

// Below the list, the inputs of the device selected: whether it can
// measure an FRF, or several responses.
TEST(DeviceDialogTest, SaysHowManyInputsTheSelectedDeviceHas) {
    TRecordingDeviceFrm d(TwoDevices);
    d.show();
    EXPECT_FALSE(d.LabelInputs->isVisible()); // nothing said without the counts
    // There is one count per row, the default row included, so row 2, the second device, shows 5.
    d.SetInputCounts({2, 1, 5});
    const struct {
        int Row;
        const char* Says;
    } cases[] = {{0, "Input channels: 2"}, {1, "Input channels: 1"}, {2, "Input channels: 5"}};
    for (const auto& c : cases) {
        d.ListBoxDevices->setCurrentRow(c.Row);
        EXPECT_TRUE(d.LabelInputs->isVisible());
        EXPECT_EQ(d.LabelInputs->text(), c.Says);
    }
    EXPECT_EQ(d.ListBoxDevices->item(2)->toolTip(), "5 input channels");
    EXPECT_EQ(d.ListBoxDevices->item(2)->text(), "Simulated hammer"); // the name as it was
}

} // namespace
