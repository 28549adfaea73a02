/*
 * Runs the trigger-settings dialog: a choice of sign, two level spin edits in percent and a
 * pre-trigger delay in samples shown also in milliseconds. Each widget's change handler writes
 * straight into FSettings, so Settings() holds the last value typed that could be read as a
 * number. SignClick pins the level the chosen sign does not use at its full-scale end.
 * ShowTriggerDialog sets the sample rate and capture length before the settings, so the delay
 * limit is in place first. OK and the default button both pass CheckFields first, and only the
 * default button writes the trigger file.
 */
#include "app/FrmTriggerSettings.h"

#include "app/DataFiles.h"
#include "app/MessageBox.h"
#include "app/RadioGroup.h"
#include "app/SpinEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
// False for an empty field or a lone minus sign, the text seen while a negative level is still
// being typed, so the change handlers leave the stored level alone until a number is there.
bool HasNumber(const TSpinEdit* e) { return !e->text().isEmpty() && e->text() != "-"; }
// True only when the whole trimmed text reads as an integer; the exit handlers use this before
// flipping a sign.
bool IsNumber(const TSpinEdit* e) {
    bool ok = false;
    e->text().trimmed().toInt(&ok);
    return ok;
}
} // namespace

TFrmTriggerSettings::TFrmTriggerSettings(const QString& triggerFile, QWidget* parent)
    : QDialog(parent), FTriggerFile(triggerFile) {
    setObjectName("FrmTriggerSettings");
    setWindowTitle("Trigger settings");
    // A title bar alone: with CustomizeWindowHint and no close hint there is no close button, so
    // the dialog ends only through OK or CANCEL.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Starts in the positive-only state: sign 0, the negative level at -100 within limits of -100
    // to 0, and the positive level at 20 within 0 to 100.
    RadioGroup1 = new TRadioGroup("Trigger sign", {"Positive", "Negative", "Both"}, 3, this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItemIndex(0);
    SpinEditSamples = new TSpinEdit(this);
    SpinEditSamples->setObjectName("SpinEditSamples");
    SpinEditSamples->SetValue(0);
    SpinEditlevelPos = new TSpinEdit(this);
    SpinEditlevelPos->setObjectName("SpinEditlevelPos");
    SpinEditlevelPos->SetLimits(0, 100);
    SpinEditlevelPos->SetValue(20);
    SpinEditLevelNeg = new TSpinEdit(this);
    SpinEditLevelNeg->setObjectName("SpinEditLevelNeg");
    SpinEditLevelNeg->SetLimits(-100, 0);
    SpinEditLevelNeg->SetValue(-100);
    StaticTextDelay = new QLabel("Delay", this);
    StaticTextDelay->setObjectName("StaticTextDelay");
    StaticTextDelayLimit = new QLabel(this);
    StaticTextDelayLimit->setObjectName("StaticTextDelayLimit");
    BtnMakeDefault = new QPushButton("Make defaultt", this);
    BtnMakeDefault->setObjectName("BtnMakeDefault");
    // Enter presses OK (the default button) and never this one, so the file is written only by a
    // deliberate click.
    BtnMakeDefault->setAutoDefault(false);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("CANCEL", this);
    Button2->setObjectName("Button2");

    auto* form = new QFormLayout;
    form->addRow(" Delay in samples", SpinEditSamples);
    form->addRow(QString(), StaticTextDelayLimit);
    form->addRow(" Trigger level + %", SpinEditlevelPos);
    form->addRow(" Trigger level - %", SpinEditLevelNeg);
    form->addRow(" Delay in milliseconds", StaticTextDelay);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnMakeDefault);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RadioGroup1);
    v->addLayout(form);
    v->addLayout(buttons);

    RadioGroup1->OnClick = [this] { SignClick(); };
    // A level is stored only while its text reads as a number; until then FSettings keeps the last
    // good value.
    SpinEditlevelPos->OnChange = [this] {
        if (HasNumber(SpinEditlevelPos)) FSettings.LevelPos = SpinEditlevelPos->Value();
    };
    SpinEditLevelNeg->OnChange = [this] {
        if (HasNumber(SpinEditLevelNeg)) FSettings.LevelNeg = SpinEditLevelNeg->Value();
    };
    SpinEditSamples->OnChange = [this] { SamplesChange(); };
    // A level typed with the wrong sign is taken to mean its magnitude.
    SpinEditlevelPos->OnExit = [this] {
        // Example: -30 typed into the positive level becomes 30 on leaving the field. The limit
        // test keeps the flip to a field whose range holds values of the other sign.
        if (IsNumber(SpinEditlevelPos) && SpinEditlevelPos->MaxValue() > 0 &&
            SpinEditlevelPos->Value() < 0)
            SpinEditlevelPos->SetValue(-SpinEditlevelPos->Value());
    };
    SpinEditLevelNeg->OnExit = [this] {
        if (IsNumber(SpinEditLevelNeg) && SpinEditLevelNeg->MinValue() < 0 &&
            SpinEditLevelNeg->Value() > 0)
            SpinEditLevelNeg->SetValue(-SpinEditLevelNeg->Value());
    };
    connect(BtnMakeDefault, &QPushButton::clicked, this, [this] {
        if (CheckFields()) MakeDefault();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (CheckFields()) accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the delay limit label from the default capture length of 32768, giving 0 to 32767,
    // until the caller sets the real one.
    SetSignalLength(FSignalLength);
}

void TFrmTriggerSettings::SetSignalLength(int32_t samples) {
    FSignalLength = samples;
    // The first sample of a capture may lie at most this far before the
    // trigger; a longer delay would never deliver a capture.
    const int32_t longest = std::max(samples - 1, 0);
    // A capture length of 0 or 1 gives 0 to 0, so only a zero delay passes.
    SpinEditSamples->SetLimits(0, longest);
    StaticTextDelayLimit->setText(
        QString("0 to %1 samples (less than the capture length)").arg(longest));
}

bool TFrmTriggerSettings::CheckFields() {
    // Each field gets its range check first; the messages are then built from the limits now in
    // force, so with "Both" they read -100 to 100.
    for (TSpinEdit* e : {SpinEditSamples, SpinEditlevelPos, SpinEditLevelNeg})
        e->CheckRange();
    struct TField {
        TSpinEdit* Edit;
        QString Message;
    };
    const TField fields[] = {
        {SpinEditSamples,
         QString("The delay in samples must be a whole number from 0 to %1: less than the "
                 "capture length of %2 samples.")
             .arg(SpinEditSamples->MaxValue())
             .arg(FSignalLength)},
        {SpinEditlevelPos, QString("The trigger level + % must be a whole number from %1 to %2.")
                               .arg(SpinEditlevelPos->MinValue())
                               .arg(SpinEditlevelPos->MaxValue())},
        {SpinEditLevelNeg, QString("The trigger level - % must be a whole number from %1 to %2.")
                               .arg(SpinEditLevelNeg->MinValue())
                               .arg(SpinEditLevelNeg->MaxValue())},
    };
    // Checks in the order delay, positive level, negative level and stops at the first field that
    // fails, leaving it focused with its text selected for retyping.
    for (const TField& f : fields) {
        if (f.Edit->Acceptable()) continue;
        TMessageBox::ShowMessage(this, f.Message);
        f.Edit->setFocus();
        f.Edit->selectAll();
        return false;
    }
    return true;
}

// Example: 1000 samples at 44100 Hz give 22.675736... ms; "%.5e" rounds that to 2.26757e+01 and
// "%.6f" prints it as 22.675700.
QString TFrmTriggerSettings::DelayText(double ms) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5e", ms);  // six significant digits
    std::snprintf(buf, sizeof buf, "%.6f", std::strtod(buf, nullptr));
    return QString::fromLatin1(buf);
}

