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
const char* ImageProperty = "hkImageIndex";
} // namespace

TAudioFrm::TAudioFrm(const TAudioFrmServices& services, QWidget* parent)
    : QMainWindow(parent), Session(services.WaveIn, services.Timers, services.Poster),
      SignalForce(Session.SignalForce), SignalIn(Session.SignalIn),
      SpectrumAnalyzerForce(Session.SpectrumAnalyzerForce), SignalTimer(Session.SignalTimer),
      AlertPlayer(services.AudioPath.isEmpty() ? TAppPaths::AudioPath() : services.AudioPath),
      FServices(services) {
    setObjectName("AudioFrm");
    setWindowTitle("Spectrum analyser");
    if (FServices.PlaySound) AlertPlayer.Play = FServices.PlaySound;

    BuildWindow();
    if (FServices.Poster)
        FLiveFit = std::make_unique<TLiveFit>(
            *FServices.Poster, [this](std::vector<TMode> modes) { ShowFitModes(std::move(modes)); },
            FServices.LiveFit);
    Session.SetObserver(this);
    qApp->installEventFilter(this);
    FormCreate();
}

TAudioFrm::~TAudioFrm() {
    // A fit still running is waited for; its result is dropped.
    FLiveFit.reset();
    qApp->removeEventFilter(this);
    ShutDown();
    Session.SetObserver(nullptr);
    // The tools and series go before the charts that draw them.
    SeriesExpWindowUpper.reset();
    SeriesExpWindowLower.reset();
    SeriesResponse.reset();
    AveragedSpectrumMark.reset();
    ChartTool1.reset();
    ForceColourBand.reset();
    SignalMarkerForce.reset();
    AveragedPointSeries.reset();
    SeriesAverage.reset();
    SeriesForce.reset();
}

void TAudioFrm::ShutDown() {
    if (FShutDown) return;
    FShutDown = true;
    Session.ShutDown();
}

void TAudioFrm::BuildWindow() {
    resize(955, 550);
    BuildCharts();
    BuildToolBar();
    HitList = new THitListPanel(Session, this);
    HitList->Model()->OnVerdict = [this](int capture, bool accepted) {
        Guard([&] { Session.SetHitAccepted(capture, accepted); });
    };
    // Below the charts by default: beside them it would take the width the
    // frequency axis needs.
    HitList->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea |
                             Qt::LeftDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, HitList);
    HitList->hide();
    connect(HitList, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) SizeHitList();
    });
    connect(HitList, &QDockWidget::dockLocationChanged, this, [this] {
        FHitListSize = 0; // a new place: its default size there
        SizeHitList();
    });
    BuildMenus();

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFixedWidth(100);
    StatusPanel1 = new QLabel("Freq range: 0 to 22050 Hz", this);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setFixedWidth(300);
    statusBar()->setObjectName("StatusBar1");
    StatusInput = new QLabel(this);
    StatusInput->setObjectName("StatusInput");
    StatusInput->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    statusBar()->addPermanentWidget(StatusInput);
    // Every control of the tool bar stays in view: the window is never
    // narrower than the bar needs.
    setMinimumWidth(ToolBarSettings->sizeHint().width() + 8);
}

