/*
 * Builds the spectrum analyser's main window and wires every control to the measurement session.
 * The constructor lays out the charts, tool bar, hit-list dock, menus and status bar, then
 * attaches the window as the session's observer and runs the start-up sequence. Nearly every
 * button, menu item and key goes through Guard, which turns an exception into an error box and
 * refreshes the controls from the session afterwards. An application-wide event filter catches
 * Space and F6 for the window and keeps the FRF view's share of the splitter. Closing asks about
 * unsaved work, drops any open test, shuts the session down once and stores the settings.
 */
#include "app/AudioFrm.h"

#include "app/AppPaths.h"
#include "app/AudioSettings.h"
#include "app/HitListModel.h"
#include "app/HitListPanel.h"
#include "app/MessageBox.h"
#include "app/PointsPanel.h"
#include "app/SettingsStore.h"
#include "app/ToolIcons.h"
#include "charts/AxisScaleTool.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/PointSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "measure/ModalTest.h"
#include "measure/TestAcquisition.h"
#include "modal/LiveFit.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Name of the dynamic property that holds a tool button's image index, so ButtonImage can read
// back what SetButtonImage set.
const char* ImageProperty = "hkImageIndex";
} // namespace

// Session and AlertPlayer read the parameter, not FServices: FServices is declared later and so is
// initialized after them. The four references bind to members of Session, which is initialized
// first.
TAudioFrm::TAudioFrm(const TAudioFrmServices& services, QWidget* parent)
    : QMainWindow(parent), Session(services.WaveIn, services.Timers, services.Poster),
      SignalForce(Session.SignalForce), SignalIn(Session.SignalIn),
      SpectrumAnalyzerForce(Session.SpectrumAnalyzerForce), SignalTimer(Session.SignalTimer),
      AlertPlayer(services.AudioPath.isEmpty() ? TAppPaths::AudioPath() : services.AudioPath),
      FServices(services) {
    setObjectName("AudioFrm");
    setWindowTitle("Spectrum analyser");
    // A PlaySound service replaces the player's own way of playing alerts; without one the player
    // keeps its default.
    if (FServices.PlaySound) AlertPlayer.Play = FServices.PlaySound;

    BuildWindow();
    // The live fit exists only with a poster to queue its results on; its callback hands the modes
    // found to ShowFitModes.
    if (FServices.Poster)
        FLiveFit = std::make_unique<TLiveFit>(
            *FServices.Poster, [this](std::vector<TMode> modes) { ShowFitModes(std::move(modes)); },
            FServices.LiveFit);
    // The observer is set only after BuildWindow, so the session's reports reach a window whose
    // controls already exist.
    Session.SetObserver(this);
    // The filter is installed on the whole application, not on this window, so key presses sent to
    // any child widget and the splitter's resizes pass through eventFilter first.
    qApp->installEventFilter(this);
    // FormCreate runs the start-up sequence the header mentions, with every control already built.
    FormCreate();
}

TAudioFrm::~TAudioFrm() {
    // A fit still running is waited for; its result is dropped.
    FLiveFit.reset();
    // The filter is removed before the members go, so no event reaches a window that is being
    // destroyed.
    qApp->removeEventFilter(this);
    // ShutDown does nothing when closeEvent has already run it.
    ShutDown();
    // Cleared after ShutDown, so the session reports nothing more to this window.
    Session.SetObserver(nullptr);
    // The tools and series go before the charts that draw them.
    W.SeriesExpWindowUpper.reset();
    W.SeriesExpWindowLower.reset();
    W.SeriesResponse.reset();
    W.AveragedSpectrumMark.reset();
    W.ChartTool1.reset();
    W.ForceColourBand.reset();
    W.SignalMarkerForce.reset();
    W.AveragedPointSeries.reset();
    W.SeriesAverage.reset();
    W.SeriesForce.reset();
}

void TAudioFrm::ShutDown() {
    // FShutDown makes the session's shutdown run once, whichever of closeEvent or the destructor
    // reaches it first.
    if (FShutDown) return;
    FShutDown = true;
    Session.ShutDown();
}

