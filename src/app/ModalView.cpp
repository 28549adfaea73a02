/*
 * Builds the modal-fitting view: a row of fit settings, the stabilisation diagram, and below it
 * the mode table with its MAC chart, the synthesis chart and the animated shape view. A change the
 * user makes reaches the session through a setter that runs the session call inside Attempt; when
 * that succeeds, ShowFit, or a narrower Show method, reads everything back from the session and
 * redraws every part. FShowing is raised while widgets are set from code, so their change signals
 * do not feed the same values back into the session. Pictures and mode exports are written to disk
 * through the atomic writers.
 */
#include "app/ModalView.h"

#include "app/FlowLayout.h"
#include "app/ModesExport.h"
#include "charts/MacChart.h"
#include "charts/ModalPictures.h"
#include "charts/ShapeView.h"
#include "charts/StabilisationChart.h"
#include "charts/SynthesisChart.h"
#include "files/AtomicWrite.h"
#include "files/UffFields.h"
#include "measure/TestFitInput.h"
#include "modal/ModalFiles.h"
#include "modal/ModeIndicators.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The mode table's columns before the references' participations.
constexpr int ModeColumns = 5;

// Creates a push button parented to the given widget, with an optional tooltip.
QPushButton* Button(const QString& text, QWidget* parent, const QString& tip = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    return b;
}

// Keyboard tracking is off, so valueChanged fires only once typing is finished rather than on
// every keystroke, and each firing starts a new fit.
QDoubleSpinBox* PercentBox(double lo, double hi, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(lo, hi);
    box->setDecimals(1);
    box->setSuffix(" %");
    box->setValue(value);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

TModalView::TModalView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    FSource = new QLabel(this);
    FSource->setObjectName("ModalViewSource");
    FSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = FSource->font();
    bold.setBold(true);
    FSource->setFont(bold);
    layout->addWidget(FSource);
    // Must come after the vertical layout is set on this widget: BuildSettingsRow adds its row to
    // layout() by casting it to QVBoxLayout.
    BuildSettingsRow(this);

    auto* rows = new QSplitter(Qt::Vertical, this);
    rows->setObjectName("ModalViewRows");
    FStability = new TStabilisationChart(rows);
    FStability->setObjectName("StabilityChart");
    FStability->setMinimumHeight(220);
    // The legend three to a row: in one row its six entries would make the
    // diagram, and the window, wider than a small screen.
    FStability->legend->setWrap(3);
    FStability->legend->setFillOrder(QCPLegend::foColumnsFirst, true);
    // A click on the diagram gives its frequency and model order; ClickDiagram turns them into a
    // pick in the session.
    FStability->OnClick = [this](double f, double order) { ClickDiagram(f, order); };
    FStability->OnBandDragged = [this](double lo, double hi) { SetBand(lo, hi); };
    // Errors raised while the chart draws are shown in the message line in red instead of
    // escaping.
    FStability->OnError = [this](TChart*, const std::exception& e) { SetMessage(e.what(), true); };
    auto* columns = new QSplitter(Qt::Horizontal, rows);
    columns->addWidget(BuildModesPanel());
    columns->addWidget(BuildSynthesisPanel());
    columns->addWidget(BuildShapePanel());
    columns->setStretchFactor(0, 2);
    columns->setStretchFactor(1, 3);
    columns->setStretchFactor(2, 3);
    // Initial widths in pixels; the stretch factors above decide how later resizing is shared.
    columns->setSizes({440, 580, 580});
    rows->addWidget(FStability);
    rows->addWidget(columns);
    rows->setStretchFactor(0, 4);
    rows->setStretchFactor(1, 5);
    layout->addWidget(rows, 1);

    FMessage = new QLabel(this);
    FMessage->setObjectName("ModalViewMessage");
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FMessage);
    SetMessage("Open FRFs to fit their modes", false);
    // With no FRFs loaded there is no fit, so ShowFit leaves the opening message in place and
    // shows every part empty.
    ShowFit();
}

TModalView::~TModalView() = default;

void TModalView::SetSource(const QString& text) {
    FSource->setText(text);
}

QString TModalView::Source() const {
    return FSource->text();
}

