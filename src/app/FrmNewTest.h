#pragma once
// TFrmNewTest: the "New test" dialog of a modal test: the plan (the points,
// and optionally the lines between them), who roves, the fixed end, the
// hits per point and the folder the test is kept in. The frequency axis,
// calibration, trigger and force window are the window's current ones; the
// dialog says which, so the operator sees what the test will keep.

#include "measure/TestSetup.h"

#include <QDialog>
#include <QString>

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

// Shows the dialog modally, filled from r; on OK r takes its values.
bool ShowNewTestDialog(QWidget* parent, const QString& axis, TNewTestRequest& r);
