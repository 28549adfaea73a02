/*
 * Lays out a QButtonGroup of radio buttons in a grid inside a group box, with each button's id
 * equal to its item index. FIndex holds the chosen index. OnClick runs only when that index
 * changes, whether from a click or from SetItemIndex.
 */
#include "app/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent), FGroup(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    const int n = int(items.size());
    // Rows is the ceiling of n over columns, at least 1, with columns taken as at least 1. For
    // example, 5 items in 2 columns give 3 rows, and item 3 lands in row 0, column 1.
    const int rows = std::max(1, (n + columns - 1) / std::max(1, columns));
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(items[i], this);
        FGroup->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);  // columns fill top to bottom
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == FIndex) return;
        FIndex = id;
        if (OnClick) OnClick();
    });
}

int TRadioGroup::Count() const { return int(FGroup->buttons().size()); }

QRadioButton* TRadioGroup::Button(int i) const {
    return qobject_cast<QRadioButton*>(FGroup->button(i));
}

void TRadioGroup::SetItemIndex(int i) {
    // An index of -1 clears the choice. An index out of range, or the one already chosen, is
    // ignored without calling OnClick.
    if (i < -1 || i >= Count() || i == FIndex) return;
    FIndex = i;
    if (i >= 0) {
        Button(i)->setChecked(true);
    } else if (auto* b = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted just for this step.
        FGroup->setExclusive(false);
        b->setChecked(false);
        FGroup->setExclusive(true);
    }
    if (OnClick) OnClick();
}
