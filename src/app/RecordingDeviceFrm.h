#pragma once
// TRecordingDeviceFrm: the "Sel rec device" dialog. Item 0 is the system's
// default device, item k + 1 the k-th recording device, so the selected
// device index is the selected item - 1 (-1 for the default). Below the
// list, how many input channels the selected device has: what says whether
// it can measure an FRF, or several responses.

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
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
    // Input channels per item (item 0 the default device's); none given:
    // nothing is said.
    void SetInputCounts(const std::vector<int>& counts);

    QListWidget* ListBoxDevices;
    QLabel* LabelInputs;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void TakeSelection();
    void ShowInputs();

    std::vector<int> FInputCounts;
    int32_t FSelectedDevice = -1;
    int FItemCount = 0;
};

// Shows the dialog modally; on OK device takes the chosen index and true is
// returned (the recorder uses it from its next start).
bool ShowDeviceDialog(QWidget* parent, const QStringList& deviceNames, int32_t& device,
                      const std::vector<int>& inputCounts = {});
