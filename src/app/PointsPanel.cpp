/*
 * Fills a dock with a summary label, a five-column read-only table of the plan's points, a measure
 * button and two switches. ShowTest rebuilds every row from the test on each call and keeps the
 * node measured now in FCurrent, which decides whether the selection moves. The operator's choices
 * leave only through the OnMeasurePoint, OnAutoAdvance and OnOverlay callbacks, each checked for
 * null first; the panel never changes the test. MeasureSelected reads the node back from the Node
 * column's text, so that column is the only link from a row to its point.
 */
#include "app/PointsPanel.h"

#include "files/UffFields.h"
#include "measure/ModalTest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

namespace {

// Cells can be selected but not edited, and their text is always centred vertically, whatever
// horizontal alignment is asked for.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// What the acquisition does now, so that a point measured again, or the
// last one done, shows even with the alerts silent.
QString State(const TModalTest& test, int current) {
    const int total = int(test.Plan().Points().size());
    // A current of 0 means no point is being acquired; a nonzero current that already has a saved
    // measurement is being measured again.
    if (current != 0 && test.Measured(current))
        return QString("Measuring point %1 again: its saved FRF stays until the new one has all "
                       "its hits.")
            .arg(current);
    if (current != 0) return QString("Measuring point %1.").arg(current);
    // NextToMeasure gives 0 when nothing is left. With an empty plan the total is also 0, and the
    // state is an empty string. For example, current 0 and next 4 give "START measures point 4
    // next."
    const int next = test.NextToMeasure();
    if (next == 0 && total > 0)
        return QString("All %1 points measured: double-click one to measure it again.").arg(total);
    return next ? QString("START measures point %1 next.").arg(next) : QString();
}

// The text starts with a space so it can be appended straight after the state; it is empty when
// the test keeps no fit.
QString FitState(const TModalTest& test) {
    const TTestFit* fit = test.Fit();
    if (!fit) return QString();
    return test.FitOutOfDate()
               ? QString(" The kept fit %1 is out of date: a point was measured again since.")
                     .arg(fit->Number)
               : QString(" Fit %1 kept (%2 modes).").arg(fit->Number).arg(fit->ModeCount);
}

} // namespace

TPointsPanel::TPointsPanel(QWidget* parent) : QDockWidget(Title, parent) {
    setObjectName("PointsPanel");
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(4, 4, 4, 4);
    LabelSummary = new QLabel(body);
    LabelSummary->setObjectName("LabelPointsSummary");
    LabelSummary->setWordWrap(true);
    v->addWidget(LabelSummary);

    // The header labels are listed in TColumn order, which the cells built in ShowTest also
    // follow.
    Table = new QTableWidget(0, ColumnCount, body);
    Table->setObjectName("TablePoints");
    Table->setHorizontalHeaderLabels({"Node", "Dir", "Label", "Hits", "Done"});
    Table->verticalHeader()->setVisible(false);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setSectionResizeMode(ColLabel, QHeaderView::Stretch);
    // A double click on any cell of a row acts on the table's current row through MeasureSelected.
    connect(Table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { MeasureSelected(); });
    v->addWidget(Table, 1);

    auto* row = new QHBoxLayout;
    ButtonMeasure = new QPushButton("Measure this point", body);
    ButtonMeasure->setObjectName("ButtonMeasurePoint");
    ButtonMeasure->setToolTip("Make the selected point the one measured now (a point measured "
                              "before keeps its FRF until the new one is complete)");
    connect(ButtonMeasure, &QPushButton::clicked, this, [this] { MeasureSelected(); });
    row->addWidget(ButtonMeasure);
    row->addStretch(1);
    v->addLayout(row);
    CheckAutoAdvance = new QCheckBox("Go to the next point when one is done", body);
    CheckAutoAdvance->setObjectName("CheckAutoAdvance");
    // The box is checked before the connect, so this starting state is never reported through
    // OnAutoAdvance.
    CheckAutoAdvance->setChecked(true);
    connect(CheckAutoAdvance, &QCheckBox::toggled, this, [this](bool on) {
        if (OnAutoAdvance) OnAutoAdvance(on);
    });
    v->addWidget(CheckAutoAdvance);
    CheckOverlay = new QCheckBox("Show the measured points' FRFs under |H|", body);
    CheckOverlay->setObjectName("CheckOverlay");
    connect(CheckOverlay, &QCheckBox::toggled, this, [this](bool on) {
        if (OnOverlay) OnOverlay(on);
    });
    v->addWidget(CheckOverlay);
    setWidget(body);
}

