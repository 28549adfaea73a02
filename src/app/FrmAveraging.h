#pragma once
// TFrmAveraging: the "Averaging settings" dialog. It refuses a finite average
// together with continuous recording, which the controller cannot run.

#include "app/AppTypes.h"
#include "measure/AcquisitionSettings.h"

#include <QDialog>
#include <QString>

class QPushButton;
class TRadioGroup;
class TSpinEdit;

// What the main window hands to the dialog and reads back on OK.
struct TAveragingDialogData {
    TAveragingKind AveragingKind = akLinearFinite;
    TResetMode ResetMode = rsManual;
    int32_t NumAverages = 10;
    TRecordingMode RecordingMode = rmCapture;
    bool operator==(const TAveragingDialogData&) const = default;
};

class TFrmAveraging : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* FiniteContinuousMessage =
        "Cant have finite average with continuous recording";
    // The limits of " Maximum number of averages", and the refusal of a
    // number outside them.
    static constexpr int MinAverages = TAcquisitionSettings::FewestAverages;
    static constexpr int MaxAverages = TAcquisitionSettings::MostAverages;
    static QString NumAveragesMessage();

    explicit TFrmAveraging(QWidget* parent = nullptr);

    TAveragingKind AveragingKind() const { return FAveragingKind; }
    void SetAveragingKind(TAveragingKind k);
    TResetMode ResetMode() const { return FResetMode; }
    void SetResetMode(TResetMode r);
    int32_t NumAverages() const { return FNumAverages; }
    void SetNumAverages(int32_t n);
    TRecordingMode RecordingMode() const { return FRecordingMode; }
    void SetRecordingMode(TRecordingMode m);

    // In the order the main window uses: kind, reset mode, number, mode.
    void SetData(const TAveragingDialogData& d);
    TAveragingDialogData Data() const;

    TRadioGroup* RGAveraging;
    TRadioGroup* RGReset;
    TSpinEdit* SpinEditNumAves;
    TRadioGroup* RGRecMode;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void RGAveragingClick();
    void RGRecModeClick();

    TAveragingKind FAveragingKind = akLinearInfinite;
    TResetMode FResetMode = rsManual;
    int32_t FNumAverages = 10;
    TRecordingMode FRecordingMode = rmCapture;
};

// Shows the dialog modally, filled from d; on OK d takes the dialog's values
// and true is returned.
bool ShowAveragingDialog(QWidget* parent, TAveragingDialogData& d);
