#pragma once
// THitListPanel: the dockable list of the average's hits (THitListModel)
// with a line under it that says how many are counted and, once the store of
// raw captures is full, from which hit on they can still be reviewed.

#include <QDockWidget>

class QLabel;
class QTableView;
class TMeasureSession;
class THitListModel;

class THitListPanel : public QDockWidget {
    Q_OBJECT
public:
    static constexpr const char* Title = "Hit list";

    // The model's OnVerdict is for the owner to connect to the session.
    THitListPanel(TMeasureSession& session, QWidget* parent = nullptr);

    THitListModel* Model() const { return FModel; }
    QTableView* Table() const { return FTable; }
    QLabel* Summary() const { return FSummary; }

    // A capture was added to the list.
    void Appended();
    // The list changed otherwise.
    void Refresh();

private:
    void ShowSummary();

    TMeasureSession& FSession;
    THitListModel* FModel = nullptr;
    QTableView* FTable = nullptr;
    QLabel* FSummary = nullptr;
};
