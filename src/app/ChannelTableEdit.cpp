/*
 * Builds and reads the channel-table editor: a seven-column grid whose cells hold spin boxes and
 * combo boxes, one grid row per TChannelRow. AddRow turns a row into widgets, Table reads the
 * widgets back into a TChannelTable, and SetTable rebuilds the grid from a table. Both add buttons
 * work out their new rows from Table's current result and then go through AddRow. A missing node
 * or sensitivity is held as 0 in its spin box, shown with special text, and read back as absent.
 */
#include "app/ChannelTableEdit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// Direction codes in the order the lists show them.
const int Directions[] = {1, -1, 2, -2, 3, -3};
// Index k in this list goes with Directions[k], so the two arrays must stay the same length and in
// the same order.
const char* const DirectionNames[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
// The units in TChannelUnit's order, and how a sensitivity reads in each.
const char* const UnitNames[] = {"N", "g", "m/s²", "Pa"};
// Indexed by the unit combo's index, so these must follow UnitNames one for one.
const char* const SensitivitySuffixes[] = {" mV/N", " mV/g", " mV/(m/s²)", " mV/Pa"};

// The widget AddRow placed in that cell, cast to the control type used for its column.
template <class T> T* Cell(const QTableWidget* grid, int row, int col) {
    return qobject_cast<T*>(grid->cellWidget(row, col));
}

} // namespace

