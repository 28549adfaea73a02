/*
 * Gathers a TNewTestRequest: the points file, an optional lines file, the test folder, the roving
 * kind, the fixed node and direction, and the hits per point. SetRequest writes a request into the
 * controls and Request reads one back, trimming the paths and mapping direction codes through
 * Directions. OK goes to TryAccept, which requires a points file and a folder and then hands the
 * request to OnMake. The dialog closes only when no OnMake is set or OnMake returns true, and an
 * exception from OnMake is shown on LabelProblem. ShowNewTestDialog copies the request back to the
 * caller only after acceptance.
 */
#include "app/FrmNewTest.h"

#include "measure/TestPlan.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>
#include <stdexcept>

namespace {

// Codes in the order of ComboFixedDirection's items.
const int Directions[] = {1, -1, 2, -2, 3, -3};

// A code not in the table selects index 4, so Request reads it back as 3.
int DirectionIndex(int code) {
    for (int i = 0; i < 6; ++i)
        if (Directions[i] == code) return i;
    return 4; // +Z
}

// A line edit with a "Browse…" button beside it.
QWidget* PathRow(QWidget* parent, QLineEdit* edit, const std::function<QString()>& browse) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    auto* b = new QPushButton("Browse…", row);
    // The derived name lets the constructor find the button with findChild when it sets the tab
    // order, so the edit's object name must be set before this call.
    b->setObjectName(edit->objectName() + "Browse");
    QObject::connect(b, &QPushButton::clicked, row, [edit, browse] {
        // An empty result, as from a cancelled file dialog, keeps the text already there.
        const QString path = browse();
        if (!path.isEmpty()) edit->setText(path);
    });
    h->addWidget(b);
    return row;
}

} // namespace

TFrmNewTest::TFrmNewTest(const QString& axis, QWidget* parent) : QDialog(parent) {
    setObjectName("FrmNewTest");
    setWindowTitle("New test");
    EditPlan = new QLineEdit(this);
    EditPlan->setObjectName("EditPlan");
    EditPlan->setPlaceholderText("CSV: node,x,y,z,direction[,label]; or a universal file (+Z)");
    EditLines = new QLineEdit(this);
    EditLines->setObjectName("EditLines");
    EditLines->setPlaceholderText("optional: from,to per row");
    EditFolder = new QLineEdit(this);
    EditFolder->setObjectName("EditFolder");
    EditFolder->setPlaceholderText("a new or empty folder");
    ComboRoving = new QComboBox(this);
    ComboRoving->setObjectName("ComboRoving");
    ComboRoving->addItems({"Roving hammer (the accelerometer stays at the fixed point)",
                           "Roving response (the hammer strikes the fixed point)"});
    EditFixedNode = new QSpinBox(this);
    EditFixedNode->setObjectName("EditFixedNode");
    // The node's upper limit comes from TTestPlan, and the hits' limit below comes from
    // TTestSetup.
    EditFixedNode->setRange(1, TTestPlan::MaxNode);
    ComboFixedDirection = new QComboBox(this);
    ComboFixedDirection->setObjectName("ComboFixedDirection");
    ComboFixedDirection->addItems({"+X", "-X", "+Y", "-Y", "+Z", "-Z"});
    EditHits = new QSpinBox(this);
    EditHits->setObjectName("EditHits");
    EditHits->setRange(1, TTestSetup::MaxHitsPerPoint);

    auto* fixed = new QWidget(this);
    auto* fh = new QHBoxLayout(fixed);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->addWidget(new QLabel("node", fixed));
    fh->addWidget(EditFixedNode);
    fh->addWidget(new QLabel("direction", fixed));
    fh->addWidget(ComboFixedDirection);
    fh->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow("Points:", PathRow(this, EditPlan, [this] {
                     // The file dialog starts from whatever path the field already holds.
                     return QFileDialog::getOpenFileName(
                         this, "Points of the test", EditPlan->text(),
                         "Plans (*.csv *.uff *.unv);;All files (*)");
                 }));
    form->addRow("Lines:", PathRow(this, EditLines, [this] {
                     return QFileDialog::getOpenFileName(this, "Lines between the points",
                                                         EditLines->text(),
                                                         "CSV files (*.csv);;All files (*)");
                 }));
    form->addRow("Roving:", ComboRoving);
    form->addRow("Fixed point:", fixed);
    form->addRow("Hits per point:", EditHits);
    form->addRow("Test folder:", PathRow(this, EditFolder, [this] {
                     return QFileDialog::getExistingDirectory(this, "Folder of the test",
                                                              EditFolder->text());
                 }));
    auto* axisLabel = new QLabel(axis, this);
    axisLabel->setObjectName("LabelAxis");
    axisLabel->setWordWrap(true);
    LabelProblem = new QLabel(this);
    LabelProblem->setObjectName("LabelProblem");
    LabelProblem->setStyleSheet("color: #b00000");
    LabelProblem->setWordWrap(true);
    LabelProblem->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonOk = buttons->button(QDialogButtonBox::Ok);
    // accepted is routed to TryAccept instead of accept so that the checks and OnMake run first.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // In the order the rows read: reparented into their rows, the fields
    // would otherwise come after the buttons and the spin boxes be skipped.
    QWidget* order[] = {EditPlan,
                        findChild<QPushButton*>("EditPlanBrowse"),
                        EditLines,
                        findChild<QPushButton*>("EditLinesBrowse"),
                        ComboRoving,
                        EditFixedNode,
                        ComboFixedDirection,
                        EditHits,
                        EditFolder,
                        findChild<QPushButton*>("EditFolderBrowse"),
                        ButtonOk,
                        buttons->button(QDialogButtonBox::Cancel)};
    // Each pass links one widget to the next. For example, i = 1 makes the Tab key go from
    // EditPlan to its Browse button.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(axisLabel);
    v->addWidget(LabelProblem);
    v->addWidget(buttons);
    // Starts from a default request, so a dialog that is never filled still shows valid values.
    SetRequest({});
}

