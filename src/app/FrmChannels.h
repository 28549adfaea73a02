#pragma once
// TFrmChannels: the "Channels and calibration" dialog of the FRF
// measurement: which input carries the hammer, each channel's sensitivity and
// volts at full scale, the response's unit, where reference and response were
// measured (node and direction), the estimator, the FRF type and the
// exponential window. Several channels: a channel table (one force and any
// number of responses, each with its node, direction and calibration) takes
// the place of the two inputs' groups when "Channel table" is checked. OK
// checks the whole set first (Check, CheckTable) and keeps the dialog open
// with the reason when it makes no FRF.

#include "measure/ChannelTable.h"
#include "measure/FrfOptions.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class TChannelTableEdit;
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
    // A table to show and use, or none: the two inputs of the options. The
    // table shown unchecked is the options' own, ready to be extended.
    void SetChannelTable(const std::optional<TChannelTable>& table);
    // The table when "Channel table" is checked.
    std::optional<TChannelTable> ChannelTable() const;
    // Raises with the reason (the row named) on a table that cannot measure;
    // OK asks it after Check when the table is in use.
    std::function<void(const TChannelTable&)> CheckTable;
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
    QGroupBox* GroupTable;            // checkable: the table in use
    TChannelTableEdit* EditTable;
    QLabel* LabelProblem;             // why OK was refused
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    void TryAccept();
    void ShowProblem(const QString& text);
    // The two inputs' groups, which the table replaces when in use.
    QGroupBox* FGroupForce = nullptr;
    QGroupBox* FGroupResponse = nullptr;
};

// Shows the dialog modally, filled from o and table; on OK both take the
// dialog's values and true is returned. With readOnly given the dialog only
// shows them, says why and returns false.
bool ShowChannelsDialog(QWidget* parent, TFrfOptions& o, std::optional<TChannelTable>& table,
                        const std::function<void(const TFrfOptions&)>& check,
                        const std::function<void(const TChannelTable&)>& checkTable,
                        const QString& readOnly = QString());
