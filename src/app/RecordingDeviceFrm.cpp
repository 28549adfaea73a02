/*
 * Builds a modal device picker whose list puts the default device at row 0 and the named devices
 * after it, so a device index is always its row minus one. SetSelectedDevice and TakeSelection
 * translate between index and row. ShowInputs follows the current row to show that row's channel
 * count. ShowDeviceDialog sets the selection before the counts and copies the index out only on
 * OK.
 */
#include "app/RecordingDeviceFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TRecordingDeviceFrm::TRecordingDeviceFrm(const QStringList& deviceNames, QWidget* parent)
    : QDialog(parent) {
    setObjectName("RecordingDeviceFrm");
    setWindowTitle("Sel rec device");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    ListBoxDevices = new QListWidget(this);
    ListBoxDevices->setObjectName("ListBoxDevices");
    ListBoxDevices->addItem(DefaultDeviceItem);
    ListBoxDevices->addItems(deviceNames);
    // Counted after the default item is added, so three device names give 4; SetSelectedDevice
    // uses this as its bound.
    FItemCount = ListBoxDevices->count();
    LabelInputs = new QLabel(this);
    LabelInputs->setObjectName("LabelInputs");
    LabelInputs->hide();
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("CANCEL", this);
    Button2->setObjectName("Button2");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(ListBoxDevices);
    v->addWidget(LabelInputs);
    v->addLayout(buttons);
    connect(ListBoxDevices, &QListWidget::currentRowChanged, this, [this] { ShowInputs(); });

    // A click takes the row at once, so the index can change before OK; a cancelled dialog's index
    // is never read, because ShowDeviceDialog returns before asking for it.
    connect(ListBoxDevices, &QListWidget::itemClicked, this, [this] { TakeSelection(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        TakeSelection();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Starts on the default item; ShowDeviceDialog then moves it to the caller's index.
    SetSelectedDevice(-1);
}

void TRecordingDeviceFrm::SetSelectedDevice(int32_t i) {
    // Valid indices run from -1 to FItemCount - 2. With 4 items, 3 is outside and becomes -1,
    // which shows row 0, the default item.
    if (i < -1 || i > FItemCount - 2) i = -1;
    FSelectedDevice = i;
    ListBoxDevices->setCurrentRow(i + 1);
}

void TRecordingDeviceFrm::SetInputCounts(const std::vector<int>& counts) {
    FInputCounts = counts;
    // Only rows that have both an item and a count get a tooltip; a shorter vector leaves the last
    // rows without one.
    for (int i = 0; i < FItemCount && i < int(counts.size()); ++i)
        ListBoxDevices->item(i)->setToolTip(
            QString("%1 input channel%2").arg(counts[i]).arg(counts[i] == 1 ? "" : "s"));
    ShowInputs();
}

void TRecordingDeviceFrm::ShowInputs() {
    const int row = ListBoxDevices->currentRow();
    if (row < 0 || row >= int(FInputCounts.size())) {
        LabelInputs->hide();
        return;
    }
    const int n = FInputCounts[size_t(row)];
    LabelInputs->setText(QString("Input channels: %1").arg(n));
    LabelInputs->show();
}

void TRecordingDeviceFrm::TakeSelection() {
    const int row = ListBoxDevices->currentRow();
    // No selection keeps the default device rather than an index of -2.
    FSelectedDevice = row >= 0 ? row - 1 : -1;
}

bool ShowDeviceDialog(QWidget* parent, const QStringList& deviceNames, int32_t& device,
                      const std::vector<int>& inputCounts) {
    TRecordingDeviceFrm dlg(deviceNames, parent);
    dlg.SetSelectedDevice(device);
    dlg.SetInputCounts(inputCounts);
    if (dlg.exec() != QDialog::Accepted) return false;
    device = dlg.SelectedDevice();
    return true;
}