void TPointsPanel::ShowTest(const TModalTest* test, int current, int hitsTaken) {
    // This is worked out before FCurrent is overwritten: it is true when there is no test or when
    // the point measured now differs from the one last shown.
    const bool moved = !test || current != FCurrent;
    FCurrent = test ? current : 0;
    if (!test) {
        Table->setRowCount(0);
        LabelSummary->setText("No test is open (File → New test… or Open test…).");
        ButtonMeasure->setEnabled(false);
        return;
    }
    const TTestSetup& s = test->Setup();
    const auto& points = test->Plan().Points();
    // Every row is rebuilt on each call; setItem below replaces the old items.
    Table->setRowCount(int(points.size()));
    QFont bold = Table->font();
    bold.setBold(true);
    int currentRow = -1;
    for (int r = 0; r < int(points.size()); ++r) {
        const TTestPoint& p = points[size_t(r)];
        const TMeasuredPoint* m = test->Measured(p.Node);
        const std::string* damage = test->Damage(p.Node);
        const bool now = p.Node == current;
        // The point being measured shows the live hitsTaken count, a saved point shows its
        // averages, and any other point shows 0. For example, 2 hits taken of 5 needed reads "2 of
        // 5".
        const int hits = now ? hitsTaken : m ? m->Averages : 0;
        QTableWidgetItem* cells[ColumnCount] = {
            Cell(QString::number(p.Node), Qt::AlignRight),
            Cell(QString::fromStdString(DirectionText(p.Direction))),
            Cell(QString::fromStdString(p.Label)),
            Cell(QString("%1 of %2").arg(hits).arg(s.HitsPerPoint), Qt::AlignRight),
            Cell(damage               ? QString("damaged")
                 : test->Done(p.Node) ? QString::fromUtf8("✔")
                                      : QString(),
                 Qt::AlignHCenter)};
        // A damaged take is measured again like any point; why it cannot be
        // used is on the row.
        if (damage)
            for (QTableWidgetItem* c : cells)
                c->setToolTip(QString::fromStdString("Damaged: " + *damage +
                                                     ". Measure the point again to replace it."));
        // What its hits were warned of stays with the point: a mark on the
        // row, the warnings on hovering it.
        QStringList warnings;
        // Warnings are gathered only for points that are not damaged, so they never overwrite the
        // damage tooltip set just above.
        if (m && !damage)
            for (size_t h = 0; h < m->Hits.size(); ++h)
                for (const std::string& w : m->Hits[h].Warnings)
                    warnings << QString("Hit %1: %2").arg(h + 1).arg(QString::fromStdString(w));
        if (!warnings.isEmpty()) {
            cells[ColDone]->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            const QString tip = "Its hits were warned of:\n" + warnings.join("\n");
            for (QTableWidgetItem* c : cells)
                c->setToolTip(tip);
        }
        for (int c = 0; c < ColumnCount; ++c) {
            // The row measured now is bold on a yellow background in every column.
            if (now) {
                cells[c]->setFont(bold);
                cells[c]->setBackground(QColor(255, 236, 150));
            }
            Table->setItem(r, c, cells[c]);
        }
        if (now) currentRow = r;
    }
    // The selection follows the point measured now when that moves on.
    if (currentRow >= 0 && (moved || Table->currentRow() < 0)) Table->setCurrentCell(currentRow, 0);
    if (currentRow >= 0)
        Table->scrollToItem(Table->item(currentRow, 0), QAbstractItemView::EnsureVisible);
    // If the normalised folder yields an empty file name, the whole folder string is shown
    // instead.
    const QString name = QString::fromStdString(
        std::filesystem::path(test->Folder()).lexically_normal().filename().string());
    // The fixed transducer is the other one of the pair: a roving hammer means a fixed
    // accelerometer, and a roving response means a fixed hammer.
    LabelSummary->setText(QString("Test \"%1\": roving %2, %3 at node %4 %5. Measured %6 of %7%8.")
                              .arg(name.isEmpty() ? QString::fromStdString(test->Folder()) : name)
                              .arg(s.Roving == rkHammer ? "hammer" : "response")
                              .arg(s.Roving == rkHammer ? "accelerometer" : "hammer")
                              .arg(s.FixedNode)
                              .arg(QString::fromStdString(DirectionText(s.FixedDirection)))
                              .arg(test->DoneCount())
                              .arg(points.size())
                              .arg(test->DamagedNodes().empty()
                                       ? QString()
                                       : QString(", %1 damaged").arg(test->DamagedNodes().size())) +
                          " " + State(*test, current) + FitState(*test));
    // The button stays disabled for a plan with no points.
    ButtonMeasure->setEnabled(!points.empty());
}

// This is a linear search over the Node column's text, so it gives -1 before any test has been
// shown.
int TPointsPanel::RowOf(int node) const {
    for (int r = 0; r < Table->rowCount(); ++r)
        if (Table->item(r, ColNode) && Table->item(r, ColNode)->text().toInt() == node) return r;
    return -1;
}

void TPointsPanel::MeasureSelected() {
    const int r = Table->currentRow();
    // Nothing happens when no row is selected or the row has no Node item.
    if (r < 0 || !Table->item(r, ColNode)) return;
    if (OnMeasurePoint) OnMeasurePoint(Table->item(r, ColNode)->text().toInt());
}
