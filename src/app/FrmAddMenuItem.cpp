/*
 * Edits a working copy of a list of whole-number menu values in a modal dialog. SetEditList takes
 * the list and shows each entry's caption in ListBox1. Typing feeds FNewValue through EditChange,
 * and Add puts that value into FEditList and appends its caption to the box. Delete removes the
 * same index from both, so the rows must stay in the order of FEditList's entries. OK is enabled
 * only after an Add or a Delete. ShowListEditor copies the working list back to the caller only
 * when the dialog is accepted, either by OK or by a Make default that saved without error.
 */
#include "app/FrmAddMenuItem.h"

#include "app/DataFiles.h"
#include "app/MessageBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

TFrmAddMenuItem::TFrmAddMenuItem(bool isSignalLength, const QString& defaultFile,
                                 QWidget* parent)
    : QDialog(parent), FIsSignalLength(isSignalLength), FDefaultFile(defaultFile) {
    setObjectName("FrmAddMenuItem");
    setWindowTitle(isSignalLength ? "Signal length" : "Sample rate");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint);

    Panel = new QGroupBox(isSignalLength ? " Signal length" : " Sample rate", this);
    EditValue = new QLineEdit(Panel);
    EditValue->setObjectName("EditValue");
    EditValue->installEventFilter(this);
    BtnAdd = new QPushButton("Add", Panel);
    BtnAdd->setObjectName("BtnAdd");
    BtnAdd->setEnabled(false);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    BtnDelete = new QPushButton("Delete", this);
    BtnDelete->setObjectName("BtnDelete");
    BtnDelete->setEnabled(false);
    BtnMakeDefault = new QPushButton("Make default", this);
    BtnMakeDefault->setObjectName("BtnMakeDefault");
    ButtonOK = new QPushButton("OK", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setEnabled(false);
    ButtonCancel = new QPushButton("CANCEL", this);
    ButtonCancel->setObjectName("ButtonCancel");
    // With no auto-default button and no default set, Enter in the value field presses none of
    // these buttons.
    for (QPushButton* b : {BtnAdd, BtnDelete, BtnMakeDefault, ButtonOK, ButtonCancel})
        b->setAutoDefault(false);

    auto* panelRow = new QHBoxLayout(Panel);
    panelRow->addWidget(EditValue);
    panelRow->addWidget(BtnAdd);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(BtnDelete);
    listButtons->addWidget(BtnMakeDefault);
    listButtons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(ListBox1);
    middle->addLayout(listButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel);
    v->addLayout(middle);
    v->addLayout(buttons);

    connect(EditValue, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { Add(); });
    // itemPressed also catches a press on a row that is already selected, where
    // itemSelectionChanged stays silent; both paths refresh FSelectedIndex and the Delete button.
    connect(ListBox1, &QListWidget::itemPressed, this, [this] { ListSelect(); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListSelect(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(BtnMakeDefault, &QPushButton::clicked, this, [this] { MakeDefault(); });
    // OK does no further checks; the edited list reaches the caller through ShowListEditor reading
    // EditList after exec.
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmAddMenuItem::eventFilter(QObject* watched, QEvent* event) {
    // Only digits and backspace may be typed; editing keys pass untouched.
    if (watched == EditValue && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Returning true consumes the key. A minus sign or a decimal point is printable and not a
        // digit, so neither can be typed. Backspace and arrow keys carry non-printable or empty
        // text and pass.
        if (!t.isEmpty() && t[0].isPrint() && !(t[0] >= '0' && t[0] <= '9')) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmAddMenuItem::SetEditList(const TMenuList& list) {
    // Replaces any earlier working list and rebuilds the box from it, so rows and entries start
    // out index for index.
    FEditList = list;
    ListBox1->clear();
    for (int i = 0; i < FEditList.Count(); ++i) ListBox1->addItem(FEditList[i].Caption);
}

void TFrmAddMenuItem::EditChange() {
    const QString t = EditValue->text();
    if (t.isEmpty()) return;
    bool ok = false;
    const int v = t.toInt(&ok, 10);  // fails beyond the 32-bit range
    // A failed parse keeps the previous FNewValue but disables Add, so the stale value cannot be
    // added.
    if (ok) FNewValue = v;
    BtnAdd->setEnabled(ok);
}

void TFrmAddMenuItem::Add() {
    // Zero is refused: "0" and "000" both parse to 0 and end here without touching the list.
    if (FNewValue == 0) {
        BtnAdd->setEnabled(false);
        TMessageBox::ShowMessage(this, ZeroMessage);
        return;
    }
    // Values from 1 to 256 only warn and are still added. For example, 128 shows SmallMessage and
    // then goes into the list.
    if (FNewValue >= 1 && FNewValue <= 256) TMessageBox::ShowMessage(this, SmallMessage);
    // The caption's form depends on whether the dialog edits signal lengths or sample rates.
    const QString caption =
        TMenuList::EditorCaption(FNewValue, FIsSignalLength ? lkSignalLength : lkSampleRate);
    FEditList.Add(FNewValue, caption);
    ListBox1->addItem(caption);
    ButtonOK->setEnabled(true);
    // Add stays disabled until the text changes again, so repeated clicks cannot add one typed
    // value twice.
    BtnAdd->setEnabled(false);
}

void TFrmAddMenuItem::ListSelect() {
    const auto selected = ListBox1->selectedItems();
    // Only the first selected row counts; with nothing selected the index is -1.
    FSelectedIndex = selected.isEmpty() ? -1 : ListBox1->row(selected.first());
    BtnDelete->setEnabled(FSelectedIndex >= 0 && FSelectedIndex < FEditList.Count());
}

void TFrmAddMenuItem::Delete() {
    // Checked again here because FSelectedIndex may be stale or out of range when Delete is
    // clicked.
    if (FSelectedIndex < 0 || FSelectedIndex >= FEditList.Count()) {
        BtnDelete->setEnabled(false);
        return;
    }
    // At least one entry is always kept. With a single entry left, a message is shown and nothing
    // is removed.
    if (FEditList.Count() > 1) {
        const int i = FSelectedIndex;
        FEditList.Delete(i);
        {
            // Removing the row moves the selection; the handler must not see it.
            const QSignalBlocker block(ListBox1);
            // takeItem hands the item to the caller, so it is deleted here to free it.
            delete ListBox1->takeItem(i);
            ListBox1->clearSelection();
        }
        ButtonOK->setEnabled(true);
        // Resetting the index means a second Delete needs a fresh selection first.
        FSelectedIndex = -1;
        BtnDelete->setEnabled(false);
    } else {
        TMessageBox::ShowMessage(this, LastItemMessage);
        BtnDelete->setEnabled(false);
    }
}

void TFrmAddMenuItem::MakeDefault() {
    try {
        // A failing save throws; the message is shown and the dialog stays open with the working
        // list unchanged.
        TDataFiles::SaveList(FDefaultFile, FEditList);
    } catch (const std::exception& e) {
        TMessageBox::ShowError(this, QString::fromStdString(e.what()));
        return;  // stays open, nothing committed
    }
    // Accepting after the save means ShowListEditor also hands the saved list back to the caller.
    accept();
}

bool ShowListEditor(QWidget* parent, TListKind kind, TMenuList& list, int32_t currentValue,
                    const QString& defaultFile) {
    TFrmAddMenuItem dlg(kind == lkSignalLength, defaultFile, parent);
    dlg.SetEditList(list);
    // On Cancel the caller's list is left exactly as it was.
    if (dlg.exec() != QDialog::Accepted) return false;
    list = dlg.EditList();
    list.SelectOrAdd(currentValue, kind);
    return true;
}
