/*
 * Implements an integer line edit that keeps whatever was typed. It clamps only values set by code
 * or stepped with the arrow keys, and it reports changes and focus loss through callbacks.
 */
#include "app/SpinEdit.h"

#include <QKeyEvent>
#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent) {
    setText("0");
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

void TSpinEdit::SetLimits(int min, int max) {
    FMin = min;
    FMax = max;
}

int TSpinEdit::Checked(int v) const {
    if (FMin == 0 && FMax == 0) return v;
    // Example: limits 1 and 10 turn 15 into 10 and -3 into 1.
    return std::clamp(v, FMin, FMax);
}

int TSpinEdit::Value() const {
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : FMin;
}

void TSpinEdit::SetValue(int v) { setText(QString::number(Checked(v))); }

bool TSpinEdit::Acceptable() const {
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok && Checked(v) == v;
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        const int step = e->key() == Qt::Key_Up ? 1 : -1;
        // Arrow keys read the current number, step it and clamp it: with limits 1 to 10 and the
        // text "abc", Up reads 1 and shows 2.
        SetValue(Value() + step);
        return;
    }
    // Only printable non-digits are dropped, so backspace, Delete and cursor keys still reach the
    // edit; a minus sign is dropped too.
    if (FDigitsOnly && !t.isEmpty() && t[0].isPrint() && !(t[0] >= '0' && t[0] <= '9')) {
        e->accept();  // swallowed
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TSpinEdit::CheckRange() {
    if (OnExit) OnExit();
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // The base handler runs first, so OnExit sees the edit already without focus.
    CheckRange();
}