TChannelTableEdit::TChannelTableEdit(QWidget* parent) : QWidget(parent) {
    setObjectName("ChannelTableEdit");
    Grid = new QTableWidget(0, 7, this);
    Grid->setObjectName("GridChannels");
    Grid->setHorizontalHeaderLabels(
        {"Channel", "Role", "Node", "Direction", "Sensitivity", "Unit", "Full scale"});
    Grid->verticalHeader()->setVisible(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setMinimumHeight(230); // a triaxial and a single-axis sensor with the force

    ButtonAddRow = new QPushButton("Add row", this);
    ButtonAddRow->setObjectName("ButtonAddRow");
    ButtonAddTriaxial = new QPushButton("Add triaxial sensor", this);
    ButtonAddTriaxial->setObjectName("ButtonAddTriaxial");
    ButtonRemoveRow = new QPushButton("Remove row", this);
    ButtonRemoveRow->setObjectName("ButtonRemoveRow");
    // The new row's channel is one past the highest in use, capped at MaxChannels. For example,
    // rows on channels 1 and 3 give 4, and an empty table gives 1. At the cap the channel repeats,
    // and TChannelTable::Validate judges that.
    connect(ButtonAddRow, &QPushButton::clicked, this, [this] {
        // A response on the next channel, placed like the last row.
        const TChannelTable t = Table();
        TChannelRow row;
        row.Role = crResponse;
        row.Channel = std::min(
            TChannelTable::MaxChannels, t.Rows.empty() ? 1 : [&] {
                int top = 0;
                for (const TChannelRow& r : t.Rows)
                    top = std::max(top, r.Channel);
                return top + 1;
            }());
        // With no rows there is nothing to copy from, so the node and full scale keep
        // TChannelRow's own defaults.
        if (!t.Rows.empty()) {
            row.Node = t.Rows.back().Node;
            row.VoltsFullScale = t.Rows.back().VoltsFullScale;
        }
        AddRow(row);
    });
    connect(ButtonAddTriaxial, &QPushButton::clicked, this, [this] {
        // An exception must not leave a Qt slot, so AddTriaxial's refusal is caught here and
        // handed to OnProblem if one is set; otherwise it is dropped.
        try {
            AddTriaxial();
        } catch (const std::exception& e) {
            if (OnProblem) OnProblem(QString::fromStdString(e.what()));
        }
    });
    connect(ButtonRemoveRow, &QPushButton::clicked, this, [this] { RemoveRow(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAddRow);
    buttons->addWidget(ButtonAddTriaxial);
    buttons->addWidget(ButtonRemoveRow);
    buttons->addStretch();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Grid);
    v->addLayout(buttons);
}

void TChannelTableEdit::AddRow(const TChannelRow& row) {
    const int i = Grid->rowCount();
    // The row is appended at the bottom, and its index i addresses every cell widget below.
    Grid->insertRow(i);

    auto* channel = new QSpinBox(Grid);
    channel->setRange(1, TChannelTable::MaxChannels);
    channel->setValue(std::clamp(row.Channel, 1, TChannelTable::MaxChannels));
    Grid->setCellWidget(i, colChannel, channel);

    auto* role = new QComboBox(Grid);
    for (TChannelRole r : {crForce, crResponse, crUnused})
        role->addItem(QString::fromStdString(ChannelRoleText(r)), int(r));
    // findData gives -1 for a role that is not in the list, and max(0, …) turns that into the
    // first entry, crForce.
    role->setCurrentIndex(std::max(0, role->findData(int(row.Role))));
    Grid->setCellWidget(i, colRole, role);

    // 0 stands for no node: the roving end's, which Validate judges.
    auto* node = new QSpinBox(Grid);
    // The spin box's minimum carries the special text, so 0 shows as "none" and any node from 1 to
    // 999999 shows as a number.
    node->setRange(0, 999999);
    node->setSpecialValueText("none");
    node->setValue(row.Node.value_or(0));
    Grid->setCellWidget(i, colNode, node);

    auto* direction = new QComboBox(Grid);
    for (int k = 0; k < 6; ++k)
        direction->addItem(DirectionNames[k], Directions[k]);
    // A direction code outside Directions falls back to index 0, +X.
    direction->setCurrentIndex(std::max(0, direction->findData(row.Direction)));
    Grid->setCellWidget(i, colDirection, direction);

    auto* sensitivity = new QDoubleSpinBox(Grid);
    sensitivity->setRange(0, 1e6);
    sensitivity->setDecimals(4);
    // As with the node, the minimum 0 shows as "not calibrated", and Table reads it back as no
    // sensitivity.
    sensitivity->setSpecialValueText("not calibrated");
    sensitivity->setValue(row.Sensitivity.value_or(0));
    Grid->setCellWidget(i, colSensitivity, sensitivity);

    auto* unit = new QComboBox(Grid);
    for (int k = 0; k < 4; ++k)
        unit->addItem(QString::fromUtf8(UnitNames[k]), k);
    // The sensitivity reads in the unit chosen.
    connect(unit, &QComboBox::currentIndexChanged, sensitivity, [sensitivity](int k) {
        if (k >= 0 && k < 4) sensitivity->setSuffix(QString::fromUtf8(SensitivitySuffixes[k]));
    });
    // Setting index 0 on a combo that already sits at 0 emits no change signal, so the suffix for
    // the first unit would never be set. That is why the suffix is set directly on the next lines
    // as well as through the connection.
    const int u = std::clamp(int(row.Unit), 0, 3);
    unit->setCurrentIndex(u);
    sensitivity->setSuffix(QString::fromUtf8(SensitivitySuffixes[u]));
    Grid->setCellWidget(i, colUnit, unit);

    auto* volts = new QDoubleSpinBox(Grid);
    volts->setRange(0.001, 1000);
    volts->setDecimals(4);
    volts->setSuffix(" V");
    volts->setValue(row.VoltsFullScale);
    Grid->setCellWidget(i, colVolts, volts);
    // Every column in view: a row is read whole.
    Grid->resizeColumnsToContents();
    Grid->setMinimumWidth(Grid->horizontalHeader()->length() + 2 * Grid->frameWidth() +
                          Grid->verticalScrollBar()->sizeHint().width());
}

void TChannelTableEdit::SetTable(const TChannelTable& table) {
    // This empties the grid first, so the result holds exactly the given rows, in their order.
    Grid->setRowCount(0);
    for (const TChannelRow& row : table.Rows)
        AddRow(row);
}

TChannelTable TChannelTableEdit::Table() const {
    TChannelTable t;
    for (int i = 0; i < Grid->rowCount(); ++i) {
        TChannelRow r;
        r.Channel = Cell<QSpinBox>(Grid, i, colChannel)->value();
        r.Role =
            static_cast<TChannelRole>(Cell<QComboBox>(Grid, i, colRole)->currentData().toInt());
        // A node spin box at 0 ("none") leaves Node unset; the same goes for a sensitivity of 0.
        const int node = Cell<QSpinBox>(Grid, i, colNode)->value();
        if (node > 0) r.Node = node;
        r.Direction = Cell<QComboBox>(Grid, i, colDirection)->currentData().toInt();
        const double s = Cell<QDoubleSpinBox>(Grid, i, colSensitivity)->value();
        if (s > 0) r.Sensitivity = s;
        // The unit is read from the combo's index, not from its data. The two agree because items
        // were added with data k at index k in TChannelUnit's order.
        r.Unit = static_cast<TChannelUnit>(Cell<QComboBox>(Grid, i, colUnit)->currentIndex());
        r.VoltsFullScale = Cell<QDoubleSpinBox>(Grid, i, colVolts)->value();
        t.Rows.push_back(r);
    }
    return t;
}

void TChannelTableEdit::AddTriaxial() {
    // The sensor's channel and node come from the highest ones already in the table, and its full
    // scale from the last row; an empty table gives channel 1 and node 1. For example, rows on
    // channels 1 and 2 at node 5 give channel 3 and node 6.
    TChannelTable t = Table();
    TChannelRow sensor;
    sensor.Role = crResponse;
    sensor.Unit = cuG;
    int channel = 0, node = 0;
    for (const TChannelRow& r : t.Rows) {
        channel = std::max(channel, r.Channel);
        node = std::max(node, r.Node.value_or(0));
        sensor.VoltsFullScale = r.VoltsFullScale;
    }
    sensor.Channel = channel + 1;
    sensor.Node = node + 1;
    // The sensitivities are the operator's to fill in, from each axis's certificate.
    t.AddTriaxial(sensor, {});
    // The table's last three rows, the sensor's axes, are copied into the grid. When t.AddTriaxial
    // throws, the grid is left untouched, because this loop never runs.
    for (size_t k = t.Rows.size() - 3; k < t.Rows.size(); ++k)
        AddRow(t.Rows[k]);
}

void TChannelTableEdit::RemoveRow() {
    // currentRow is -1 when no row is current, so the last row is removed instead. On an empty
    // grid i stays -1 and nothing happens.
    int i = Grid->currentRow();
    if (i < 0) i = Grid->rowCount() - 1;
    if (i >= 0) Grid->removeRow(i);
}
