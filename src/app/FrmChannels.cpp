/*
 * Moves the FRF measurement settings between a TFrfOptions and the dialog's controls. SetOptions
 * writes each field into a control and Options reads them back; direction codes map to combo
 * indices through Directions, and enums are cast to and from item indices. A checkable group holds
 * a channel table editor; when the group is checked, the force and response groups are disabled
 * and ChannelTable returns the edited table, otherwise it returns none. OK runs TryAccept, which
 * calls the Check and CheckTable callbacks and keeps the dialog open with the exception's message
 * on LabelProblem. SetReadOnly turns the dialog into a view with only a Close button.
 */
#include "app/FrmChannels.h"

#include "app/ChannelTableEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

namespace {

// Direction codes in the order the lists show them.
const int Directions[] = {1, -1, 2, -2, 3, -3};

// The items are in the same order as Directions, so a combo index selects the code at that
// position.
QComboBox* DirectionBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems({"+X", "-X", "+Y", "-Y", "+Z", "-Z"});
    return box;
}

// A code not in Directions, such as 0 or 7, falls back to index 4 and is therefore read back by
// Options as 3.
int DirectionIndex(int code) {
    for (int i = 0; i < 6; ++i)
        if (Directions[i] == code) return i;
    return 4; // +Z
}

// Builds a double spin box with the given range, number of decimals and unit suffix.
QDoubleSpinBox* NumberBox(QWidget* parent, double lo, double hi, int decimals,
                          const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

} // namespace