void TModalView::BuildSettingsRow(QWidget* parent) {
    // The settings wrap onto a second row rather than widen the window past
    // the screen; each label stays with its field.
    auto* settings = new QWidget(parent);
    settings->setObjectName("ModalSettings");
    auto* row = new TFlowLayout(settings, 10, 3);
    // Puts each label and its field in one widget, so the flow layout wraps them together; an
    // empty text adds no label and a null field adds nothing.
    auto group = [&](std::initializer_list<std::pair<QString, QWidget*>> parts) {
        auto* g = new QWidget(settings);
        auto* h = new QHBoxLayout(g);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        for (const auto& [text, field] : parts) {
            if (!text.isEmpty()) h->addWidget(new QLabel(text, g));
            if (field) {
                // The fields are created with the view as their parent and moved here into their
                // group.
                field->setParent(g);
                h->addWidget(field);
            }
        }
        row->addWidget(g);
    };
    FMaxOrder = new QSpinBox(parent);
    FMaxOrder->setObjectName("MaxOrder");
    // Steps of 2 from 2 keep the arrows on even orders.
    FMaxOrder->setRange(2, 200);
    FMaxOrder->setSingleStep(2);
    FMaxOrder->setKeyboardTracking(false);
    FMaxOrder->setToolTip("The highest model order of the diagram (even)");
    group({{"Highest order", FMaxOrder}});
    // The tolerance boxes start from the default criteria, shown as percentages: a fraction of
    // 0.01 shows as 1.0 %.
    const TStabilityCriteria d;
    FFrequencyTolerance = PercentBox(0.01, 100, 100 * d.Frequency, parent);
    FDampingTolerance = PercentBox(0.1, 100, 100 * d.Damping, parent);
    FMacTolerance = PercentBox(1, 100, 100 * d.Mac, parent);
    group({{"Stable within: frequency", FFrequencyTolerance},
           {"damping", FDampingTolerance},
           {"MAC at least", FMacTolerance}});
    FIndicatorBox = new QComboBox(parent);
    FIndicatorBox->setObjectName("Indicator");
    FIndicatorBox->addItems({"Sum of |H|", "CMIF"});
    group({{"Under the poles", FIndicatorBox}});
    FBandLabel = new QLabel(parent);
    FBandLabel->setObjectName("BandLabel");
    FBandLabel->setToolTip("Drag across the diagram to fit another band");
    group({{QString(), FBandLabel}});
    auto* all = Button("Every line", parent, "Show every line (a double click does it too)");
    auto* autoPick = Button("Auto", parent, "Pick the poles the diagram shows stable");
    autoPick->setObjectName("AutoButton");
    auto* save = Button("Save picture...", parent, "Save the diagram as a PNG picture");
    group({{QString(), all}, {QString(), autoPick}, {QString(), save}});
    // Depends on the constructor having set a QVBoxLayout on this widget before calling here.
    static_cast<QVBoxLayout*>(layout())->addWidget(settings);

    connect(FMaxOrder, &QSpinBox::valueChanged, this, [this](int v) {
        if (!FShowing) SetMaxOrder(v);
    });
    // Starts from the session's current criteria, so any field these boxes do not cover keeps its
    // value; the boxes' percentages are divided back into fractions.
    auto criteria = [this] {
        if (FShowing) return;
        TStabilityCriteria c = FSession.Settings().Criteria;
        c.Frequency = FFrequencyTolerance->value() / 100;
        c.Damping = FDampingTolerance->value() / 100;
        c.Mac = FMacTolerance->value() / 100;
        SetCriteria(c);
    };
    for (QDoubleSpinBox* box : {FFrequencyTolerance, FDampingTolerance, FMacTolerance})
        connect(box, &QDoubleSpinBox::valueChanged, this, criteria);
    connect(FIndicatorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 1 is "CMIF", following the order of addItems above.
        if (!FShowing) SetIndicator(i == 1 ? miCmif : miSumOfMagnitudes);
    });
    connect(all, &QPushButton::clicked, this, [this] {
        FStability->ShowAllLines();
        FStability->Repaint();
    });
    connect(autoPick, &QPushButton::clicked, this, &TModalView::AutoPick);
    connect(save, &QPushButton::clicked, this, [this] { AskPicture(mpStability); });
}

