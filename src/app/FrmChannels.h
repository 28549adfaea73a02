#pragma once
// TFrmChannels: the "Channels and calibration" dialog of the FRF
// measurement: which input carries the hammer, each channel's sensitivity and
// volts at full scale, the response's unit, where reference and response were
// measured (node and direction), the estimator, the FRF type and the
// exponential window. OK checks the whole set first (Check) and keeps the
// dialog open with the reason when it makes no FRF.

#include "measure/FrfOptions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFrmChannels : public QDialog {
    Q_OBJECT
public:
    explicit TFrmChannels(QWidget* parent = nullptr);

    void SetOptions(const TFrfOptions& o);
    // The options as the controls show them.
    TFrfOptions Options() const;
    // Raises with the reason on options that make no FRF; OK asks it first.
    std::function<void(const TFrfOptions&)> Check;
    // Shown to be read, not changed (a test holds them): every field
    // locked, why said in place of a problem, Close instead of OK/Cancel.
    void SetReadOnly(const QString& why);

    QComboBox* ComboForceChannel;
    QDoubleSpinBox* EditForceSensitivity;    // mV/N, 0 = uncalibrated
    QDoubleSpinBox* EditForceVolts;          // V at full scale
    QDoubleSpinBox* EditResponseSensitivity; // mV per unit, 0 = uncalibrated
    QComboBox* ComboResponseUnit;            // g, m/s², Pa
    QDoubleSpinBox* EditResponseVolts;
    QSpinBox* EditReferenceNode;
    QComboBox* ComboReferenceDirection; // +X, -X, +Y, -Y, +Z, -Z
    QSpinBox* EditResponseNode;
    QComboBox* ComboResponseDirection;
    QComboBox* ComboEstimator; // H1, H2
    QComboBox* ComboFrfType;   // accelerance, mobility, receptance
    QCheckBox* CheckExpWindow;
    QDoubleSpinBox* EditExpWindowEnd; // percent
    QLabel* LabelProblem;             // why OK was refused
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    void TryAccept();
};

// Shows the dialog modally, filled from o; on OK o takes the dialog's values
// and true is returned. With readOnly given the dialog only shows o, says
// why and returns false.
bool ShowChannelsDialog(QWidget* parent, TFrfOptions& o,
                        const std::function<void(const TFrfOptions&)>& check,
                        const QString& readOnly = QString());
