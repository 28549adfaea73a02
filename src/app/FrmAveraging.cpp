/*
 * Edits four averaging settings: the averaging kind, the reset mode, the maximum number of
 * averages and the recording mode. Handlers on the radio groups and the spin edit store each
 * choice in the F fields, and Data returns those fields rather than reading the controls again.
 * The setters select the item whose index equals the enum's value, and the handlers map item
 * indices back the same way, so each enum's order must match its group's items. A finite linear
 * average and continuous recording exclude each other: choosing one while the other is set shows a
 * message and returns to the earlier choice.
 */
#include "app/FrmAveraging.h"

#include "app/MessageBox.h"
#include "app/RadioGroup.h"
#include "app/SpinEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAveraging::TFrmAveraging(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmAveraging");
    setWindowTitle("Averaging settings");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    RGAveraging = new TRadioGroup(
        "Averaging type", {"Linear infinite", "Linear finite", "Peak hold", "None"}, 1, this);
    RGAveraging->setObjectName("RGAveraging");
    RGReset = new TRadioGroup("Reset options", {"Manual reset", "Auto reset"}, 1, this);
    RGReset->setObjectName("RGReset");
    SpinEditNumAves = new TSpinEdit(this);
    SpinEditNumAves->setObjectName("SpinEditNumAves");
    // The limits come from TAcquisitionSettings through MinAverages and MaxAverages, so
    // NumAveragesMessage always quotes the same bounds the spin edit uses.
    SpinEditNumAves->SetLimits(MinAverages, MaxAverages);
    SpinEditNumAves->SetDigitsOnly(true);
    // The starting value matches the default of FNumAverages until SetData overwrites both.
    SpinEditNumAves->SetValue(10);
    RGRecMode = new TRadioGroup("Recording mode", {"Capture", "Continuous"}, 2, this);
    RGRecMode->setObjectName("RGRecMode");
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");

    RGAveraging->SetItemIndex(0);
    RGReset->SetItemIndex(0);
    RGRecMode->SetItemIndex(0);

    auto* numPanel = new QHBoxLayout;
    numPanel->addWidget(new QLabel(" Maximum number of averages", this));
    numPanel->addWidget(SpinEditNumAves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* top = new QHBoxLayout;
    top->addWidget(RGAveraging);
    top->addWidget(RGReset);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(numPanel);
    v->addWidget(RGRecMode);
    v->addLayout(buttons);

    // Handlers are bound after the start state is set, as a designed form's are.
    RGAveraging->OnClick = [this] { RGAveragingClick(); };
    RGRecMode->OnClick = [this] { RGRecModeClick(); };
    // The item index is cast straight to TResetMode: item 0 is manual and item 1 is auto.
    RGReset->OnClick = [this] { FResetMode = TResetMode(RGReset->ItemIndex()); };
    SpinEditNumAves->OnChange = [this] {
        // Empty text is ignored, so clearing the field keeps the last number in FNumAverages.
        if (!SpinEditNumAves->text().isEmpty()) FNumAverages = SpinEditNumAves->Value();
    };
    connect(Button1, &QPushButton::clicked, this, [this] {
        SpinEditNumAves->CheckRange();
        // Refused here, with the limits, rather than brought into range
        // unseen: the operator meant something else.
        if (!SpinEditNumAves->Acceptable()) {
            TMessageBox::ShowMessage(this, NumAveragesMessage());
            SpinEditNumAves->setFocus();
            SpinEditNumAves->selectAll();
            return;
        }
        // The dialog closes only once the number lies within MinAverages and MaxAverages.
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmAveraging::NumAveragesMessage() {
    return QString("The maximum number of averages must be a whole number from %1 to %2.")
        .arg(MinAverages)
        .arg(MaxAverages);
}

void TFrmAveraging::SetAveragingKind(TAveragingKind k) {
    FAveragingKind = k;
    // The number of averages can be edited only for a finite average, as RGAveragingClick also
    // arranges; an infinite average therefore disables the spin edit.
    if (k == akLinearInfinite) {
        RGAveraging->SetItemIndex(0);
        SpinEditNumAves->setEnabled(false);
    } else if (k >= akLinearFinite && k <= akNone) {
        RGAveraging->SetItemIndex(int(k));
    }
}

void TFrmAveraging::SetResetMode(TResetMode r) {
    FResetMode = r;
    // As with the averaging kind, a value outside the two known modes is stored but selects no
    // item.
    if (r == rsManual || r == rsAuto) RGReset->SetItemIndex(int(r));
}

void TFrmAveraging::SetNumAverages(int32_t n) {
    FNumAverages = n;
    SpinEditNumAves->SetValue(n);
}

void TFrmAveraging::SetRecordingMode(TRecordingMode m) {
    FRecordingMode = m;
    if (m == rmCapture || m == rmContinuous) RGRecMode->SetItemIndex(int(m));
}

void TFrmAveraging::SetData(const TAveragingDialogData& d) {
    SetAveragingKind(d.AveragingKind);
    SetResetMode(d.ResetMode);
    SetNumAverages(d.NumAverages);
    SetRecordingMode(d.RecordingMode);
}

TAveragingDialogData TFrmAveraging::Data() const {
    // The fields are what the handlers last stored, so a control changed without firing its
    // handler does not show up here.
    return {FAveragingKind, FResetMode, FNumAverages, FRecordingMode};
}

void TFrmAveraging::RGAveragingClick() {
    switch (RGAveraging->ItemIndex()) {
    case 0:
        RGReset->setEnabled(true);
        SpinEditNumAves->setEnabled(false);
        FAveragingKind = akLinearInfinite;
        break;
    case 1:
        // FAveragingKind is assigned only on success, so it still holds the previous kind when it
        // is used below to restore the selection.
        if (FRecordingMode == rmContinuous) {
            TMessageBox::ShowMessage(this, FiniteContinuousMessage);
            SetAveragingKind(FAveragingKind);  // reselects the previous item
        } else {
            RGReset->setEnabled(true);
            SpinEditNumAves->setEnabled(true);
            FAveragingKind = akLinearFinite;
        }
        break;
    case 2:
        RGReset->setEnabled(true);
        SpinEditNumAves->setEnabled(false);
        FAveragingKind = akPeakHold;
        break;
    case 3:
        // With no averaging, neither the reset options nor the number apply, so both are disabled.
        RGReset->setEnabled(false);
        SpinEditNumAves->setEnabled(false);
        FAveragingKind = akNone;
        break;
    }
}

void TFrmAveraging::RGRecModeClick() {
    if (RGRecMode->ItemIndex() == 0) {
        FRecordingMode = rmCapture;
    } else if (FAveragingKind == akLinearFinite) {
        TMessageBox::ShowMessage(this, FiniteContinuousMessage);
        SetRecordingMode(rmCapture);
    } else {
        FRecordingMode = rmContinuous;
    }
}

bool ShowAveragingDialog(QWidget* parent, TAveragingDialogData& d) {
    TFrmAveraging dlg(parent);
    dlg.SetData(d);
    // On Cancel, d keeps the values it came in with.
    if (dlg.exec() != QDialog::Accepted) return false;
    d = dlg.Data();
    return true;
}