QWidget* TModalView::BuildModesPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts with no rows and the fixed columns only; ShowTable adds one column per reference.
    FTable = new QTableWidget(0, ModeColumns, panel);
    FTable->setObjectName("ModeTable");
    // Short headings, so every column shows in a narrow panel.
    FTable->setHorizontalHeaderLabels({"Mode", "f (Hz)", "ζ (%)", "MPC", "Fit"});
    // Header indices 2, 3 and 4 are the damping, MPC and fit-quality columns.
    FTable->horizontalHeaderItem(2)->setToolTip("Damping ratio, percent of critical");
    FTable->horizontalHeaderItem(4)->setToolTip(
        "Fit quality: how closely the synthesis follows the measured FRFs (1 = exactly)");
    FTable->horizontalHeaderItem(3)->setToolTip("Modal phase collinearity (1 = a real mode)");
    FTable->verticalHeader()->setVisible(false);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setStretchLastSection(true);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, [this] {
        if (FShowing) return;
        const auto rows = FTable->selectionModel()->selectedRows();
        // Single selection, so only the first selected row counts.
        if (!rows.isEmpty()) SelectMode(rows.front().row());
    });
    layout->addWidget(FTable, 2);
    FMac = new TMacChart(panel);
    FMac->setObjectName("MacChart");
    FMac->setMinimumHeight(140);
    layout->addWidget(FMac, 3);
    auto* buttons = new TFlowLayout;
    auto* exportModes = Button("Export modes...", panel,
                               "Write the modes as a universal file and the shapes as CSV");
    auto* save = Button("Save MAC picture...", panel);
    buttons->addWidget(exportModes);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    exportModes->setObjectName("ExportModesButton");
    connect(exportModes, &QPushButton::clicked, this,
            [this] { OnExport ? OnExport() : AskExport(); });
    connect(save, &QPushButton::clicked, this, [this] { AskPicture(mpMac); });
    return panel;
}

QWidget* TModalView::BuildSynthesisPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; addLayout below takes it over.
    auto* row = new TFlowLayout(nullptr, 6, 3);
    auto* choose = new QWidget(panel);
    auto* chooseRow = new QHBoxLayout(choose);
    chooseRow->setContentsMargins(0, 0, 0, 0);
    chooseRow->addWidget(new QLabel("FRF", choose));
    FFrfBox = new QComboBox(choose);
    FFrfBox->setObjectName("SynthesisFrf");
    // The FRF's long name must not widen the panel: the list shows it whole.
    FFrfBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FFrfBox->setMinimumContentsLength(8);
    chooseRow->addWidget(FFrfBox);
    row->addWidget(choose);
    auto* save = Button("Save picture...", panel);
    row->addWidget(save);
    layout->addLayout(row);
    FSynthesis = new TSynthesisChart(panel);
    FSynthesis->setObjectName("SynthesisChart");
    layout->addWidget(FSynthesis, 1);
    connect(FFrfBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Skips index -1, which an empty box reports.
        if (!FShowing && i >= 0) SetSynthesisFrf(i);
    });
    connect(save, &QPushButton::clicked, this, [this] { AskPicture(mpSynthesis); });
    return panel;
}