void TAudioFrm::BuildCharts() {
    PanelMain = new QWidget(this);
    PanelMain->setObjectName("PanelMain");
    auto* layout = new QVBoxLayout(PanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, PanelMain);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);
    setCentralWidget(PanelMain);

    // The upper area holds the spectrum chart or, in FRF mode, the FRF
    // charts with their modes table.
    PanelUpper = new QWidget(Splitter1);
    PanelUpper->setObjectName("PanelUpper");
    auto* upper = new QVBoxLayout(PanelUpper);
    upper->setContentsMargins(0, 0, 0, 0);
    SpectrumChartAve = new TSpectrumChart(PanelUpper);
    upper->addWidget(SpectrumChartAve);
    SpectrumChartAve->setObjectName("SpectrumChartAve");
    SpectrumChartAve->SetPixelDownSample(false);
    SeriesAverage = std::make_unique<TFastLineSeries>(SpectrumChartAve);
    SeriesAverage->SetName("SeriesAverage");
    SeriesAverage->SetColor(QColor(0, 128, 128));
    AveragedPointSeries = std::make_unique<TPointSeries>(SpectrumChartAve);
    AveragedPointSeries->SetName("AveragedPointSeries");
    AveragedPointSeries->SetMarksVisible(true);
    AveragedPointSeries->SetMarksTransparent(true);
    AveragedPointSeries->SetMarksArrowLength(10);
    TSpectrumLinkItem* average = SpectrumChartAve->Spectrums()->AddItem();
    average->SetSeries(SeriesAverage.get());
    average->SetInput(&SpectrumAnalyzerForce);
    SpectrumChartAve->BottomAxis().SetTitleCaption("Frequency (Hz)");
    SpectrumChartAve->LeftAxis().SetTitleCaption("Amplitude");

    ChartTool1 = std::make_unique<TAxisScaleTool>();
    ChartTool1->SetParentChart(SpectrumChartAve);
    ChartTool1->SetAxisID(caLeft);
    ChartTool1->SetUpperMargin(10);
    ChartTool1->SetLowerMargin(5);
    ChartTool1->SetAxisScaleMode(amNone);
    ChartTool1->SetDataIsSpectrum(true);

    AveragedSpectrumMark = std::make_unique<TSpectrumMarkTool>();
    AveragedSpectrumMark->SetParentChart(SpectrumChartAve);
    AveragedSpectrumMark->SetSeries(SeriesAverage.get());
    AveragedSpectrumMark->SetMarkSeries(AveragedPointSeries.get());
    AveragedSpectrumMark->SetCursorActive(false);
    AveragedSpectrumMark->SetDoubleClickClear(true);
    AveragedSpectrumMark->SetPeakFilterMode(false);
    AveragedSpectrumMark->SetMarkMode(mmSingle);
    AveragedSpectrumMark->SetMarkType(mtAmplt);
    // Every mark with the same decimals: frequencies to the hundredth of a
    // hertz as the status bar gives them, levels to three places.
    AveragedSpectrumMark->SetAmpltFormat("0.000");
    AveragedSpectrumMark->SetPhaseFormat("0.000");
    AveragedSpectrumMark->SetFreqFormat("0.00");
    AveragedSpectrumMark->SetLabelHeaders(true);
    AveragedSpectrumMark->SetPeakZoomBand(false);
    AveragedSpectrumMark->SetUpperLimitSeries(AveragedPointSeries.get());
    AveragedSpectrumMark->SetLowerLimitSeries(AveragedPointSeries.get());

    SignalChartForce = new TSignalChart(Splitter1);
    SignalChartForce->setObjectName("SignalChartForce");
    SignalChartForce->SetPixelDownSample(false);
    SignalChartForce->SetAutoAnalysisUpdate(false);
    SeriesForce = std::make_unique<TFastLineSeries>(SignalChartForce);
    SeriesForce->SetName("SeriesForce");
    SeriesForce->SetColor(Qt::red);
    TSignalLinkItem* force = SignalChartForce->Signals()->AddItem();
    force->SetSeries(SeriesForce.get());
    force->SetInput(&SignalForce);
    SignalChartForce->LeftAxis().SetMinMax(-100, 100);
    SignalChartForce->LeftAxis().SetValuesFormat("0.###");
    SignalChartForce->LeftAxis().SetTitleCaption("Force (% full scale)");
    SignalChartForce->BottomAxis().SetTitleCaption("Time (secs)");

    ForceColourBand = std::make_unique<TColorBandTool>();
    ForceColourBand->SetParentChart(SignalChartForce);
    ForceColourBand->SetAxisID(caBottom);
    ForceColourBand->SetColor(QColor(192, 192, 192));
    ForceColourBand->SetTransparency(80);
    ForceColourBand->SetPen(QPen(Qt::NoPen));
    ForceColourBand->SetEndValue(20);

    SignalMarkerForce = std::make_unique<TColorLineTool>();
    SignalMarkerForce->SetParentChart(SignalChartForce);
    SignalMarkerForce->SetAxisID(caBottom);
    SignalMarkerForce->SetPen(QPen(QColor(0, 255, 0), 2));
    SignalMarkerForce->SetNoLimitDrag(true);
    SignalMarkerForce->SetDragRepaint(true);
    SignalMarkerForce->OnDragLine = [this](TColorLineTool*) { MarkerDrag(); };
    SignalMarkerForce->OnEndDragLine = [this](TColorLineTool*) { Guard([this] { MarkerEndDrag(); }); };

    BuildFrfView();
    upper->addWidget(PanelFrf);
    Splitter1->addWidget(PanelUpper);
    Splitter1->addWidget(SignalChartForce);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { FSplitterDragged = true; });
}

