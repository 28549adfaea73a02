#pragma once
// TAudioFrmWidgets: the main window's controls, charts and the series and
// tools drawn on them, in one record. TAudioFrm builds them and owns them
// (Qt's parent owns the widgets; the record owns the series and tools);
// tests reach them through TAudioFrm::W. Nothing here decides anything.

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TAxisScaleTool;
class TColorBandTool;
class TColorLineTool;
class TFastLineSeries;
class TFrfChartStack;
class THitListPanel;
class TModalView;
class TPointSeries;
class TPointsPanel;
class TSignalChart;
class TSpectrumChart;
class TSpectrumMarkTool;

struct TAudioFrmWidgets {
    TAudioFrmWidgets();
    ~TAudioFrmWidgets();
    TAudioFrmWidgets(const TAudioFrmWidgets&) = delete;
    TAudioFrmWidgets& operator=(const TAudioFrmWidgets&) = delete;

    QWidget* PanelMain = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelUpper = nullptr;
    TSpectrumChart* SpectrumChartAve = nullptr;
    TSignalChart* SignalChartForce = nullptr;
    std::unique_ptr<TFastLineSeries> SeriesAverage;
    std::unique_ptr<TPointSeries> AveragedPointSeries;
    std::unique_ptr<TFastLineSeries> SeriesForce;
    std::unique_ptr<TColorLineTool> SignalMarkerForce;
    std::unique_ptr<TColorBandTool> ForceColourBand;
    std::unique_ptr<TAxisScaleTool> ChartTool1;
    std::unique_ptr<TSpectrumMarkTool> AveragedSpectrumMark;
    // FRF mode: |H|, phase and coherence with the modes table beside them in
    // the upper area; the response and the exponential window drawn with the
    // force in the time area (response on the right axis).
    QSplitter* PanelFrf = nullptr;
    TFrfChartStack* FrfCharts = nullptr;
    // Several responses: which one the charts show, or "All responses"
    // (their |H| together); hidden with one response.
    QWidget* PanelResponse = nullptr;
    QComboBox* ComboResponse = nullptr;
    QTableWidget* TableModes = nullptr;
    std::unique_ptr<TFastLineSeries> SeriesResponse;
    std::unique_ptr<TFastLineSeries> SeriesExpWindowUpper, SeriesExpWindowLower;
    QToolBar* ToolBarSettings = nullptr;
    QToolButton* BtnMeasurement = nullptr;
    QMenu* PopupMenuMeasurement = nullptr;
    QToolButton* BtnMonitor = nullptr;
    QToolButton* BtnReset = nullptr;
    QToolButton* BtnNumBits = nullptr;
    QToolButton* BtnSampleRate = nullptr;
    QToolButton* BtnSigLen = nullptr;
    QToolButton* BtnSaveFRF = nullptr;
    QToolButton* BtnResetAve = nullptr;
    QLabel* PanelAverages = nullptr;
    QToolButton* BtnWindow = nullptr;
    QLabel* StatusPanel0 = nullptr; // resolution
    QLabel* StatusPanel1 = nullptr; // frequency range
    QLabel* StatusInput = nullptr;  // the input in use; marked when simulated
    QMenu* PopupMenuBits = nullptr;
    QMenu* PopupMenuSampleRate = nullptr;
    QMenu* PopupMenuSigLen = nullptr;
    QMenu* PopupMenuWindow = nullptr;
    QAction* OpenWavFile1 = nullptr;
    QAction* SaveAudioToWav1 = nullptr;
    QAction* SaveAveragedSpectrum1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* TriggerSettings1 = nullptr;
    QAction* Averaging1 = nullptr;
    QAction* ZeroPadding1[4] = {};
    QAction* SelectRecordingDevice1 = nullptr;
    QAction* AudioAlerts1 = nullptr;
    QAction* AutoRejectBadCapture1 = nullptr;
    QAction* AutoRejectDoubleHits1 = nullptr;
    // The hits of the average, to review (a dock beside the charts).
    THitListPanel* HitList = nullptr;
    QAction* ShowHitList1 = nullptr;
    QAction* ChannelsAndCalibration1 = nullptr;
    QAction* Showspectrummarker1 = nullptr;
    QAction* LinearScale1 = nullptr;
    QAction* Logfrequency1 = nullptr;
    // FRF: every line instead of the excited band.
    QAction* FullRange1 = nullptr;
    QAction* NewTest1 = nullptr;
    QAction* OpenTest1 = nullptr;
    QAction* CloseTest1 = nullptr;
    QAction* OpenFrfs1 = nullptr;
    QAction* ExportModes1 = nullptr;
    QAction* KeepFit1 = nullptr;
    // The modal view, in place of the charts while it is shown.
    TModalView* ModalView = nullptr;
    // The points of the open test (a dock beside the charts).
    TPointsPanel* Points = nullptr;
};