void TAudioFrm::BuildWindow() {
    // Initial size only; showEvent and SizeHitList use the size the window really has once it is
    // shown.
    resize(955, 550);
    BuildCharts();
    BuildToolBar();
    W.HitList = new THitListPanel(Session, this);
    // A verdict from the hit list goes to the session through Guard, so a refused change shows an
    // error and the controls are refreshed either way.
    W.HitList->Model()->OnVerdict = [this](int capture, bool accepted) {
        Guard([&] { Session.SetHitAccepted(capture, accepted); });
    };
    // Below the charts by default: beside them it would take the width the
    // frequency axis needs.
    W.HitList->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea |
                               Qt::LeftDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, W.HitList);
    W.HitList->hide();
    connect(W.HitList, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The dock is sized each time it becomes visible, since SizeHitList does nothing while it
        // is hidden.
        if (visible) SizeHitList();
    });
    connect(W.HitList, &QDockWidget::dockLocationChanged, this, [this] {
        FHitListSize = 0; // a new place: its default size there
        SizeHitList();
    });
    // Menus come after the charts and the hit list: BuildMenus wires W.FrfCharts and takes the hit
    // list's toggle action.
    BuildMenus();

    // Status labels have fixed widths so changing texts do not shift the fields after them; the
    // input name is permanent, on the right.
    W.StatusPanel0 = new QLabel(this);
    W.StatusPanel0->setObjectName("StatusPanel0");
    W.StatusPanel0->setFixedWidth(100);
    W.StatusPanel1 = new QLabel("Freq range: 0 to 22050 Hz", this);
    W.StatusPanel1->setObjectName("StatusPanel1");
    W.StatusPanel1->setFixedWidth(300);
    statusBar()->setObjectName("StatusBar1");
    W.StatusInput = new QLabel(this);
    W.StatusInput->setObjectName("StatusInput");
    W.StatusInput->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(W.StatusPanel0);
    statusBar()->addWidget(W.StatusPanel1);
    statusBar()->addPermanentWidget(W.StatusInput);
    // Every control of the tool bar stays in view: the window is never
    // narrower than the bar needs.
    setMinimumWidth(W.ToolBarSettings->sizeHint().width() + 8);
}

