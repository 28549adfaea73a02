#pragma once
// TRecordingDeviceFrm: the "Sel rec device" dialog. Item 0 is the system's
// default device, item k + 1 the k-th recording device, so the selected
// device index is the selected item - 1 (-1 for the default).

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TRecordingDeviceFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* DefaultDeviceItem = "Wave mapper (default)";

    explicit TRecordingDeviceFrm(const QStringList& deviceNames, QWidget* parent = nullptr);

    int32_t SelectedDevice() const { return FSelectedDevice; }
    // An index with no device behind it selects the default device.
    void SetSelectedDevice(int32_t i);

    QListWidget* ListBoxDevices;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void TakeSelection();

    int32_t FSelectedDevice = -1;
    int FItemCount = 0;
};

// Shows the dialog modally; on OK device takes the chosen index and true is
// returned (the recorder uses it from its next start).
bool ShowDeviceDialog(QWidget* parent, const QStringList& deviceNames, int32_t& device);