QWidget* TModalView::BuildShapePanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    FShape = new TShapeView(panel);
    FShape->setObjectName("ShapeView");
    FShape->setMinimumSize(160, 160);
    layout->addWidget(FShape, 1);
    auto* views = new TFlowLayout(nullptr, 4, 3);
    const std::pair<const char*, TViewPreset> presets[] = {
        {"X", vpX}, {"Y", vpY}, {"Z", vpZ}, {"Iso", vpIsometric}};
    for (const auto& [name, preset] : presets) {
        auto* b = Button(name, panel, QString("Look along %1").arg(name));
        b->setMaximumWidth(44);
        // The preset is captured by value, so each button keeps its own.
        connect(b, &QPushButton::clicked, this, [this, p = preset] { FShape->SetPreset(p); });
        views->addWidget(b);
    }
    FPlay = Button("Play", panel, "Animate the shape");
    FPlay->setObjectName("PlayButton");
    FPlay->setCheckable(true);
    views->addWidget(FPlay);
    auto* speed = new QWidget(panel);
    auto* speedRow = new QHBoxLayout(speed);
    speedRow->setContentsMargins(0, 0, 0, 0);
    speedRow->addWidget(new QLabel("Speed", speed));
    FSpeed = new QDoubleSpinBox(speed);
    FSpeed->setRange(0.1, 5);
    FSpeed->setSingleStep(0.1);
    FSpeed->setSuffix(" Hz");
    // The box starts from the shape view's speed so the two agree.
    FSpeed->setValue(FShape->Speed());
    FSpeed->setToolTip("Cycles of the animation a second");
    speedRow->addWidget(FSpeed);
    views->addWidget(speed);
    layout->addLayout(views);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel("Deflection", panel));
    FScale = new QSlider(Qt::Horizontal, panel);
    FScale->setObjectName("ScaleSlider");
    FScale->setRange(0, 50);
    // The shape's scale is a fraction shown in percent: 0.1 sets the slider to 10; the range caps
    // it at 50.
    FScale->setValue(int(std::lround(FShape->Scale() * 100)));
    FScale->setToolTip("The largest deflection drawn, in percent of the structure's size");
    scaleRow->addWidget(FScale, 1);
    auto* save = Button("Save picture...", panel);
    scaleRow->addWidget(save);
    layout->addLayout(scaleRow);
    connect(FPlay, &QPushButton::toggled, this, [this](bool on) {
        FShape->SetPlaying(on);
        // The checkable button doubles as Play and Pause, and its text shows what the next press
        // does.
        FPlay->setText(on ? "Pause" : "Play");
    });
    connect(FSpeed, &QDoubleSpinBox::valueChanged, this, [this](double v) { FShape->SetSpeed(v); });
    connect(FScale, &QSlider::valueChanged, this, [this](int v) { FShape->SetScale(v / 100.0); });
    connect(save, &QPushButton::clicked, this, [this] { AskPicture(mpShape); });
    return panel;
}

// Runs a session call; an exception ends up as a red message instead of propagating, and the
// settings widgets are set back from the session, since the widget that triggered the call may
// still show the rejected value.
template <class F> bool TModalView::Attempt(F&& operation) {
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        SetMessage(e.what(), true);
        ShowSettings(); // back to what the session holds
        return false;
    }
}

// When the session rejects the set, the view is left as it was and false is returned; otherwise
// the mode selection resets and every part is rebuilt for the new FRFs.
bool TModalView::SetFrfSet(TFrfSet set) {
    const bool done = Attempt([&] { FSession.SetFrfSet(std::move(set)); });
    if (!done) return false;
    FSelectedMode = -1;
    FSynthesisFrf = TModalPictures::SynthesisFrf(FSession.FrfSet());
    // FShowing keeps clear() and the refilling from calling SetSynthesisFrf for every index they
    // pass through.
    FShowing = true;
    FFrfBox->clear();
    for (const TFrf& f : FSession.FrfSet().Frfs())
        FFrfBox->addItem(TModalPictures::FrfName(f));
    FFrfBox->setCurrentIndex(FSynthesisFrf);
    FShowing = false;
    ShowIndicator();
    FShape->SetGeometry(Geometry(), vpIsometric);
    ShowFit();
    FStability->ShowBand();
    // The view preset is chosen from the measured points' directions.
    FShape->SetPreset(SuitedPreset(FShape->Painter().Geometry(), [&] {
        std::vector<int> d;
        for (const TShapePoint& p : FSession.Fit()->Points())
            d.push_back(p.Direction);
        return d;
    }()));
    return true;
}

void TModalView::SetGeometry(const TTestPlan& plan, const std::vector<int>& measuredNodes) {
    // When building the geometry throws, FGeometry keeps its previous value and that is what gets
    // shown.
    Attempt([&] { FGeometry = GeometryOfPlan(plan, measuredNodes); });
    ShowGeometry(plan);
}

void TModalView::SetGeometry(const TTestPlan& plan, const TShapeGeometry& geometry) {
    FGeometry = geometry;
    ShowGeometry(plan);
}