void TAudioFrm::BuildToolBar() {
    ToolBarSettings = addToolBar("Settings");
    ToolBarSettings->setObjectName("ToolBarSettings");
    ToolBarSettings->setMovable(false);
    ToolBarSettings->setIconSize(QSize(20, 20));
    ToolBarSettings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(ToolBarSettings);
        b->setObjectName(name);
        b->setText(caption);
        b->setFocusPolicy(Qt::NoFocus); // Space belongs to the window
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumHeight(30);
        ToolBarSettings->addWidget(b);
        return b;
    };

    PopupMenuMeasurement = new QMenu(this);
    PopupMenuMeasurement->setObjectName("PopupMenuMeasurement");
    auto* measurements = new QActionGroup(this);
    for (const auto& [caption, m] : {std::pair{"Spectrum", mtSpectrum}, std::pair{"FRF", mtFrf}}) {
        QAction* a = PopupMenuMeasurement->addAction(caption);
        a->setCheckable(true);
        a->setChecked(m == mtSpectrum);
        measurements->addAction(a);
        const TMeasurement which = m;
        connect(a, &QAction::triggered, this, [this, which] {
            Guard([this, which] { SelectMeasurement(which); });
            ShowMeasurement(); // a refused choice leaves the check where it was
        });
    }
    // The modal fit of the FRFs loaded: a view of its own, not a measurement.
    QAction* modal = PopupMenuMeasurement->addAction("Modal");
    modal->setCheckable(true);
    measurements->addAction(modal);
    connect(modal, &QAction::triggered, this, [this] {
        Guard([this] { ShowModal(); });
        ShowMeasurement();
    });
    BtnMeasurement = button("BtnMeasurement", "Spectrum");
    BtnMeasurement->setToolTip("Measurement: the force's spectrum, or the FRF between force and response");
    BtnMeasurement->setMenu(PopupMenuMeasurement);
    BtnMeasurement->setPopupMode(QToolButton::InstantPopup);
    ToolBarSettings->addSeparator();

    BtnMonitor = button("BtnMonitor", "START");
    BtnMonitor->setCheckable(true);
    SetButtonImage(BtnMonitor, 0);
    connect(BtnMonitor, &QToolButton::clicked, this, [this] { Guard([this] { MonitorClicked(); }); });
    BtnReset = button("BtnReset", "Inactive");
    SetButtonImage(BtnReset, 0);
    BtnReset->setEnabled(false);
    connect(BtnReset, &QToolButton::clicked, this, [this] { Guard([this] { ClickReset(); }); });
    ToolBarSettings->addSeparator();

    PopupMenuBits = new QMenu(this);
    PopupMenuBits->setObjectName("PopupMenuBits");
    const int depths[] = {16, 24, 32};
    for (int bits : depths) {
        QAction* a = PopupMenuBits->addAction(QString("%1 bits").arg(bits));
        connect(a, &QAction::triggered, this, [this, bits] { Guard([this, bits] {
            CheckNoTest("The bit depth");
            SetBitsPerSample(bits);
        }); });
    }
    BtnNumBits = button("BtnNumBits", "16 bits");
    BtnNumBits->setMenu(PopupMenuBits);
    BtnNumBits->setPopupMode(QToolButton::InstantPopup);

    PopupMenuSampleRate = new QMenu(this);
    PopupMenuSampleRate->setObjectName("PopupMenuSampleRate");
    BtnSampleRate = button("BtnSampleRate", "44100 samps/sec");
    BtnSampleRate->setMenu(PopupMenuSampleRate);
    BtnSampleRate->setPopupMode(QToolButton::MenuButtonPopup);
    connect(BtnSampleRate, &QToolButton::clicked, this, [this] { Guard([this] { ShowListEditor(false); }); });

    PopupMenuSigLen = new QMenu(this);
    PopupMenuSigLen->setObjectName("PopupMenuSigLen");
    BtnSigLen = button("BtnSigLen", "32768 samps");
    BtnSigLen->setMenu(PopupMenuSigLen);
    BtnSigLen->setPopupMode(QToolButton::MenuButtonPopup);
    connect(BtnSigLen, &QToolButton::clicked, this, [this] { Guard([this] { ShowListEditor(true); }); });
    ToolBarSettings->addSeparator();

    BtnSaveFRF = button("BtnSaveFRF", "Save spectrum");
    SetButtonImage(BtnSaveFRF, 4);
    BtnSaveFRF->setEnabled(false);
    connect(BtnSaveFRF, &QToolButton::clicked, this, [this] { Guard([this] { SaveSpectrum(); }); });
    BtnResetAve = button("BtnResetAve", "Reset Ave");
    BtnResetAve->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BtnResetAve->setEnabled(false);
    connect(BtnResetAve, &QToolButton::clicked, this, [this] { Guard([this] { ClickResetAve(); }); });

    PanelAverages = new QLabel("0", ToolBarSettings);
    PanelAverages->setObjectName("PanelAverages");
    PanelAverages->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelAverages->setAutoFillBackground(true);
    QPalette pal = PanelAverages->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    PanelAverages->setPalette(pal);
    PanelAverages->setMinimumWidth(110);
    PanelAverages->setMinimumHeight(26);
    ToolBarSettings->addWidget(PanelAverages);

    PopupMenuWindow = new QMenu(this);
    PopupMenuWindow->setObjectName("PopupMenuWindow");
    const std::pair<const char*, TSignalWindowType> windows[] = {
        {"Rectangular (no windowing)", wtRectangular},
        {"Hanning", wtHanning},
        {"Hamming", wtHamming},
        {"Flat Top", wtFlatTop}};
    for (const auto& [caption, type] : windows) {
        QAction* a = PopupMenuWindow->addAction(caption);
        const TSignalWindowType t = type;
        connect(a, &QAction::triggered, this, [this, t] { Guard([this, t] { SelectWindow(t); }); });
    }
    BtnWindow = button("BtnWindow", "Rectangular (no windowing)");
    BtnWindow->setMenu(PopupMenuWindow);
    BtnWindow->setPopupMode(QToolButton::InstantPopup);
}

