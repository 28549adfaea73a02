#pragma once
// TPointsPanel: the dockable list of a modal test's points: node, direction,
// label, hits taken of those needed and a done mark, the point measured now
// highlighted, with the switches of the roving acquisition (auto-advance,
// the measured FRFs drawn under the one on show). It shows what the window
// tells it and reports the operator's choices; the test and its session
// decide.

#include <QDockWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TModalTest;

class TPointsPanel : public QDockWidget {
    Q_OBJECT
public:
    static constexpr const char* Title = "Points";
    enum TColumn { ColNode, ColDirection, ColLabel, ColHits, ColDone, ColumnCount };

    explicit TPointsPanel(QWidget* parent = nullptr);

    // The test's points with `current` highlighted and `hitsTaken` hits
    // counted for it so far; null: no test.
    void ShowTest(const TModalTest* test, int current, int hitsTaken);
    // The table row of a node, -1 when it is not listed.
    int RowOf(int node) const;
    int Current() const { return FCurrent; }

    // The operator asked to measure this point (a double click, or the
    // button on the selected row).
    std::function<void(int node)> OnMeasurePoint;
    std::function<void(bool on)> OnAutoAdvance;
    std::function<void(bool on)> OnOverlay;

    QTableWidget* Table = nullptr;
    QLabel* LabelSummary = nullptr;
    QPushButton* ButtonMeasure = nullptr;
    QCheckBox* CheckAutoAdvance = nullptr;
    QCheckBox* CheckOverlay = nullptr;

private:
    void MeasureSelected();

    int FCurrent = 0;
};
