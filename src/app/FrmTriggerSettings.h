#pragma once
// TFrmTriggerSettings: the "Trigger settings" dialog: trigger sign, the two
// levels in percent of full scale and the pre-trigger delay, with its
// millisecond equivalent. "Make defaultt" stores the settings as the trigger
// file at once; OK hands them back to the main window.

#include "measure/TriggerSettings.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TRadioGroup;
class TSpinEdit;

class TFrmTriggerSettings : public QDialog {
    Q_OBJECT
public:
    // triggerFile: where "Make defaultt" writes.
    explicit TFrmTriggerSettings(const QString& triggerFile, QWidget* parent = nullptr);

    int32_t SampleRate() const { return FSampleRate; }
    void SetSampleRate(int32_t rate) { FSampleRate = rate; }
    // Samples per capture: the pre-trigger delay must be shorter, since the
    // recorder delivers one capture from the samples before the trigger on.
    int32_t SignalLength() const { return FSignalLength; }
    void SetSignalLength(int32_t samples);
    const TTriggerSettings& Settings() const { return FSettings; }
    void SetSettings(const TTriggerSettings& s);

    // The delay display: fixed, 6 decimals, after rounding to 6 significant digits.
    static QString DelayText(double ms);

    TRadioGroup* RadioGroup1;
    TSpinEdit* SpinEditSamples;
    TSpinEdit* SpinEditlevelPos;
    TSpinEdit* SpinEditLevelNeg;
    QLabel* StaticTextDelay;
    QLabel* StaticTextDelayLimit; // what the delay may be
    QPushButton* BtnMakeDefault;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void SignClick();
    void SamplesChange();
    void MakeDefault();
    // Every field a whole number within its limits; otherwise the message
    // naming the first one that is not, which then has the focus.
    bool CheckFields();

    QString FTriggerFile;
    int32_t FSampleRate = 44100;
    int32_t FSignalLength = 32768;
    TTriggerSettings FSettings;
};

// Shows the dialog modally for the given sample rate and capture length; on
// OK s takes the dialog's settings and true is returned (the caller then
// applies them).
bool ShowTriggerDialog(QWidget* parent, int32_t sampleRate, int32_t signalLength,
                       TTriggerSettings& s, const QString& triggerFile);