void TFrmTriggerSettings::SetSettings(const TTriggerSettings& s) {
    FSettings = s;
    // A negative level of -100 means positive only, a positive level of 100 means negative only.
    // When a record has both, both branches run and the second leaves sign 1 (negative).
    if (s.LevelNeg == -100) {
        RadioGroup1->SetItemIndex(0);
        SpinEditlevelPos->setEnabled(true);
        SpinEditLevelNeg->setEnabled(false);
    }
    if (s.LevelPos == 100) {
        RadioGroup1->SetItemIndex(1);
        SpinEditLevelNeg->setEnabled(true);
        SpinEditlevelPos->setEnabled(false);
    }
    // Both levels short of full scale select "Both", so each field gets the wide -100 to 100
    // range.
    if (s.LevelNeg > -100 && s.LevelPos < 100) {
        RadioGroup1->SetItemIndex(2);
        SpinEditlevelPos->SetLimits(-100, 100);
        SpinEditLevelNeg->SetLimits(-100, 100);
        SpinEditlevelPos->setEnabled(true);
        SpinEditLevelNeg->setEnabled(true);
    }
    // The radio handlers may have rewritten a level; the record's own win.
    FSettings.LevelPos = s.LevelPos;
    FSettings.LevelNeg = s.LevelNeg;
    SpinEditlevelPos->SetValue(s.LevelPos);
    SpinEditLevelNeg->SetValue(s.LevelNeg);
    SpinEditSamples->SetValue(s.DelaySamples);
    StaticTextDelay->setText(DelayText(FSettings.DelayMs));
}