// The preset is chosen from the directions of the plan's points.
void TModalView::ShowGeometry(const TTestPlan& plan) {
    std::vector<int> directions;
    for (const TTestPoint& p : plan.Points())
        directions.push_back(p.Direction);
    FShape->SetGeometry(Geometry(), SuitedPreset(Geometry(), directions));
    ShowShape();
}

void TModalView::ClearGeometry() {
    // With no geometry kept, Geometry() falls back to the fit's points along a line.
    FGeometry.reset();
    FShape->SetGeometry(Geometry());
    ShowShape();
}

// Without a kept geometry it returns the fit's points along a line, or an empty geometry when
// there is no fit.
TShapeGeometry TModalView::Geometry() const {
    const TModalFit* fit = FSession.Fit();
    if (!FGeometry) return fit ? TShapeGeometry::AlongLine(fit->Points()) : TShapeGeometry();
    // A point with an FRF moves with the shape: it is drawn as measured.
    TShapeGeometry g = *FGeometry;
    if (fit) g.MarkMeasured(fit->Points());
    return g;
}

// Called by the band dragged on the diagram.
bool TModalView::SetBand(double lo, double hi) {
    if (!Attempt([&] { FSession.SetBand(lo, hi); })) return false;
    ShowFit();
    // The diagram follows the band chosen, as it shows a new fit's.
    FStability->ShowBand();
    FStability->Repaint();
    return true;
}

bool TModalView::RestoreFit(const TFitSettings& settings) {
    if (!Attempt([&] { FSession.Restore(settings); })) return false;
    ShowFit();
    FStability->ShowBand();
    return true;
}

// The order and criteria setters refit through the session and then redraw everything from the new
// fit.
bool TModalView::SetMaxOrder(int order) {
    if (!Attempt([&] { FSession.SetMaxOrder(order); })) return false;
    ShowFit();
    return true;
}

bool TModalView::SetCriteria(const TStabilityCriteria& criteria) {
    if (!Attempt([&] { FSession.SetCriteria(criteria); })) return false;
    ShowFit();
    return true;
}

// The indicator is a view-only choice: the session is not asked, and only the combo box and the
// curve under the poles are refreshed.
void TModalView::SetIndicator(TIndicator indicator) {
    FIndicator = indicator;
    ShowSettings();
    ShowIndicator();
}

void TModalView::AutoPick() {
    if (Attempt([&] { FSession.AutoPick(); })) ShowFit();
}

// The chart's pixel scales let the session measure the click's reach in pixels on both axes.
void TModalView::ClickDiagram(double frequency, double order) {
    TPolePicker::TClick click = TPolePicker::pcNothing;
    if (!Attempt([&] {
            click = FSession.Click(frequency, order, FStability->PixelsPerHz(),
                                   FStability->PixelsPerOrder(), TStabilisationChart::ClickReach);
        }))
        return;
    // A miss leaves the fit as it was; it is explained only when there are FRFs to pick from.
    if (click == TPolePicker::pcNothing) {
        if (FSession.HasFrfs())
            SetMessage("No pole stable in frequency there: click on a marker to pick its pole",
                       false);
        return;
    }
    ShowFit();
}

// Keeps the selection inside the modes: with 3 modes, 5 becomes 2 and -1 becomes 0; with none it
// is -1.
void TModalView::SelectMode(int mode) {
    const TModalFit* fit = FSession.Fit();
    const int count = fit ? int(fit->Modes().size()) : 0;
    FSelectedMode = count == 0 ? -1 : std::clamp(mode, 0, count - 1);
    FShowing = true;
    // Selecting the row under FShowing keeps itemSelectionChanged from calling back into this
    // method.
    if (FSelectedMode >= 0 && FTable->currentRow() != FSelectedMode)
        FTable->selectRow(FSelectedMode);
    FShowing = false;
    ShowShape();
}

void TModalView::SetSynthesisFrf(int frf) {
    const int count = int(FSession.FrfSet().Frfs().size());
    // With no FRFs the previous index is kept.
    if (count == 0) return;
    FSynthesisFrf = std::clamp(frf, 0, count - 1);
    FShowing = true;
    FFrfBox->setCurrentIndex(FSynthesisFrf);
    FShowing = false;
    ShowSynthesis();
}