TFrmChannels::TFrmChannels(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmChannels");
    setWindowTitle("Channels and calibration");

    ComboForceChannel = new QComboBox(this);
    ComboForceChannel->setObjectName("ComboForceChannel");
    ComboForceChannel->addItems({"Left (response on the right)", "Right (response on the left)"});
    EditForceSensitivity = NumberBox(this, 0, 1e6, 4, " mV/N");
    EditForceSensitivity->setObjectName("EditForceSensitivity");
    // QDoubleSpinBox shows the special text at its minimum, so the value 0, meaning uncalibrated,
    // reads "not calibrated".
    EditForceSensitivity->setSpecialValueText("not calibrated");
    // The lower bound of 0.001 keeps the full-scale voltage above zero.
    EditForceVolts = NumberBox(this, 0.001, 1000, 4, " V");
    EditForceVolts->setObjectName("EditForceVolts");
    EditResponseSensitivity = NumberBox(this, 0, 1e6, 4, " mV/g");
    EditResponseSensitivity->setObjectName("EditResponseSensitivity");
    EditResponseSensitivity->setSpecialValueText("not calibrated");
    ComboResponseUnit = new QComboBox(this);
    ComboResponseUnit->setObjectName("ComboResponseUnit");
    ComboResponseUnit->addItems({"g (mV/g)", "m/s² (mV/(m/s²))", "Pa (mV/Pa)"});
    // The sensitivity reads in the unit chosen.
    connect(ComboResponseUnit, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The suffixes follow the item order of ComboResponseUnit; an index of -1, meaning no
        // selection, changes nothing.
        const char* suffixes[] = {" mV/g", " mV/(m/s²)", " mV/Pa"};
        if (i >= 0 && i < 3) EditResponseSensitivity->setSuffix(QString::fromUtf8(suffixes[i]));
    });
    EditResponseVolts = NumberBox(this, 0.001, 1000, 4, " V");
    EditResponseVolts->setObjectName("EditResponseVolts");
    EditReferenceNode = new QSpinBox(this);
    EditReferenceNode->setObjectName("EditReferenceNode");
    EditReferenceNode->setRange(1, 999999);
    ComboReferenceDirection = DirectionBox(this);
    ComboReferenceDirection->setObjectName("ComboReferenceDirection");
    EditResponseNode = new QSpinBox(this);
    EditResponseNode->setObjectName("EditResponseNode");
    EditResponseNode->setRange(1, 999999);
    ComboResponseDirection = DirectionBox(this);
    ComboResponseDirection->setObjectName("ComboResponseDirection");
    ComboEstimator = new QComboBox(this);
    ComboEstimator->setObjectName("ComboEstimator");
    ComboEstimator->addItems({"H1 (noise on the response)", "H2 (noise on the force)"});
    ComboFrfType = new QComboBox(this);
    ComboFrfType->setObjectName("ComboFrfType");
    ComboFrfType->addItems({"Accelerance", "Mobility", "Receptance"});
    CheckExpWindow = new QCheckBox("Exponential window, end value", this);
    CheckExpWindow->setObjectName("CheckExpWindow");
    EditExpWindowEnd = NumberBox(this, 0.01, 99.99, 2, " %");
    EditExpWindowEnd->setObjectName("EditExpWindowEnd");
    EditExpWindowEnd->setValue(10);
    connect(CheckExpWindow, &QCheckBox::toggled, EditExpWindowEnd, &QWidget::setEnabled);
    // Disabled by hand because toggled is not emitted for the box's initial unchecked state.
    EditExpWindowEnd->setEnabled(false);
    LabelProblem = new QLabel(this);
    LabelProblem->setObjectName("LabelProblem");
    LabelProblem->setWordWrap(true);
    // The error colour applies only while editing; SetReadOnly clears it to show its reason as
    // plain text.
    LabelProblem->setStyleSheet("QLabel { color: #b00020; }");
    LabelProblem->hide();
    ButtonOk = new QPushButton("OK", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    // OK goes through TryAccept so that the checks run before the dialog can close.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    GroupTable = new QGroupBox("Channel table: one force, several responses", this);
    GroupTable->setObjectName("GroupTable");
    GroupTable->setCheckable(true);
    GroupTable->setChecked(false);
    EditTable = new TChannelTableEdit(GroupTable);
    // Problems reported by the table editor appear on the same label as refusals from OK.
    EditTable->OnProblem = [this](const QString& text) { ShowProblem(text); };
    auto* tl = new QVBoxLayout(GroupTable);
    tl->addWidget(EditTable);

    auto* force = new QGroupBox("Force (hammer)", this);
    auto* ff = new QFormLayout(force);
    ff->addRow("Input channel", ComboForceChannel);
    ff->addRow("Sensitivity", EditForceSensitivity);
    ff->addRow("Input at full scale", EditForceVolts);
    ff->addRow("Reference node", EditReferenceNode);
    ff->addRow("Reference direction", ComboReferenceDirection);
    // Kept so the toggled handler can disable both groups while the table is in use.
    FGroupForce = force;
    auto* response = new QGroupBox("Response", this);
    FGroupResponse = response;
    auto* rf = new QFormLayout(response);
    rf->addRow("Unit", ComboResponseUnit);
    rf->addRow("Sensitivity", EditResponseSensitivity);
    rf->addRow("Input at full scale", EditResponseVolts);
    rf->addRow("Response node", EditResponseNode);
    rf->addRow("Response direction", ComboResponseDirection);
    auto* frf = new QGroupBox("FRF", this);
    auto* fr = new QFormLayout(frf);
    fr->addRow("Estimator", ComboEstimator);
    fr->addRow("Type", ComboFrfType);
    fr->addRow(CheckExpWindow, EditExpWindowEnd);
    auto* note = new QLabel("Calibrate both channels or neither; uncalibrated values are in "
                            "full-scale units.",
                            this);
    note->setWordWrap(true);

    auto* groups = new QHBoxLayout;
    groups->addWidget(force);
    groups->addWidget(response);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(groups);
    v->addWidget(GroupTable);
    v->addWidget(frf);
    v->addWidget(note);
    v->addWidget(LabelProblem);
    v->addLayout(buttons);
    // The table in use takes the place of the two inputs' settings; out of
    // use it folds away, and two channels are set as they always were.
    EditTable->hide();
    connect(GroupTable, &QGroupBox::toggled, this, [this](bool on) {
        FGroupForce->setEnabled(!on);
        FGroupResponse->setEnabled(!on);
        EditTable->setVisible(on);
        // The dialog is resized to fit as the table appears or folds away.
        adjustSize();
    });
    // Fills every control from TFrfOptions' defaults; it comes last because it touches widgets
    // created above.
    SetOptions(TFrfOptions{});
}

void TFrmChannels::SetOptions(const TFrfOptions& o) {
    // Any channel other than chRight shows as the left input.
    ComboForceChannel->setCurrentIndex(o.ForceChannel == chRight ? 1 : 0);
    EditForceSensitivity->setValue(o.Calibration.ForceSensitivity);
    EditForceVolts->setValue(o.Calibration.ForceVoltsFullScale);
    EditResponseSensitivity->setValue(o.Calibration.ResponseSensitivity);
    // Changing the index also fires currentIndexChanged, which updates the sensitivity's suffix.
    ComboResponseUnit->setCurrentIndex(int(o.Calibration.ResponseUnit));
    EditResponseVolts->setValue(o.Calibration.ResponseVoltsFullScale);
    EditReferenceNode->setValue(o.ReferenceNode);
    ComboReferenceDirection->setCurrentIndex(DirectionIndex(o.ReferenceDirection));
    EditResponseNode->setValue(o.ResponseNode);
    ComboResponseDirection->setCurrentIndex(DirectionIndex(o.ResponseDirection));
    ComboEstimator->setCurrentIndex(o.Estimate == feH2 ? 1 : 0);
    ComboFrfType->setCurrentIndex(int(o.Type));
    CheckExpWindow->setChecked(o.ExpWindowEnd.has_value());
    // With no end value, the box keeps its last value (10 at construction) while its check box is
    // off.
    if (o.ExpWindowEnd) EditExpWindowEnd->setValue(*o.ExpWindowEnd);
}