void TAudioFrm::BuildCharts() {
    W.PanelMain = new QWidget(this);
    W.PanelMain->setObjectName("PanelMain");
    auto* layout = new QVBoxLayout(W.PanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    W.Splitter1 = new QSplitter(Qt::Vertical, W.PanelMain);
    W.Splitter1->setObjectName("Splitter1");
    // Neither pane can be dragged down to nothing.
    W.Splitter1->setChildrenCollapsible(false);
    layout->addWidget(W.Splitter1);
    setCentralWidget(W.PanelMain);

    // The upper area holds the spectrum chart or, in FRF mode, the FRF
    // charts with their modes table.
    W.PanelUpper = new QWidget(W.Splitter1);
    W.PanelUpper->setObjectName("PanelUpper");
    auto* upper = new QVBoxLayout(W.PanelUpper);
    upper->setContentsMargins(0, 0, 0, 0);
    W.SpectrumChartAve = new TSpectrumChart(W.PanelUpper);
    upper->addWidget(W.SpectrumChartAve);
    W.SpectrumChartAve->setObjectName("SpectrumChartAve");
    W.SpectrumChartAve->SetPixelDownSample(false);
    // The series and tools are owned by W through unique_ptr, not by Qt parents; the destructor
    // releases them before the charts go.
    W.SeriesAverage = std::make_unique<TFastLineSeries>(W.SpectrumChartAve);
    W.SeriesAverage->SetName("SeriesAverage");
    W.SeriesAverage->SetColor(QColor(0, 128, 128));
    W.AveragedPointSeries = std::make_unique<TPointSeries>(W.SpectrumChartAve);
    W.AveragedPointSeries->SetName("AveragedPointSeries");
    W.AveragedPointSeries->SetMarksVisible(true);
    W.AveragedPointSeries->SetMarksTransparent(true);
    W.AveragedPointSeries->SetMarksArrowLength(10);
    // The link item feeds SpectrumAnalyzerForce's output into SeriesAverage, which the averaged
    // chart draws.
    TSpectrumLinkItem* average = W.SpectrumChartAve->Spectrums()->AddItem();
    average->SetSeries(W.SeriesAverage.get());
    average->SetInput(&SpectrumAnalyzerForce);
    W.SpectrumChartAve->BottomAxis().SetTitleCaption("Frequency (Hz)");
    W.SpectrumChartAve->LeftAxis().SetTitleCaption("Amplitude");

    // Scales the averaged chart's left axis with upper and lower margins of 10 and 5, treating its
    // data as a spectrum.
    W.ChartTool1 = std::make_unique<TAxisScaleTool>();
    W.ChartTool1->SetParentChart(W.SpectrumChartAve);
    W.ChartTool1->SetAxisID(caLeft);
    W.ChartTool1->SetUpperMargin(10);
    W.ChartTool1->SetLowerMargin(5);
    W.ChartTool1->SetAxisScaleMode(amNone);
    W.ChartTool1->SetDataIsSpectrum(true);

    // Marks found on SeriesAverage are drawn as points in AveragedPointSeries, which also serves
    // as both limit series.
    W.AveragedSpectrumMark = std::make_unique<TSpectrumMarkTool>();
    W.AveragedSpectrumMark->SetParentChart(W.SpectrumChartAve);
    W.AveragedSpectrumMark->SetSeries(W.SeriesAverage.get());
    W.AveragedSpectrumMark->SetMarkSeries(W.AveragedPointSeries.get());
    W.AveragedSpectrumMark->SetCursorActive(false);
    W.AveragedSpectrumMark->SetDoubleClickClear(true);
    W.AveragedSpectrumMark->SetPeakFilterMode(false);
    W.AveragedSpectrumMark->SetMarkMode(mmSingle);
    W.AveragedSpectrumMark->SetMarkType(mtAmplt);
    // Every mark with the same decimals: frequencies to the hundredth of a
    // hertz as the status bar gives them, levels to three places.
    W.AveragedSpectrumMark->SetAmpltFormat("0.000");
    W.AveragedSpectrumMark->SetPhaseFormat("0.000");
    W.AveragedSpectrumMark->SetFreqFormat("0.00");
    W.AveragedSpectrumMark->SetLabelHeaders(true);
    W.AveragedSpectrumMark->SetPeakZoomBand(false);
    W.AveragedSpectrumMark->SetUpperLimitSeries(W.AveragedPointSeries.get());
    W.AveragedSpectrumMark->SetLowerLimitSeries(W.AveragedPointSeries.get());

    // The force chart is the splitter's second pane, directly under the upper area.
    W.SignalChartForce = new TSignalChart(W.Splitter1);
    W.SignalChartForce->setObjectName("SignalChartForce");
    W.SignalChartForce->SetPixelDownSample(false);
    W.SignalChartForce->SetAutoAnalysisUpdate(false);
    W.SeriesForce = std::make_unique<TFastLineSeries>(W.SignalChartForce);
    W.SeriesForce->SetName("SeriesForce");
    W.SeriesForce->SetColor(Qt::red);
    TSignalLinkItem* force = W.SignalChartForce->Signals()->AddItem();
    force->SetSeries(W.SeriesForce.get());
    force->SetInput(&SignalForce);
    // Range of ±100 to match the axis title's percent of full scale.
    W.SignalChartForce->LeftAxis().SetMinMax(-100, 100);
    W.SignalChartForce->LeftAxis().SetValuesFormat("0.###");
    W.SignalChartForce->LeftAxis().SetTitleCaption("Force (% full scale)");
    W.SignalChartForce->BottomAxis().SetTitleCaption("Time (secs)");

    W.ForceColourBand = std::make_unique<TColorBandTool>();
    W.ForceColourBand->SetParentChart(W.SignalChartForce);
    W.ForceColourBand->SetAxisID(caBottom);
    W.ForceColourBand->SetColor(QColor(192, 192, 192));
    W.ForceColourBand->SetTransparency(80);
    W.ForceColourBand->SetPen(QPen(Qt::NoPen));
    W.ForceColourBand->SetEndValue(20);

    W.SignalMarkerForce = std::make_unique<TColorLineTool>();
    W.SignalMarkerForce->SetParentChart(W.SignalChartForce);
    W.SignalMarkerForce->SetAxisID(caBottom);
    W.SignalMarkerForce->SetPen(QPen(QColor(0, 255, 0), 2));
    W.SignalMarkerForce->SetNoLimitDrag(true);
    W.SignalMarkerForce->SetDragRepaint(true);
    // Each move calls MarkerDrag directly; only the release runs through Guard, which refreshes
    // the controls once after it.
    W.SignalMarkerForce->OnDragLine = [this](TColorLineTool*) { MarkerDrag(); };
    W.SignalMarkerForce->OnEndDragLine = [this](TColorLineTool*) {
        Guard([this] { MarkerEndDrag(); });
    };

    // BuildFrfView makes W.PanelFrf, which shares the upper area with the spectrum chart.
    BuildFrfView();
    upper->addWidget(W.PanelFrf);
    W.Splitter1->addWidget(W.PanelUpper);
    W.Splitter1->addWidget(W.SignalChartForce);
    // Extra height from a resize goes to the force chart; the upper area keeps its size unless
    // eventFilter resizes it in FRF mode.
    W.Splitter1->setStretchFactor(0, 0);
    W.Splitter1->setStretchFactor(1, 1);
    // Any drag by the operator ends the fixed FRF share that eventFilter keeps.
    connect(W.Splitter1, &QSplitter::splitterMoved, this, [this] { FSplitterDragged = true; });
}

void TAudioFrm::BuildToolBar() {
    W.ToolBarSettings = addToolBar("Settings");
    W.ToolBarSettings->setObjectName("ToolBarSettings");
    W.ToolBarSettings->setMovable(false);
    W.ToolBarSettings->setIconSize(QSize(20, 20));
    W.ToolBarSettings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Makes a tool button with the bar's common look and adds it to the bar.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(W.ToolBarSettings);
        b->setObjectName(name);
        b->setText(caption);
        b->setFocusPolicy(Qt::NoFocus); // Space belongs to the window
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumHeight(30);
        W.ToolBarSettings->addWidget(b);
        return b;
    };

    W.PopupMenuMeasurement = new QMenu(this);
    W.PopupMenuMeasurement->setObjectName("PopupMenuMeasurement");
    auto* measurements = new QActionGroup(this);
    // Spectrum starts checked; the action group makes the checks exclusive, with Modal added to
    // the same group below.
    for (const auto& [caption, m] : {std::pair{"Spectrum", mtSpectrum}, std::pair{"FRF", mtFrf}}) {
        QAction* a = W.PopupMenuMeasurement->addAction(caption);
        a->setCheckable(true);
        a->setChecked(m == mtSpectrum);
        measurements->addAction(a);
        // A structured binding cannot be captured by a lambda before C++20, so the value is copied
        // to a plain local first.
        const TMeasurement which = m;
        connect(a, &QAction::triggered, this, [this, which] {
            Guard([this, which] { SelectMeasurement(which); });
            ShowMeasurement(); // a refused choice leaves the check where it was
        });
    }
    // The modal fit of the FRFs loaded: a view of its own, not a measurement.
    QAction* modal = W.PopupMenuMeasurement->addAction("Modal");
    modal->setCheckable(true);
    // In the same group as the two measurements, so only one of the three items shows a check.
    measurements->addAction(modal);
    connect(modal, &QAction::triggered, this, [this] {
        Guard([this] { ShowModal(); });
        // Runs after Guard whether or not ShowModal raised, so the checks follow the view actually
        // shown.
        ShowMeasurement();
    });
    W.BtnMeasurement = button("BtnMeasurement", "Spectrum");
    W.BtnMeasurement->setToolTip(
        "Measurement: the force's spectrum, or the FRF between force and response");
    W.BtnMeasurement->setMenu(W.PopupMenuMeasurement);
    W.BtnMeasurement->setPopupMode(QToolButton::InstantPopup);
    W.ToolBarSettings->addSeparator();

    W.BtnMonitor = button("BtnMonitor", "START");
    W.BtnMonitor->setCheckable(true);
    // Image 0 is the start image.
    SetButtonImage(W.BtnMonitor, 0);
    connect(W.BtnMonitor, &QToolButton::clicked, this,
            [this] { Guard([this] { MonitorClicked(); }); });
    // Disabled, with the caption "Inactive", until the session's state enables it.
    W.BtnReset = button("BtnReset", "Inactive");
    SetButtonImage(W.BtnReset, 0);
    W.BtnReset->setEnabled(false);
    connect(W.BtnReset, &QToolButton::clicked, this, [this] { Guard([this] { ClickReset(); }); });
    W.ToolBarSettings->addSeparator();

    W.PopupMenuBits = new QMenu(this);
    W.PopupMenuBits->setObjectName("PopupMenuBits");
    const int depths[] = {16, 24, 32};
    for (int bits : depths) {
        QAction* a = W.PopupMenuBits->addAction(QString("%1 bits").arg(bits));
        // CheckNoTest raises while a test is open, so the bit depth stays as it was and Guard
        // shows the reason.
        connect(a, &QAction::triggered, this, [this, bits] { Guard([this, bits] {
            CheckNoTest("The bit depth");
            Session.SetBitsPerSample(bits);
        }); });
    }
    W.BtnNumBits = button("BtnNumBits", "16 bits");
    W.BtnNumBits->setMenu(W.PopupMenuBits);
    W.BtnNumBits->setPopupMode(QToolButton::InstantPopup);

    W.PopupMenuSampleRate = new QMenu(this);
    W.PopupMenuSampleRate->setObjectName("PopupMenuSampleRate");
    W.BtnSampleRate = button("BtnSampleRate", "44100 samps/sec");
    W.BtnSampleRate->setMenu(W.PopupMenuSampleRate);
    // MenuButtonPopup: a click on the button face opens the list editor through clicked, and the
    // arrow opens the menu.
    W.BtnSampleRate->setPopupMode(QToolButton::MenuButtonPopup);
    connect(W.BtnSampleRate, &QToolButton::clicked, this,
            [this] { Guard([this] { ShowListEditor(false); }); });

    W.PopupMenuSigLen = new QMenu(this);
    W.PopupMenuSigLen->setObjectName("PopupMenuSigLen");
    W.BtnSigLen = button("BtnSigLen", "32768 samps");
    W.BtnSigLen->setMenu(W.PopupMenuSigLen);
    W.BtnSigLen->setPopupMode(QToolButton::MenuButtonPopup);
    connect(W.BtnSigLen, &QToolButton::clicked, this,
            [this] { Guard([this] { ShowListEditor(true); }); });
    W.ToolBarSettings->addSeparator();

    // Disabled until there is something to save.
    W.BtnSaveFRF = button("BtnSaveFRF", "Save spectrum");
    SetButtonImage(W.BtnSaveFRF, 4);
    W.BtnSaveFRF->setEnabled(false);
    connect(W.BtnSaveFRF, &QToolButton::clicked, this,
            [this] { Guard([this] { SaveSpectrum(); }); });
    W.BtnResetAve = button("BtnResetAve", "Reset Ave");
    W.BtnResetAve->setToolButtonStyle(Qt::ToolButtonTextOnly);
    W.BtnResetAve->setEnabled(false);
    connect(W.BtnResetAve, &QToolButton::clicked, this,
            [this] { Guard([this] { ClickResetAve(); }); });

    // The average count, shown as "0" before any capture, in a sunken white panel.
    W.PanelAverages = new QLabel("0", W.ToolBarSettings);
    W.PanelAverages->setObjectName("PanelAverages");
    W.PanelAverages->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    W.PanelAverages->setAutoFillBackground(true);
    QPalette pal = W.PanelAverages->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    W.PanelAverages->setPalette(pal);
    W.PanelAverages->setMinimumWidth(110);
    W.PanelAverages->setMinimumHeight(26);
    W.ToolBarSettings->addWidget(W.PanelAverages);

    W.PopupMenuWindow = new QMenu(this);
    W.PopupMenuWindow->setObjectName("PopupMenuWindow");
    const std::pair<const char*, TSignalWindowType> windows[] = {
        {"Rectangular (no windowing)", wtRectangular},
        {"Hanning", wtHanning},
        {"Hamming", wtHamming},
        {"Flat Top", wtFlatTop}};
    for (const auto& [caption, type] : windows) {
        QAction* a = W.PopupMenuWindow->addAction(caption);
        // Copied for the lambda for the same reason as in the measurement loop.
        const TSignalWindowType t = type;
        connect(a, &QAction::triggered, this, [this, t] { Guard([this, t] { SelectWindow(t); }); });
    }
    W.BtnWindow = button("BtnWindow", "Rectangular (no windowing)");
    W.BtnWindow->setMenu(W.PopupMenuWindow);
    W.BtnWindow->setPopupMode(QToolButton::InstantPopup);
}

