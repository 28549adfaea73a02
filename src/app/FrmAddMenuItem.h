#pragma once
// TFrmAddMenuItem: the list editor behind the sample-rate and signal-length
// buttons. It edits a working copy of the list; only OK (or "Make default",
// which also stores the list as the data file) hands it back.

#include "app/MenuList.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFrmAddMenuItem : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* ZeroMessage = "Not a vald value";
    static constexpr const char* SmallMessage = "Very small value!";
    static constexpr const char* LastItemMessage = "Wont let you delete all menu items.";

    // defaultFile: where "Make default" stores the list.
    TFrmAddMenuItem(bool isSignalLength, const QString& defaultFile, QWidget* parent = nullptr);

    bool IsSignalLength() const { return FIsSignalLength; }
    const TMenuList& EditList() const { return FEditList; }
    // Takes the entries and shows their captions in list order.
    void SetEditList(const TMenuList& list);
    int32_t NewValue() const { return FNewValue; }
    int SelectedIndex() const { return FSelectedIndex; }

    QGroupBox* Panel;
    QLineEdit* EditValue;
    QPushButton* BtnAdd;
    QListWidget* ListBox1;
    QPushButton* BtnDelete;
    QPushButton* BtnMakeDefault;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditChange();
    void Add();
    void ListSelect();
    void Delete();
    void MakeDefault();

    bool FIsSignalLength;
    QString FDefaultFile;
    TMenuList FEditList;
    int32_t FNewValue = 0;
    int FSelectedIndex = -1;
};

// Shows the editor for one list. On OK list takes the edited entries, is
// sorted and gets currentValue back by select-or-add; true is returned and
// the caller rebuilds the menu and shows list.IndexOf(currentValue).
bool ShowListEditor(QWidget* parent, TListKind kind, TMenuList& list, int32_t currentValue,
                    const QString& defaultFile);