void TAudioFrm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("File");
    OpenWavFile1 = file->addAction("Open wav file");
    connect(OpenWavFile1, &QAction::triggered, this, [this] { Guard([this] { OpenWavFile(); }); });
    SaveAudioToWav1 = file->addAction("Save audio to wav");
    connect(SaveAudioToWav1, &QAction::triggered, this, [this] { Guard([this] { SaveAudioToWav(); }); });
    SaveAveragedSpectrum1 = file->addAction("Save averaged spectrum");
    connect(SaveAveragedSpectrum1, &QAction::triggered, this, [this] { Guard([this] { SaveAveragedSpectrum(); }); });
    file->addSeparator();
    BuildTestControls(file);
    file->addSeparator();
    BuildModalControls(file);
    file->addSeparator();
    Exit1 = file->addAction("Exit");
    connect(Exit1, &QAction::triggered, this, [this] { close(); });

    QMenu* settings = menuBar()->addMenu("Settings");
    TriggerSettings1 = settings->addAction("Trigger settings");
    connect(TriggerSettings1, &QAction::triggered, this, [this] { Guard([this] { ShowTriggerDialog(); }); });
    Averaging1 = settings->addAction("Averaging");
    connect(Averaging1, &QAction::triggered, this, [this] { Guard([this] { ShowAveragingDialog(); }); });
    QMenu* padding = settings->addMenu("Zero padding");
    auto* paddingGroup = new QActionGroup(this);
    paddingGroup->setExclusive(true);
    for (int f = 1; f <= 4; ++f) {
        // A bare number does not say what it multiplies.
        QAction* a = padding->addAction(f == 1 ? QString::fromUtf8("× 1 (none)")
                                               : QString::fromUtf8("× %1").arg(f));
        a->setCheckable(true);
        a->setChecked(f == 1);
        paddingGroup->addAction(a);
        ZeroPadding1[f - 1] = a;
        connect(a, &QAction::triggered, this, [this, f] { Guard([this, f] { SelectZeroPadding(f); }); });
    }
    SelectRecordingDevice1 = settings->addAction("Select recording device");
    connect(SelectRecordingDevice1, &QAction::triggered, this, [this] { Guard([this] { ShowDeviceDialog(); }); });
    ChannelsAndCalibration1 = settings->addAction("Channels and calibration");
    connect(ChannelsAndCalibration1, &QAction::triggered, this, [this] { Guard([this] { ShowChannelsDialog(); }); });
    AudioAlerts1 = settings->addAction("Audio alerts");
    AudioAlerts1->setCheckable(true);
    connect(AudioAlerts1, &QAction::triggered, this, [this](bool on) { Session.SetAudioAlerts(on); });
    AutoRejectBadCapture1 = settings->addAction("Auto reject bad capture");
    AutoRejectBadCapture1->setCheckable(true);
    connect(AutoRejectBadCapture1, &QAction::triggered, this, [this](bool on) { Session.SetAutoReject(on); });
    AutoRejectDoubleHits1 = settings->addAction("Auto reject double hits");
    AutoRejectDoubleHits1->setCheckable(true);
    connect(AutoRejectDoubleHits1, &QAction::triggered, this,
            [this](bool on) { Session.SetRejectDoubleHits(on); });

    QMenu* view = menuBar()->addMenu("Chart view options");
    Showspectrummarker1 = view->addAction("Show spectrum marker");
    Showspectrummarker1->setCheckable(true);
    connect(Showspectrummarker1, &QAction::triggered, this, [this] { Guard([this] { ShowSpectrumMarkerChanged(); }); });
    LinearScale1 = view->addAction("Linear scale (vertical)");
    LinearScale1->setCheckable(true);
    connect(LinearScale1, &QAction::triggered, this, [this] { Guard([this] { SetLogarithmic(!LinearScale1->isChecked()); }); });
    Logfrequency1 = view->addAction("Log frequency");
    Logfrequency1->setCheckable(true);
    connect(Logfrequency1, &QAction::triggered, this, [this] { Guard([this] { LogFrequencyChanged(); }); });
    FullRange1 = view->addAction("Full range");
    FullRange1->setCheckable(true);
    FullRange1->setToolTip("FRF: every line up to the last, not only the band the hammer excited");
    connect(FullRange1, &QAction::triggered, this,
            [this](bool on) { Guard([this, on] {
                FrfCharts->SetFullRange(on);
                Session.SetFrfShownTop(FrfCharts->ChosenTopHz());
            }); });
    FrfCharts->OnFullRangeRequested = [this] { FullRange1->setChecked(true); };
    view->addSeparator();
    ShowHitList1 = HitList->toggleViewAction();
    ShowHitList1->setText("Hit list");
    view->addAction(ShowHitList1);
    QAction* showPoints = Points->toggleViewAction();
    showPoints->setText("Points of the test");
    view->addAction(showPoints);
}

