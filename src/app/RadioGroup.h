#pragma once
// TRadioGroup: a titled group of radio buttons with one selected item index.
// Changing the index, by a click or by the program, runs OnClick; setting the
// index it already has does nothing.

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int i);
    int Count() const;
    QRadioButton* Button(int i) const;

    std::function<void()> OnClick;

private:
    QButtonGroup* FGroup;
    int FIndex = -1;
};