void TFrmTriggerSettings::SignClick() {
    switch (RadioGroup1->ItemIndex()) {
    // Positive only: the negative level is fixed at -100 and disabled, and FSettings gets -100
    // too, which is what SetSettings reads back as this sign.
    case 0:
        SpinEditlevelPos->setEnabled(true);
        SpinEditlevelPos->SetLimits(0, 100);
        SpinEditLevelNeg->SetValue(-100);
        SpinEditLevelNeg->setEnabled(false);
        FSettings.LevelNeg = -100;
        break;
    case 1:
        SpinEditLevelNeg->setEnabled(true);
        SpinEditLevelNeg->SetLimits(-100, 0);
        SpinEditlevelPos->SetValue(100);
        SpinEditlevelPos->setEnabled(false);
        FSettings.LevelPos = 100;
        break;
    // Both: no value changes; the fields are only enabled and widened, so levels typed earlier are
    // kept.
    case 2:
        SpinEditlevelPos->setEnabled(true);
        SpinEditLevelNeg->setEnabled(true);
        SpinEditlevelPos->SetLimits(-100, 100);
        SpinEditLevelNeg->SetLimits(-100, 100);
        break;
    }
}

void TFrmTriggerSettings::SamplesChange() {
    // An empty field or a lone minus sign leaves the stored delay and the shown milliseconds
    // unchanged.
    if (!HasNumber(SpinEditSamples)) return;
    FSettings.DelaySamples = SpinEditSamples->Value();
    // Formed in double precision: a 32-bit product would wrap for long delays.
    FSettings.DelayMs =
        FSampleRate > 0 ? double(FSettings.DelaySamples) * 1000.0 / FSampleRate : 0.0;
    StaticTextDelay->setText(DelayText(FSettings.DelayMs));
}

void TFrmTriggerSettings::MakeDefault() {
    // Writes the settings as they are now and leaves the dialog open; a failed write is shown, and
    // the dialog's settings are unchanged either way.
    try {
        TDataFiles::SaveTriggerSettings(FTriggerFile, FSettings);
    } catch (const std::exception& e) {
        TMessageBox::ShowError(this, QString::fromStdString(e.what()));
    }
}

bool ShowTriggerDialog(QWidget* parent, int32_t sampleRate, int32_t signalLength,
                       TTriggerSettings& s, const QString& triggerFile) {
    TFrmTriggerSettings dlg(triggerFile, parent);
    // Sample rate and capture length come before SetSettings, so the delay value arrives once its
    // upper limit is set. s changes only when OK is pressed.
    dlg.SetSampleRate(sampleRate);
    dlg.SetSignalLength(signalLength);
    dlg.SetSettings(s);
    if (dlg.exec() != QDialog::Accepted) return false;
    s = dlg.Settings();
    return true;
}