QString TModalView::Message() const {
    return FMessage->text();
}

void TModalView::SetMessage(const QString& text, bool error) {
    FMessage->setText(text);
    // Errors show in red, other messages in grey.
    FMessage->setStyleSheet(error ? "color: rgb(190, 0, 0);" : "color: rgb(90, 90, 90);");
}

// Sets every settings widget from the session under FShowing, so none of them starts a new fit.
void TModalView::ShowSettings() {
    FShowing = true;
    const TFitSettings& s = FSession.Settings();
    const auto& diagram = FSession.Diagram();
    // An order the fit chose shows as the one it chose.
    FMaxOrder->setValue(s.MaxOrder > 0 || !diagram ? s.MaxOrder : diagram->MaxOrder());
    FFrequencyTolerance->setValue(100 * s.Criteria.Frequency);
    FDampingTolerance->setValue(100 * s.Criteria.Damping);
    FMacTolerance->setValue(100 * s.Criteria.Mac);
    FIndicatorBox->setCurrentIndex(FIndicator == miCmif ? 1 : 0);
    FBandLabel->setText(diagram ? QString("  Band %1 to %2 Hz")
                                      .arg(diagram->BandLow(), 0, 'f', 1)
                                      .arg(diagram->BandHigh(), 0, 'f', 1)
                                : QString());
    FShowing = false;
}

void TModalView::ShowIndicator() {
    const TFrfSet& set = FSession.FrfSet();
    const TModalFit* fit = FSession.Fit();
    const QString type = fit ? QString(" (%1)").arg(FrfTypeName(fit->Type())) : QString();
    // The CMIF passes a list of curves, the sum of magnitudes a single curve in braces.
    if (FIndicator == miCmif)
        FStability->SetIndicator(set.Frequency(), Cmif(set), "CMIF" + type);
    else
        FStability->SetIndicator(set.Frequency(), {SumOfMagnitudes(set)}, "Sum of |H|" + type);
}

void TModalView::ShowDiagram() {
    const auto& diagram = FSession.Diagram();
    // The diagram and its band are reset only when the session holds a different diagram, so a
    // change of picks alone keeps the band shown.
    if (FStability->Diagram() != diagram) {
        FStability->SetDiagram(diagram);
        if (diagram) FStability->SetBand(diagram->BandLow(), diagram->BandHigh());
    }
    FStability->SetSelected(FSession.Picks());
    FStability->SetNote(!diagram                   ? QString("No FRFs")
                        : diagram->Poles().empty() ? QString("The fit found no poles in the band")
                                                   : QString());
}

// Order: settings, diagram, table, MAC, synthesis, then SelectMode, which also redraws the shape;
// the summary message follows and ModesChanged is emitted last.
void TModalView::ShowFit() {
    ShowSettings();
    ShowDiagram();
    ShowTable();
    const TModalFit* fit = FSession.Fit();
    FMac->SetMac(fit ? TModalPictures::MacShown(*fit) : std::vector<std::vector<double>>{},
                 fit ? TModalPictures::MacLabels(*fit) : QStringList());
    FMac->SetNote(fit ? TModalPictures::MacNote(*fit) : QString());
    FMac->SetTitle("MAC of the mode shapes");
    ShowSynthesis();
    const int count = fit ? int(fit->Modes().size()) : 0;
    // A fresh selection starts at the first mode and an old one is pulled back into range: with 2
    // modes left, mode 4 becomes 1; with none, -1 is passed and kept.
    SelectMode(FSelectedMode < 0 ? 0 : std::min(FSelectedMode, count - 1));
    if (fit) {
        QString text = QString("%1 modes picked%2 from %3 poles of orders 2 to %4")
                           .arg(count)
                           .arg(FSession.PickedByHand() ? " by hand" : "")
                           .arg(fit->Stability().Poles().size())
                           .arg(fit->Stability().MaxOrder());
        if (const int lost = FSession.LostPicks())
            text += QString("; %1 picked by hand had no pole within the frequency tolerance in "
                            "the new diagram and %2 dropped")
                        .arg(lost)
                        .arg(lost == 1 ? "was" : "were");
        // Which fit made the modes, when it was not the one-reference fit.
        const QString kind = QString::fromStdString(FitKindLine(*fit));
        // The kind line gets a capital first letter and leads the message: "abc" becomes "Abc. "
        // before the rest.
        if (!kind.isEmpty()) text = kind.left(1).toUpper() + kind.mid(1) + ". " + text;
        // The advice depends on whether the fit could go to a higher order.
        if (fit->TopOrdersAddModes())
            text += fit->HigherOrderPossible()
                        ? "; the highest orders still add stable poles: raise the highest order"
                        : "; the highest orders still add stable poles: fit a narrower band";
        SetMessage(text, false);
    }
    emit ModesChanged();
}

