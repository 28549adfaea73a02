#pragma once
// TSpinEdit: an integer field that, unlike QSpinBox, lets the operator type a
// value outside its limits and brings it into range only when the field loses
// the focus (or when the program sets it), so the dialogs can react to what
// was typed (for example flip a level's sign) at that moment.

#include <QLineEdit>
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

    // Only the digits 0-9 and backspace may be typed.
    void SetDigitsOnly(bool on) { FDigitsOnly = on; }

    // What leaving the field does: bring the value into range, then OnExit.
    // Dialogs also run it on OK, which Enter can press without the focus
    // ever leaving the field.
    void CheckRange();

    std::function<void()> OnChange;  // every change of the text
    std::function<void()> OnExit;    // after the focus-out range check

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int Checked(int v) const;

    int FMin = 0;
    int FMax = 0;
    bool FDigitsOnly = false;
};