void TAudioFrm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("File");
    W.OpenWavFile1 = file->addAction("Open wav file");
    connect(W.OpenWavFile1, &QAction::triggered, this,
            [this] { Guard([this] { OpenWavFile(); }); });
    W.SaveAudioToWav1 = file->addAction("Save audio to wav");
    connect(W.SaveAudioToWav1, &QAction::triggered, this,
            [this] { Guard([this] { SaveAudioToWav(); }); });
    W.SaveAveragedSpectrum1 = file->addAction("Save averaged spectrum");
    connect(W.SaveAveragedSpectrum1, &QAction::triggered, this,
            [this] { Guard([this] { SaveAveragedSpectrum(); }); });
    file->addSeparator();
    BuildTestControls(file);
    file->addSeparator();
    BuildModalControls(file);
    file->addSeparator();
    W.Exit1 = file->addAction("Exit");
    connect(W.Exit1, &QAction::triggered, this, [this] { close(); });

    QMenu* settings = menuBar()->addMenu("Settings");
    W.TriggerSettings1 = settings->addAction("Trigger settings");
    connect(W.TriggerSettings1, &QAction::triggered, this,
            [this] { Guard([this] { ShowTriggerDialog(); }); });
    W.Averaging1 = settings->addAction("Averaging");
    connect(W.Averaging1, &QAction::triggered, this,
            [this] { Guard([this] { ShowAveragingDialog(); }); });
    QMenu* padding = settings->addMenu("Zero padding");
    auto* paddingGroup = new QActionGroup(this);
    paddingGroup->setExclusive(true);
    // Factors 1 to 4 fill W.ZeroPadding1[0..3]; the group keeps one checked, starting with ×1.
    for (int f = 1; f <= 4; ++f) {
        // A bare number does not say what it multiplies.
        QAction* a = padding->addAction(f == 1 ? QString::fromUtf8("× 1 (none)")
                                               : QString::fromUtf8("× %1").arg(f));
        a->setCheckable(true);
        a->setChecked(f == 1);
        paddingGroup->addAction(a);
        W.ZeroPadding1[f - 1] = a;
        connect(a, &QAction::triggered, this, [this, f] { Guard([this, f] { SelectZeroPadding(f); }); });
    }
    W.SelectRecordingDevice1 = settings->addAction("Select recording device");
    connect(W.SelectRecordingDevice1, &QAction::triggered, this,
            [this] { Guard([this] { ShowDeviceDialog(); }); });
    W.ChannelsAndCalibration1 = settings->addAction("Channels and calibration");
    connect(W.ChannelsAndCalibration1, &QAction::triggered, this,
            [this] { Guard([this] { ShowChannelsDialog(); }); });
    W.AudioAlerts1 = settings->addAction("Audio alerts");
    W.AudioAlerts1->setCheckable(true);
    connect(W.AudioAlerts1, &QAction::triggered, this,
            [this](bool on) { Session.SetAudioAlerts(on); });
    W.AutoRejectBadCapture1 = settings->addAction("Auto reject bad capture");
    W.AutoRejectBadCapture1->setCheckable(true);
    connect(W.AutoRejectBadCapture1, &QAction::triggered, this,
            [this](bool on) { Session.SetAutoReject(on); });
    W.AutoRejectDoubleHits1 = settings->addAction("Auto reject double hits");
    W.AutoRejectDoubleHits1->setCheckable(true);
    connect(W.AutoRejectDoubleHits1, &QAction::triggered, this,
            [this](bool on) { Session.SetRejectDoubleHits(on); });

    QMenu* view = menuBar()->addMenu("Chart view options");
    W.Showspectrummarker1 = view->addAction("Show spectrum marker");
    W.Showspectrummarker1->setCheckable(true);
    connect(W.Showspectrummarker1, &QAction::triggered, this,
            [this] { Guard([this] { ShowSpectrumMarkerChanged(); }); });
    W.LinearScale1 = view->addAction("Linear scale (vertical)");
    W.LinearScale1->setCheckable(true);
    connect(W.LinearScale1, &QAction::triggered, this,
            [this] { Guard([this] { SetLogarithmic(!W.LinearScale1->isChecked()); }); });
    W.Logfrequency1 = view->addAction("Log frequency");
    W.Logfrequency1->setCheckable(true);
    connect(W.Logfrequency1, &QAction::triggered, this,
            [this] { Guard([this] { LogFrequencyChanged(); }); });
    W.FullRange1 = view->addAction("Full range");
    W.FullRange1->setCheckable(true);
    W.FullRange1->setToolTip(
        "FRF: every line up to the last, not only the band the hammer excited");
    connect(W.FullRange1, &QAction::triggered, this, [this](bool on) {
        Guard([this, on] {
            W.FrfCharts->SetFullRange(on);
            // The session learns the top frequency the charts now show, both on and off.
            Session.SetFrfShownTop(W.FrfCharts->ChosenTopHz());
        });
    });
    // setChecked does not emit triggered, so the request only brings the check into line; the
    // charts have already changed themselves.
    W.FrfCharts->OnFullRangeRequested = [this] { W.FullRange1->setChecked(true); };
    view->addSeparator();
    // The dock's own toggle action keeps the menu's check in step with the dock's visibility.
    W.ShowHitList1 = W.HitList->toggleViewAction();
    W.ShowHitList1->setText("Hit list");
    view->addAction(W.ShowHitList1);
    QAction* showPoints = W.Points->toggleViewAction();
    showPoints->setText("Points of the test");
    view->addAction(showPoints);
}