// Rebuilds the mode table from the fit under FShowing, so the rewrite does not change the selected
// mode.
void TModalView::ShowTable() {
    const TModalFit* fit = FSession.Fit();
    FShowing = true;
    const int count = fit ? int(fit->Modes().size()) : 0;
    // A poly-reference fit adds a column per reference: how strongly each
    // sees the mode (the participation vector, unit length), which tells the
    // members of a repeated pair apart.
    const std::vector<TShapePoint> none;
    const std::vector<TShapePoint>& refs = fit ? fit->References() : none;
    // Two references, for example, give 5 + 2 = 7 columns.
    const int columns = ModeColumns + int(refs.size());
    FTable->setColumnCount(columns);
    for (int a = 0; a < int(refs.size()); ++a) {
        auto* head = new QTableWidgetItem(QString::fromStdString("L " + ReferenceText(refs[a])));
        head->setToolTip(QString::fromStdString(
            "Participation of the reference at node " + std::to_string(refs[a].Node) + " " +
            DirectionText(refs[a].Direction) +
            ": how strongly it sees the mode (the modes' vectors have unit length)"));
        FTable->setHorizontalHeaderItem(ModeColumns + a, head);
    }
    FTable->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const TFittedMode& m = fit->Modes()[r];
        QStringList cells = {QString::number(r + 1), QString::number(m.Frequency, 'f', 2),
                             QString::number(100 * m.DampingRatio, 'f', 3),
                             QString::number(*m.Mpc, 'f', 3), QString::number(m.Quality, 'f', 3)};
        for (const auto& l : m.Participation)
            cells << QString::number(std::abs(l), 'f', 2);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FTable->setItem(r, c, item);
        }
    }
    // Every column in view: the panel is never narrower than the table.
    QHeaderView* header = FTable->horizontalHeader();
    // Stretching is turned off while the columns are sized, so the last column counts at its own
    // width, then turned back on to fill the panel.
    header->setStretchLastSection(false);
    FTable->resizeColumnsToContents();
    FTable->setMinimumWidth(header->length() + 2 * FTable->frameWidth() +
                            FTable->verticalScrollBar()->sizeHint().width());
    header->setStretchLastSection(true);
    FShowing = false;
}

void TModalView::ShowSynthesis() {
    const TModalFit* fit = FSession.Fit();
    const TFrfSet& set = FSession.FrfSet();
    // Nothing is drawn without a fit, or when the chosen FRF index is past the end of the set.
    if (!fit || FSynthesisFrf >= int(set.Frfs().size())) {
        FSynthesis->Clear();
        return;
    }
    std::vector<double> f;
    std::vector<std::complex<double>> measured, synthesized;
    // Only the fitted band is drawn: Lines() spectral lines from FirstLine(), each with its
    // measurement and the fit's synthesis at that frequency.
    for (int k = fit->FirstLine(); k < fit->FirstLine() + fit->Lines(); ++k) {
        f.push_back(set.Frequency()[k]);
        measured.push_back(set.Frfs()[FSynthesisFrf].H[k]);
        synthesized.push_back(fit->Synthesis(FSynthesisFrf, f.back()));
    }
    FSynthesis->SetFrf(f, measured, synthesized, FrfTypeName(fit->Type()),
                       QString("FRF %1   fit quality %2")
                           .arg(TModalPictures::FrfName(set.Frfs()[FSynthesisFrf]))
                           .arg(fit->FitQuality()[FSynthesisFrf], 0, 'f', 3));
}

