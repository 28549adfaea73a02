#pragma once
// TSpinEdit: an integer field that, unlike QSpinBox, lets the operator type a
// value outside its limits, so the dialogs can react to what was typed (for
// example flip a level's sign) when the field loses the focus. What was typed
// is never changed behind the operator's back: a dialog asks Acceptable()
// on OK and refuses, naming the limits, what is not a number within them.

#include <QLineEdit>
#include <QString>
#include <functional>

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return FMin; }
    int MaxValue() const { return FMax; }
    // Limits of 0 and 0 mean no limits.
    void SetLimits(int min, int max);

    // The number typed; a text that is not a number reads as MinValue.
    int Value() const;
    // Brings v into the limits and shows it.
    void SetValue(int v);
    // The text is a whole number (of 32 bits) within the limits.
    bool Acceptable() const;

    // Only the digits 0-9 and backspace may be typed.
    void SetDigitsOnly(bool on) { FDigitsOnly = on; }

    // What leaving the field does: OnExit. Dialogs also run it on OK, which
    // Enter can press without the focus ever leaving the field.
    void CheckRange();

    std::function<void()> OnChange;  // every change of the text
    std::function<void()> OnExit;    // when the field loses the focus

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int Checked(int v) const;

    int FMin = 0;
    int FMax = 0;
    bool FDigitsOnly = false;
};
