#pragma once
// TChannelTableEdit: the channel table as the operator edits it, one line per
// input: channel, role, node, direction, sensitivity with its unit, volts at
// full scale; with "Add row", "Add triaxial sensor" (three responses at one
// node on the next free channels) and "Remove row". It holds no rules of its
// own: what a table must be is TChannelTable::Validate's to say, when the
// dialog is confirmed.

#include "measure/ChannelTable.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QTableWidget;

class TChannelTableEdit : public QWidget {
    Q_OBJECT
public:
    // The columns, in the order shown.
    enum TColumn { colChannel, colRole, colNode, colDirection, colSensitivity, colUnit, colVolts };

    explicit TChannelTableEdit(QWidget* parent = nullptr);

    void SetTable(const TChannelTable& table);
    // The rows as the controls show them.
    TChannelTable Table() const;

    // A row as given (a new line below the others).
    void AddRow(const TChannelRow& row);
    // Three responses, +X, +Y, +Z, at the node after the highest in the
    // table, on the channels after the highest; raises (adding nothing)
    // when they would not fit in TChannelTable::MaxChannels.
    void AddTriaxial();
    // The selected line, or the last when none is selected.
    void RemoveRow();
    // What a refused button says (AddTriaxial's reason).
    std::function<void(const QString&)> OnProblem;

    QTableWidget* Grid;
    QPushButton* ButtonAddRow;
    QPushButton* ButtonAddTriaxial;
    QPushButton* ButtonRemoveRow;
};
