#pragma once
// THitListModel: the hits of the running average as a table, one row per
// capture: whether it is used, its number, time, peak, the screening flags,
// whether it counted, and its warnings. The "Use" box is the operator's
// verdict: unticking it rejects the hit, ticking accepts it again; the model
// hands the change to a callback (the window passes it to the session) and
// reads everything else straight from the session's list.

#include <QAbstractTableModel>
#include <deque>
#include <functional>
#include <vector>

struct THitRecord;

class THitListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colUse, colNumber, colTime, colPeak, colClipped, colDoubleHit, colCounted,
                   colWarnings, colCount };

    explicit THitListModel(const std::deque<THitRecord>* hits, QObject* parent = nullptr);

    // Asked to take a hit out of the average or put it back (capture index,
    // accepted). The owner refreshes the list when the session reports the
    // change.
    std::function<void(int captureIndex, bool accepted)> OnVerdict;

    // The list grew by the hits at its end.
    void Appended();
    // Anything may have changed (a rebuild, a new average).
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const std::deque<THitRecord>* FHits;
    int FRows = 0;
};
