/*
 * Shows a hit list owned elsewhere as a table, through a pointer to that deque. FRows is the row
 * count already announced to the views, so it can lag the deque until Appended or Refresh is
 * called. Ticking or unticking the Use box goes to OnVerdict. The model then re-reads the record,
 * and it redraws the box by itself only when the verdict did not change.
 */
#include "app/HitListModel.h"

#include "measure/HitStore.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

namespace {

QString YesNo(bool on) {
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

QString Warnings(const THitRecord& h) {
    QStringList list;
    for (const std::string& w : h.Capture.Quality.Warnings())
        list << QString::fromStdString(w);
    return list.join("; ");
}

} // namespace

THitListModel::THitListModel(const std::deque<THitRecord>* hits, QObject* parent)
    : QAbstractTableModel(parent), FHits(hits) {
    // Rows present at construction are counted at once, without any insert signal.
    FRows = int(FHits->size());
}

void THitListModel::Appended() {
    const int n = int(FHits->size());
    // A list that shrank cannot be described as an insertion, so the whole model is reset.
    if (n < FRows) {
        Refresh();
        return;
    }
    if (n == FRows) return;
    // Announces only the new tail: FRows 3 and a size of 5 insert rows 3 and 4.
    beginInsertRows({}, FRows, n - 1);
    FRows = n;
    endInsertRows();
}

void THitListModel::Refresh() {
    beginResetModel();
    FRows = int(FHits->size());
    endResetModel();
}

int THitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int THitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount;
}

QVariant THitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* names[colCount] = {"Use",        "Hit",     "Time (s)", "Peak (%FS)",
                                          "Clipped",    "Double hit", "Counted", "Warnings"};
    return section >= 0 && section < colCount ? QString(names[section]) : QVariant();
}

QVariant THitListModel::data(const QModelIndex& index, int role) const {
    // Checked against both the announced count and the deque, so a row past either end yields
    // nothing.
    if (!index.isValid() || index.row() >= FRows || index.row() >= int(FHits->size())) return {};
    const THitRecord& h = (*FHits)[size_t(index.row())];
    const TCaptureResult& c = h.Capture;
    switch (role) {
    case Qt::CheckStateRole:
        if (index.column() == colUse) return h.Accepted ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case colNumber: return c.Index;
        case colTime: return QString::number(c.StartTime, 'f', 3);
        case colPeak: return QString::number(c.PeakPercent, 'f', 1);
        case colClipped:
            // A clip in the response channel alone is marked "response"; "yes" means the force
            // channel clipped.
            if (c.Clipped && !c.ForceClipped) return QStringLiteral("response");
            return YesNo(c.Clipped);
        case colDoubleHit: return YesNo(c.Quality.DoubleHit);
        case colCounted: return YesNo(c.Counted);
        case colWarnings: return Warnings(h);
        default: return {};
        }
    case Qt::ToolTipRole:
        // Hits whose raw capture is gone get this tooltip in every column, ahead of the Use hints.
        if (!h.Kept)
            return QStringLiteral("No longer kept for review: the store holds the newest "
                                  "captures only. It stays in the average as it was analysed.");
        if (index.column() == colUse)
            return h.AutoRejected && !h.Accepted
                       ? QStringLiteral("Rejected on arrival; tick to use it after all")
                       : QStringLiteral("Untick to leave this hit out of the average");
        if (index.column() == colWarnings) return Warnings(h);
        return {};
    case Qt::ForegroundRole:
        // Grey for hits left out or not counted, checked before the clip and double-hit colour, so
        // an unused clipped hit shows grey.
        if (!h.Accepted || !c.Counted) return QBrush(QColor(120, 120, 120));
        if (c.Clipped || c.Quality.DoubleHit) return QBrush(QColor(190, 60, 0));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags THitListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(FHits->size())) return Qt::NoItemFlags;
    const THitRecord& h = (*FHits)[size_t(index.row())];
    // Rows that are no longer kept stay selectable but are disabled, and their Use box cannot be
    // ticked.
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    // A hit whose raw capture has gone can no longer be changed.
    if (h.Kept) f |= Qt::ItemIsEnabled;
    if (index.column() == colUse && h.Kept) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool THitListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Without a callback no verdict can be passed on, so the box refuses the edit.
    if (role != Qt::CheckStateRole || index.column() != colUse || !OnVerdict) return false;
    if (index.row() >= int(FHits->size())) return false;
    const THitRecord& h = (*FHits)[size_t(index.row())];
    if (!h.Kept) return false;
    const int row = index.row();
    const bool before = h.Accepted;
    // The callback may change the list; the record is read again by its row afterwards, and only
    // the accepted flag copied beforehand is kept.
    OnVerdict(h.Capture.Index, value.toInt() == Qt::Checked);
    // A change the session made reaches the whole list through its own
    // report (the counted flags of later hits change too); a refused one
    // only needs its box drawn as it still is.
    if ((*FHits)[size_t(row)].Accepted == before) {
        const QModelIndex box = this->index(row, colUse);
        emit dataChanged(box, box, {Qt::CheckStateRole});
    }
    // True even when the verdict was refused, since the box has then been redrawn as it was.
    return true;
}