int TAudioFrm::ButtonImage(const QToolButton* button) {
    const QVariant v = button->property(ImageProperty);
    // -1 when no image was ever set on the button.
    return v.isValid() ? v.toInt() : -1;
}

void TAudioFrm::SetButtonImage(QToolButton* button, int image) {
    // A negative index leaves the button's image and property unchanged.
    if (image < 0) return;
    button->setProperty(ImageProperty, image);
    button->setIcon(TToolIcons::Icon(image));
}

void TAudioFrm::Guard(const std::function<void()>& f) {
    try {
        // On an exception, StateChanged runs before the error box, so the controls show the
        // session's state while the box is up, and once more after it.
        f();
    } catch (const std::exception& e) {
        StateChanged();
        ShowError(QString::fromStdString(e.what()));
    }
    StateChanged();
}

QString TAudioFrm::DataFile(const char* name) const {
    // An empty DataFolder falls back to the application's data path; otherwise the name is joined
    // to that folder.
    return FServices.DataFolder.isEmpty() ? TAppPaths::DataFile(name)
                                          : QDir(FServices.DataFolder).filePath(name);
}

TSettingsStore TAudioFrm::SettingsStore() const {
    // An empty SettingsFile gives the default store; otherwise the store uses that file.
    return FServices.SettingsFile.isEmpty() ? TSettingsStore() : TSettingsStore(FServices.SettingsFile);
}

