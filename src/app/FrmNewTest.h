#pragma once
// TFrmNewTest: the "New test" dialog of a modal test: the plan (the points,
// and optionally the lines between them), who roves, the fixed end, the
// hits per point and the folder the test is kept in. The frequency axis,
// calibration, trigger and force window are the window's current ones; the
// dialog says which, so the operator sees what the test will keep. OK makes
// the test there and then: one refused (a folder not empty, a plan that
// cannot be read) keeps the dialog open with the reason and all typed.

#include "measure/TestSetup.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the dialog asks for.
struct TNewTestRequest {
    QString Plan;   // the points: CSV or a universal file's geometry
    QString Lines;  // CSV "from,to"; empty: none (or the geometry's own)
    QString Folder; // new or empty
    TRovingKind Roving = rkHammer;
    int FixedNode = 1;
    int FixedDirection = 3;
    int HitsPerPoint = TTestSetup::DefaultHitsPerPoint;
};

class TFrmNewTest : public QDialog {
    Q_OBJECT
public:
    // axis: one line saying what the test will measure with.
    TFrmNewTest(const QString& axis, QWidget* parent = nullptr);

    void SetRequest(const TNewTestRequest& r);
    TNewTestRequest Request() const;
    // Called on OK with the request: true closes the dialog, false keeps it
    // open; what it raises is shown and keeps it open. Null: OK closes.
    std::function<bool(const TNewTestRequest&)> OnMake;

    QLineEdit* EditPlan;
    QLineEdit* EditLines;
    QLineEdit* EditFolder;
    QComboBox* ComboRoving;
    QSpinBox* EditFixedNode;
    QComboBox* ComboFixedDirection;
    QSpinBox* EditHits;
    QLabel* LabelProblem;
    QPushButton* ButtonOk;

private:
    void TryAccept();
};

// Shows the dialog modally, filled from r, with make as its OnMake; on OK r
// takes its values.
bool ShowNewTestDialog(QWidget* parent, const QString& axis, TNewTestRequest& r,
                       std::function<bool(const TNewTestRequest&)> make = nullptr);