void TModalView::ShowShape() {
    const TModalFit* fit = FSession.Fit();
    // The view's angles and zoom stay; the points and their flags follow the fit.
    TShapePainter& painter = FShape->Painter();
    // The geometry is rebuilt from Geometry() on every call, so the measured flags follow the
    // current fit.
    painter.SetGeometry(Geometry());
    // (One point says why it has no shape instead.)
    painter.SetNote(painter.Geometry().Placed() || painter.Geometry().Points().size() < 2
                        ? QString()
                        : QString("No geometry: the points in node order along a line"));
    if (!fit || FSelectedMode < 0 || FSelectedMode >= int(fit->Modes().size())) {
        // With a fit but no selected mode the view says so; without a fit it stays blank.
        FShape->ClearShape(fit ? "No mode picked" : QString());
        return;
    }
    const TFittedMode& m = fit->Modes()[FSelectedMode];
    FShape->SetShape(FShape->Painter().Geometry().Deflections(fit->Points(), m.Shape),
                     TModalPictures::ModeTitle(FSelectedMode + 1, m));
}

// The diagram and synthesis are drawn and then grabbed from the screen; the MAC and the shape are
// painted again into an image at least 320 by 240, so a 200 by 300 widget gives 320 by 300.
QImage TModalView::Picture(TPart part) {
    switch (part) {
    case mpStability:
        FStability->Draw();
        return FStability->grab().toImage();
    case mpSynthesis:
        FSynthesis->Draw();
        return FSynthesis->grab().toImage();
    case mpMac:
    case mpShape: {
        const QWidget* w = part == mpMac ? static_cast<QWidget*>(FMac) : FShape;
        const QSize size = w->size().expandedTo(QSize(320, 240));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        if (part == mpMac) {
            TMacChart::Paint(p, QRectF(QPointF(0, 0), size), FMac->Mac(), FMac->Labels(),
                             "MAC of the mode shapes", FMac->Note());
        } else {
            FShape->Painter().Paint(p, QRectF(QPointF(0, 0), size));
        }
        return image;
    }
    }
    return {};
}

// The path is turned into the file system's encoding, and the PNG is written through the atomic
// writer.
void TModalView::SavePicture(TPart part, const QString& path) {
    WriteFileAtomically(QFile::encodeName(path).toStdString(), TModalPictures::Png(Picture(part)),
                        "picture");
}

// Throws when there is nothing to export; otherwise the universal file and the shapes CSV are
// written in one call to the atomic writer.
void TModalView::ExportModes(const QString& uffPath, const QString& shapesCsvPath) const {
    const TModalFit* fit = FSession.Fit();
    if (!fit || fit->Modes().empty())
        throw std::runtime_error("There are no modes to export: pick poles on the diagram");
    const TModesExport text = ModesExportText(*fit, Geometry(), FFrfUnit.toStdString(),
                                              Source().section(" · ", 0, 0).toStdString());
    WriteFilesAtomically(
        {{QFile::encodeName(uffPath).toStdString(), text.Uff, "modes file"},
         {QFile::encodeName(shapesCsvPath).toStdString(), text.ShapesCsv, "modes file"}});
}

void TModalView::AskPicture(TPart part) {
    // Indexed by part, so the order of these names must follow the values of TPart.
    static const char* names[] = {"stability.png", "mac.png", "synthesis.png", "shape.png"};
    const QString path =
        QFileDialog::getSaveFileName(this, "Save picture", names[part], "PNG pictures (*.png)");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (Attempt([&] { SavePicture(part, path); })) SetMessage("Saved " + path, false);
}

void TModalView::AskExport() {
    const QString uff = QFileDialog::getSaveFileName(this, "Export modes", "modes.uff",
                                                     "Universal files (*.uff *.unv)");
    if (uff.isEmpty()) return;
    const QFileInfo info(uff);
    // The CSV goes beside the universal file: "modes.uff" gives "modes-shapes.csv" in the same
    // folder.
    const QString csv = info.dir().filePath(info.completeBaseName() + "-shapes.csv");
    if (Attempt([&] { ExportModes(uff, csv); })) SetMessage("Wrote " + uff + " and " + csv, false);
}
