#include "app/RecordingDeviceFrm.h"

#include <QHBoxLayout>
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
    FItemCount = ListBoxDevices->count();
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
    v->addLayout(buttons);

    connect(ListBoxDevices, &QListWidget::itemClicked, this, [this] { TakeSelection(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        TakeSelection();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    SetSelectedDevice(-1);
}

void TRecordingDeviceFrm::SetSelectedDevice(int32_t i) {
    if (i < -1 || i > FItemCount - 2) i = -1;
    FSelectedDevice = i;
    ListBoxDevices->setCurrentRow(i + 1);
}

void TRecordingDeviceFrm::TakeSelection() {
    const int row = ListBoxDevices->currentRow();
    // No selection keeps the default device rather than an index of -2.
    FSelectedDevice = row >= 0 ? row - 1 : -1;
}

bool ShowDeviceDialog(QWidget* parent, const QStringList& deviceNames, int32_t& device) {
    TRecordingDeviceFrm dlg(deviceNames, parent);
    dlg.SetSelectedDevice(device);
    if (dlg.exec() != QDialog::Accepted) return false;
    device = dlg.SelectedDevice();
    return true;
}
