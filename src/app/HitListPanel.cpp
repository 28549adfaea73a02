/*
 * Builds a dock that shows the session's hits in a table with a summary line beneath it. The owner
 * calls Appended after each new capture and Refresh after any other change; both pass the news to
 * the model first and then rebuild the summary from the session's hits. Column widths and row
 * heights are fixed once, from font metrics, so a growing list never has to be measured again.
 */
#include "app/HitListPanel.h"

#include "app/HitListModel.h"
#include "measure/MeasureSession.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

THitListPanel::THitListPanel(TMeasureSession& session, QWidget* parent)
    : QDockWidget(Title, parent), FSession(session) {
    setObjectName("HitListPanel");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    // The model reads the session's hit list through this pointer, so the session has to outlive
    // the panel.
    FModel = new THitListModel(&session.Hits(), this);
    FTable = new QTableView(body);
    FTable->setModel(FModel);
    FTable->verticalHeader()->hide();
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column widths from the header and a typical value: fitting them to the
    // contents would visit every row at every capture of a long run.
    QHeaderView* header = FTable->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics fm(FTable->font());
    // One sample value per column before the warnings column; the loop below reads typical[c] for
    // every c below colWarnings, so the array needs at least that many entries.
    const char* typical[] = {"Use", "00000", "0000.000", "100.0", "response", "yes", "yes"};
    // Each column gets the wider of its title and its sample value, plus 14 pixels of padding.
    for (int c = 0; c < THitListModel::colWarnings; ++c) {
        const QString title = FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(
            c, std::max(fm.horizontalAdvance(title), fm.horizontalAdvance(typical[c])) + 14);
    }
    // The warnings column is sized from its title alone, with more slack; as the last section it
    // also stretches to fill the rest of the view.
    header->resizeSection(THitListModel::colWarnings, fm.horizontalAdvance("Warnings") + 40);
    // Rows of one fixed height: nothing is measured per row.
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The font height plus 6 pixels for every row.
    FTable->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    FTable->setWordWrap(false);
    // Wide enough at first for every column but the warnings to show whole.
    FTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    FSummary = new QLabel(body);
    FSummary->setWordWrap(true);
    layout->addWidget(FTable);
    layout->addWidget(FSummary);
    setWidget(body);
    ShowSummary();
}

void THitListPanel::Appended() {
    FModel->Appended();
    // Scrolling comes after the model's update, so the new last row already exists when the view
    // scrolls to it.
    FTable->scrollToBottom();
    ShowSummary();
}

void THitListPanel::Refresh() {
    FModel->Refresh();
    ShowSummary();
}

// Walks every hit on each call, so its cost grows with the length of the run.
void THitListPanel::ShowSummary() {
    const auto& hits = FSession.Hits();
    int counted = 0, rejected = 0;
    for (const THitRecord& h : hits) {
        counted += h.Capture.Counted ? 1 : 0;
        rejected += h.Accepted ? 0 : 1;
    }
    QString text = hits.empty() ? QString("No hits yet")
                                : QString("%1 hits, %2 counted, %3 rejected")
                                      .arg(hits.size())
                                      .arg(counted)
                                      .arg(rejected);
    // Evicted counts the hits whose raw captures have been dropped, oldest first; with 3 evicted,
    // hits[2] is the last hit that can no longer be reviewed.
    const int gone = FSession.HitStore().Evicted();
    // Checking against the list size keeps hits[gone - 1] inside the vector.
    if (gone > 0 && size_t(gone) <= hits.size())
        text += QString(". Hits up to number %1 are no longer kept for review (the store of raw "
                        "captures holds %2 MiB); they stay in the average as analysed.")
                    .arg(hits[size_t(gone) - 1].Capture.Index)
                    .arg(FSession.HitStore().Budget() >> 20);
    FSummary->setText(text);
}