int TAudioFrm::ButtonImage(const QToolButton* button) {
    const QVariant v = button->property(ImageProperty);
    return v.isValid() ? v.toInt() : -1;
}

void TAudioFrm::SetButtonImage(QToolButton* button, int image) {
    if (image < 0) return;
    button->setProperty(ImageProperty, image);
    button->setIcon(TToolIcons::Icon(image));
}

void TAudioFrm::Guard(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        StateChanged();
        ShowError(QString::fromStdString(e.what()));
    }
    StateChanged();
}

QString TAudioFrm::DataFile(const char* name) const {
    return FServices.DataFolder.isEmpty() ? TAppPaths::DataFile(name)
                                          : QDir(FServices.DataFolder).filePath(name);
}

TSettingsStore TAudioFrm::SettingsStore() const {
    return FServices.SettingsFile.isEmpty() ? TSettingsStore() : TSettingsStore(FServices.SettingsFile);
}

void TAudioFrm::ShowMessage(const QString& text) {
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
    if (watched == Splitter1 && event->type() == QEvent::Resize && FShown && FFrfOnShow &&
        !FSplitterDragged) {
        const int total = Splitter1->height() - Splitter1->handleWidth();
        const int top = total * FrfUpperShare / 100;
        Splitter1->setSizes({top, std::max(1, total - top)});
    }
    // The window sees Space and F6 before any of its controls does, as long
    // as no dialog of its own is in front.
    if (event->type() == QEvent::KeyPress && !QApplication::activeModalWidget()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_F6) {
                Guard([this, key] { KeyDown(key); });
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TAudioFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FShown) return;
    // The stored height of the spectrum chart needs the real size of the
    // window, known only now.
    FShown = true;
    SizeHitList();
    const int total = Splitter1->height();
    const int top = FFrfOnShow ? total * FrfUpperShare / 100
                               : std::clamp(FSpectrumChartHeight, 50, std::max(50, total - 50));
    Splitter1->setSizes({top, std::max(1, total - top)});
}

void TAudioFrm::SizeHitList() {
    if (!FShown || HitList->isHidden() || HitList->isFloating()) return;
    const Qt::DockWidgetArea area = dockWidgetArea(HitList);
    const bool beside = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const int room = beside ? width() : height();
    // At most 30 % of the width beside the charts, 35 % of the height below.
    const int most = std::max(80, room * (beside ? 30 : 35) / 100);
    const int want = FHitListSize > 0 ? FHitListSize : room * (beside ? 25 : 22) / 100;
    resizeDocks({HitList}, {std::clamp(want, 80, most)}, beside ? Qt::Horizontal : Qt::Vertical);
}

void TAudioFrm::closeEvent(QCloseEvent* event) {
    if (!FShutDown) {
        // What the open test has not kept yet is asked about in place of
        // the plain question.
        bool asked = false, closing = true;
        if (FTest) Guard([&] {
                closing = false;
                closing = MayDiscard("closing the window", &asked);
            });
        if (!closing || (!asked && !Confirm(CloseQuestion))) {
            event->ignore();
            return;
        }
    }
    // The settings the operator had before a test are the ones kept.
    if (FTest) Guard([this] { DropTest(); });
    ShutDown();
    try {
        SaveStoreSettings();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    event->accept();
}