TFrfOptions TFrmChannels::Options() const {
    TFrfOptions o;
    o.ForceChannel = ComboForceChannel->currentIndex() == 1 ? chRight : chLeft;
    o.Calibration.ForceSensitivity = EditForceSensitivity->value();
    o.Calibration.ForceVoltsFullScale = EditForceVolts->value();
    o.Calibration.ResponseSensitivity = EditResponseSensitivity->value();
    o.Calibration.ResponseUnit = static_cast<TResponseUnit>(ComboResponseUnit->currentIndex());
    o.Calibration.ResponseVoltsFullScale = EditResponseVolts->value();
    o.ReferenceNode = EditReferenceNode->value();
    // The combo always has one of its six items selected, so the index stays within Directions.
    o.ReferenceDirection = Directions[ComboReferenceDirection->currentIndex()];
    o.ResponseNode = EditResponseNode->value();
    o.ResponseDirection = Directions[ComboResponseDirection->currentIndex()];
    o.Estimate = ComboEstimator->currentIndex() == 1 ? feH2 : feH1;
    o.Type = static_cast<TFrfType>(ComboFrfType->currentIndex());
    // When the box is unchecked, ExpWindowEnd keeps whatever default TFrfOptions gives it.
    if (CheckExpWindow->isChecked()) o.ExpWindowEnd = EditExpWindowEnd->value();
    return o;
}

void TFrmChannels::SetChannelTable(const std::optional<TChannelTable>& table) {
    // With no table given, one is built from the options the controls show at this moment, so
    // SetOptions has to come first. Checking the group then starts from the two inputs' settings.
    EditTable->SetTable(table ? *table : TChannelTable::FromFrfOptions(Options()));
    // A change of the checked state emits toggled, which disables the two input groups and shows
    // the editor.
    GroupTable->setChecked(table.has_value());
}

std::optional<TChannelTable> TFrmChannels::ChannelTable() const {
    // Unchecked means none, even though EditTable still holds a table.
    if (!GroupTable->isChecked()) return std::nullopt;
    return EditTable->Table();
}

void TFrmChannels::ShowProblem(const QString& text) {
    LabelProblem->setText(text);
    LabelProblem->show();
}

void TFrmChannels::TryAccept() {
    try {
        // An empty callback is skipped. CheckTable runs only when the table is in use, and only
        // after Check has passed.
        if (Check) Check(Options());
        const std::optional<TChannelTable> table = ChannelTable();
        if (table && CheckTable) CheckTable(*table);
    } catch (const std::exception& e) {
        ShowProblem(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TFrmChannels::SetReadOnly(const QString& why) {
    // Every input is disabled, the table editor included.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ComboForceChannel, EditForceSensitivity, EditForceVolts, EditResponseSensitivity,
             ComboResponseUnit, EditResponseVolts, EditReferenceNode, ComboReferenceDirection,
             EditResponseNode, ComboResponseDirection, ComboEstimator, ComboFrfType, CheckExpWindow,
             EditExpWindowEnd, static_cast<QWidget*>(EditTable)})
        w->setEnabled(false);
    // A table in use is shown; the two inputs' own is not.
    GroupTable->setVisible(GroupTable->isChecked());
    // This comes after the visibility is set, because a group box that is not checkable reports
    // itself as unchecked.
    GroupTable->setCheckable(false);
    // Clearing the style sheet drops the error colour, so the reason reads as a plain note.
    LabelProblem->setStyleSheet(QString());
    LabelProblem->setText(why);
    LabelProblem->show();
    ButtonOk->hide();
    ButtonCancel->setText("Close");
    // As the only visible button and the default, Close answers Enter.
    ButtonCancel->setDefault(true);
}

bool ShowChannelsDialog(QWidget* parent, TFrfOptions& o, std::optional<TChannelTable>& table,
                        const std::function<void(const TFrfOptions&)>& check,
                        const std::function<void(const TChannelTable&)>& checkTable,
                        const QString& readOnly) {
    TFrmChannels dlg(parent);
    dlg.SetOptions(o);
    // The table comes after the options because a missing table is built from the options shown.
    dlg.SetChannelTable(table);
    dlg.Check = check;
    dlg.CheckTable = checkTable;
    // Read-only comes last because it hides the table group according to its checked state.
    if (!readOnly.isEmpty()) dlg.SetReadOnly(readOnly);
    // In read-only mode false is returned however the dialog ends, and o and table are left
    // untouched.
    if (dlg.exec() != QDialog::Accepted || !readOnly.isEmpty()) return false;
    o = dlg.Options();
    table = dlg.ChannelTable();
    return true;
}
