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
    const TTriggerSettings& Settings() const { return FSettings; }
    void SetSettings(const TTriggerSettings& s);

    // The delay display: fixed, 6 decimals, after rounding to 6 significant digits.
    static QString DelayText(double ms);

    TRadioGroup* RadioGroup1;
    TSpinEdit* SpinEditSamples;
    TSpinEdit* SpinEditlevelPos;
    TSpinEdit* SpinEditLevelNeg;
    QLabel* StaticTextDelay;
    QPushButton* BtnMakeDefault;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void SignClick();
    void SamplesChange();
    void MakeDefault();

    QString FTriggerFile;
    int32_t FSampleRate = 44100;
    TTriggerSettings FSettings;
};

// Shows the dialog modally for the given sample rate; on OK s takes the
// dialog's settings and true is returned (the caller then applies them).
bool ShowTriggerDialog(QWidget* parent, int32_t sampleRate, TTriggerSettings& s,
                       const QString& triggerFile);