void TAudioFrm::ShowMessage(const QString& text) {
    // With a Messages service the text goes to it instead of a message box; Confirm returns that
    // service's answer to its question.
    if (FServices.Messages)
        FServices.Messages(mkInformation, text);
    else
        TMessageBox::ShowMessage(this, text);
}

void TAudioFrm::ShowError(const QString& text) {
    if (FServices.Messages)
        FServices.Messages(mkError, text);
    else
        TMessageBox::ShowError(this, text);
}

bool TAudioFrm::Confirm(const QString& text) {
    return FServices.Messages ? FServices.Messages(mkQuestion, text) : TMessageBox::Confirm(this, text);
}

bool TAudioFrm::eventFilter(QObject* watched, QEvent* event) {
    // The FRF's share of the height holds whatever size the window takes,
    // until the operator drags the divider.
    if (watched == W.Splitter1 && event->type() == QEvent::Resize && FShown && FFrfOnShow &&
        !FSplitterDragged) {
        // The handle's width is left out of the height shared. Example: height 600 with a 5-pixel
        // handle gives 595; top = 595 * 66 / 100 = 392, bottom 203.
        const int total = W.Splitter1->height() - W.Splitter1->handleWidth();
        const int top = total * FrfUpperShare / 100;
        // The lower pane gets at least one pixel even when the splitter is nearly flat.
        W.Splitter1->setSizes({top, std::max(1, total - top)});
    }
    // The window sees Space and F6 before any of its controls does, as long
    // as no dialog of its own is in front.
    if (event->type() == QEvent::KeyPress && !QApplication::activeModalWidget()) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Only widgets of this window; keys in other top-level windows pass through.
        if (w && w->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_F6) {
                Guard([this, key] { KeyDown(key); });
                // Returning true consumes the key, so the focused control never sees it.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TAudioFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show lays out the splitter; later shows keep whatever the operator set.
    if (FShown) return;
    // The stored height of the spectrum chart needs the real size of the
    // window, known only now.
    FShown = true;
    SizeHitList();
    const int total = W.Splitter1->height();
    const int top = FFrfOnShow ? total * FrfUpperShare / 100
                               : std::clamp(FSpectrumChartHeight, 50, std::max(50, total - 50));
    W.Splitter1->setSizes({top, std::max(1, total - top)});
}

void TAudioFrm::SizeHitList() {
    // Does nothing before the first show, while hidden, or while floating, when the dock is not
    // part of the main layout.
    if (!FShown || W.HitList->isHidden() || W.HitList->isFloating()) return;
    const Qt::DockWidgetArea area = dockWidgetArea(W.HitList);
    const bool beside = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const int room = beside ? width() : height();
    // At most 30 % of the width beside the charts, 35 % of the height below.
    const int most = std::max(80, room * (beside ? 30 : 35) / 100);
    const int want = FHitListSize > 0 ? FHitListSize : room * (beside ? 25 : 22) / 100;
    // The size is along the axis that crosses the dock: its width beside the charts, its height
    // below.
    resizeDocks({W.HitList}, {std::clamp(want, 80, most)}, beside ? Qt::Horizontal : Qt::Vertical);
}

void TAudioFrm::closeEvent(QCloseEvent* event) {
    // After ShutDown, the window closes without any question.
    if (!FShutDown) {
        // What the open test has not kept yet is asked about in place of
        // the plain question.
        bool asked = false, closing = true;
        if (FTest) Guard([&] {
                // Set false before asking, so a MayDiscard that raises leaves the window open.
                closing = false;
                closing = MayDiscard("closing the window", &asked);
            });
        // Cancel keeps the window open; when MayDiscard asked nothing, or there is no test, the
        // plain close question decides.
        if (!closing || (!asked && !Confirm(CloseQuestion))) {
            event->ignore();
            return;
        }
    }
    // The settings the operator had before a test are the ones kept.
    if (FTest) Guard([this] { DropTest(); });
    // The session is shut down before the settings are stored.
    ShutDown();
    // A failure to store the settings is shown, yet the window still closes.
    try {
        SaveStoreSettings();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    event->accept();
}