void TFrmNewTest::SetRequest(const TNewTestRequest& r) {
    EditPlan->setText(r.Plan);
    EditLines->setText(r.Lines);
    EditFolder->setText(r.Folder);
    // Any kind other than rkResponse shows as a roving hammer.
    ComboRoving->setCurrentIndex(r.Roving == rkResponse ? 1 : 0);
    EditFixedNode->setValue(r.FixedNode);
    ComboFixedDirection->setCurrentIndex(DirectionIndex(r.FixedDirection));
    EditHits->setValue(r.HitsPerPoint);
}

TNewTestRequest TFrmNewTest::Request() const {
    TNewTestRequest r;
    // Trimming makes a path of spaces alone count as empty in TryAccept.
    r.Plan = EditPlan->text().trimmed();
    r.Lines = EditLines->text().trimmed();
    r.Folder = EditFolder->text().trimmed();
    r.Roving = ComboRoving->currentIndex() == 1 ? rkResponse : rkHammer;
    r.FixedNode = EditFixedNode->value();
    r.FixedDirection = Directions[ComboFixedDirection->currentIndex()];
    r.HitsPerPoint = EditHits->value();
    return r;
}

void TFrmNewTest::TryAccept() {
    const TNewTestRequest r = Request();
    // The plan is checked before the folder. With both empty, only the points message is shown.
    const QString problem = r.Plan.isEmpty()     ? "Choose the file of the test's points."
                            : r.Folder.isEmpty() ? "Choose a folder for the test."
                                                 : QString();
    // When nothing is wrong, the earlier problem text is cleared and the label is hidden.
    LabelProblem->setText(problem);
    LabelProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) return;
    try {
        // With no OnMake the dialog simply accepts. A false result keeps the dialog open and shows
        // no message.
        if (!OnMake || OnMake(r)) accept();
    } catch (const std::exception& e) {
        // The exception's message replaces any earlier text, and the dialog stays open.
        LabelProblem->setText(QString::fromStdString(e.what()));
        LabelProblem->show();
    }
}

bool ShowNewTestDialog(QWidget* parent, const QString& axis, TNewTestRequest& r,
                       std::function<bool(const TNewTestRequest&)> make) {
    TFrmNewTest d(axis, parent);
    d.SetRequest(r);
    d.OnMake = std::move(make);
    // On Cancel, r keeps the request it came in with.
    if (d.exec() != QDialog::Accepted) return false;
    r = d.Request();
    return true;
}
