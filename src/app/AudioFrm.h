#pragma once
// TAudioFrm: the main window, "Spectrum analyser". It owns the recorder, the
// signal each capture is copied into, the spectrum analyser, the 100 ms timer,
// the alert player and both charts, and it is the acquisition controller: each
// tick it polls the recorder, processes a complete capture (clip test, force
// window, analysis, averaging count, alert) and moves the re-arming state
// machine on.
//
//   TAudioFrmServices services{&devices, &timers, &poster};
//   TAudioFrm frm(services);   // runs the start-up sequence
//   frm.show();
//
// Its implementation is split by concern: AudioFrm.cpp (construction and
// layout), AudioFrmControl.cpp (the controller), AudioFrmCommands.cpp (menus,
// dialogs, exports, settings and close).

#include "analysis/Signal.h"
#include "app/AlertPlayer.h"
#include "app/AppTypes.h"
#include "app/AudioFrmServices.h"
#include "app/MenuList.h"
#include "app/TriggerSettings.h"
#include "audio/SignalIn.h"
#include "audio/SignalTimer.h"
#include "spectrum/SpectrumAnalyzer.h"
#include "vec/Vec.h"

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TAxisScaleTool;
class TColorBandTool;
class TColorLineTool;
class TFastLineSeries;
class TPointSeries;
class TSignalChart;
class TSpectrumChart;
class TSpectrumMarkTool;
struct TAudioSettings;

class TAudioFrm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* CloseQuestion = "Close Spectrum Analyser?";
    static constexpr const char* LineCountMessage = "FAnalLen = SpectrumAnalyzerForce.Length";

    explicit TAudioFrm(const TAudioFrmServices& services, QWidget* parent = nullptr);
    ~TAudioFrm() override;

    // --- controller operations ---------------------------------------------
    void SetBitsPerSample(int bits);
    void SetSampleRate(int rate);
    void SetSignalLength(int samples);
    void SetZeroPadding(int factor);
    void SetLogarithmic(bool on);
    void SetRecordingDevice(int index);
    void SetRecordingMode(TRecordingMode mode);
    void SetAveragingKind(TAveragingKind kind);
    void ApplyAcquisitionSettings();
    void ApplyTriggerSettings(const TTriggerSettings& s);
    void UpdateFrequencyRange(bool clear);
    void RestartAveraging(bool clear);
    void SetAverageCount(uint32_t n);
    void UpdateBufferSize();
    void ShowHzRes(double hzres);
    void ProcessCapture();
    bool IsClipped(const TVec& data) const;
    void AnalyseForceWindow(bool count);
    int ForcePosToIndex(double& pos) const;
    int SnapToLine(double& frequency) const;

    // --- operator commands (what the buttons, menus and keys do) ----------------
    void Start();        // BtnMonitor pressed down
    void StopRecording(); // BtnMonitor released
    void MonitorClicked(); // START or STOP by BtnMonitor's down state
    void ClickReset();     // BtnReset, whatever it shows
    void ClickResetAve();
    void KeyDown(int key); // Space and F6; other keys are ignored
    void Tick();           // one main-loop period
    void MarkerDrag();     // SignalMarkerForce moves
    void MarkerEndDrag();  // SignalMarkerForce released
    // The check items act on their new check state.
    void ShowSpectrumMarkerChanged();
    void LogFrequencyChanged();
    void SelectSampleRateItem(int index);
    void SelectSignalLengthItem(int index);
    void SelectWindow(TSignalWindowType type);
    void SelectZeroPadding(int factor);
    void ShowAveragingDialog();
    void ShowTriggerDialog();
    void ShowDeviceDialog();
    void ShowListEditor(bool isSignalLength);
    void SaveSpectrum();  // BtnSaveFRF
    void SaveAudioToWav(); // "Save audio to wav"
    // The exports without their dialogs. filterIndex: 1 ".avC", 2 ".csv".
    void SaveSpectrumTo(const QString& path, int filterIndex);
    void SaveAudioTo(const QString& path);
    // "Open wav file": a recording run through the capture path as line
    // input (AudioFrmWavFile.cpp, WavFileRun.h).
    void OpenWavFile();
    // "Save averaged spectrum": the spectrum as the chart shows it, one
    // "frequency,amplitude" row per line.
    void SaveAveragedSpectrum();
    void SaveAveragedSpectrumTo(const QString& path);
    // SetSampleRate, with the sample-rate button showing the rate (added to
    // the list when it is not there).
    void SelectSampleRate(int rate);
    // Raised for every processed capture, after the clip test, the analysis
    // and the count, before the recorder is re-armed.
    std::function<void()> OnCaptureProcessed;

    // --- state, for the settings, the exports and tests ----------------------------
    TRecordingMode RecordingMode() const { return FRecordingMode; }
    double ScaleFactor() const { return FScaleFactor; }
    int SigLenSamples() const { return FSigLenSamples; }
    int AnalLen() const { return FAnalLen; }
    int SamplesPerSec() const { return FSamplesPerSec; }
    int ZeroPadding() const { return FZeroPadding; }
    double HzRes() const { return FHzRes; }
    double StartFrequency() const { return FStartFrequency; }
    double EndFrequency() const { return FEndFrequency; }
    bool BadCapture() const { return FBadCapture; }
    double PosFullScale() const { return FPosFullScale; }
    double NegFullScale() const { return FNegFullScale; }
    int BitsPerSample() const { return FBitsPerSample; }
    TAveragingKind AveragingKind() const { return FAveragingKind; }
    TResetMode ResetMode() const { return FResetMode; }
    void SetResetMode(TResetMode m) { FResetMode = m; }
    int MaxAverages() const { return FMaxAverages; }
    void SetMaxAverages(int n) { FMaxAverages = n; }
    uint32_t AverageCount() const { return FAverageCount; }
    const TTriggerSettings& TriggerSettings() const { return FTriggerSettings; }
    bool Logarithmic() const { return FLogarithmic; }
    double ForcePos() const { return FForcePos; }
    double SigDuration() const { return FSigDuration; }
    int ForceIndex() const { return FForceIndex; }
    const TVec& RawSignal() const { return FRawSignal; }
    int RecordingDevice() const { return FRecordingDevice; }
    bool Created() const { return FCreated; }
    bool AudioAlerts() const { return FAudioAlerts; }
    bool AutoReject() const { return FAutoReject; }
    const TMenuList& SigLenList() const { return FSigLenList; }
    const TMenuList& SampleRateList() const { return FSampleRateList; }
    const TAudioFrmServices& Services() const { return FServices; }
    // The settings as the store would receive them now.
    TAudioSettings CurrentSettings() const;

    // --- components ---------------------------------------------------------------------
    TSignal SignalForce;
    TSignalIn SignalIn;
    TSpectrumAnalyzer SpectrumAnalyzerForce;
    TSignalTimer SignalTimer;
    TAlertPlayer AlertPlayer;

    // --- controls -----------------------------------------------------------------------------
    QWidget* PanelMain = nullptr;
    QSplitter* Splitter1 = nullptr;
    TSpectrumChart* SpectrumChartAve = nullptr;
    TSignalChart* SignalChartForce = nullptr;
    std::unique_ptr<TFastLineSeries> SeriesAverage;
    std::unique_ptr<TPointSeries> AveragedPointSeries;
    std::unique_ptr<TFastLineSeries> SeriesForce;
    std::unique_ptr<TColorLineTool> SignalMarkerForce;
    std::unique_ptr<TColorBandTool> ForceColourBand;
    std::unique_ptr<TAxisScaleTool> ChartTool1;
    std::unique_ptr<TSpectrumMarkTool> AveragedSpectrumMark;
    QToolBar* ToolBarSettings = nullptr;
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
    QAction* Showspectrummarker1 = nullptr;
    QAction* LinearScale1 = nullptr;
    QAction* Logfrequency1 = nullptr;

    // Image index shown on a tool button (0 start, 1 stop, 2 searching,
    // 3 reset, 4 save).
    static int ButtonImage(const QToolButton* button);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void BuildCharts();
    void BuildToolBar();
    void BuildMenus();
    void SetButtonImage(QToolButton* button, int image);
    void ShowAmplitudeUnits(); // the spectrum axis title follows the dB switch
    void SetReset(const QString& caption, int image, bool enabled); // image -1: unchanged
    void FormCreate();
    void LoadDataFiles();
    void LoadStoreSettings(double& forcePos, TAveragingKind& kind);
    void SaveStoreSettings();
    void RebuildMenu(bool isSignalLength);
    void SelectOrAdd(bool isSignalLength, int value);
    void ShowListItem(bool isSignalLength, int index);
    void WriteTailToSeries();
    void LineCountCheck();
    void RearmAfterCapture();
    void WaitForManualReset();
    void FinishFiniteAveraging();
    void PlayAlert(TAlertKind kind);
    void ShutDown();
    // Runs an operator command; an exception shows its message in an error
    // box instead of leaving the event loop.
    void Guard(const std::function<void()>& f);

    TAudioFrmServices FServices;
    TRecordingMode FRecordingMode = rmCapture;
    double FScaleFactor = 100.0 / 32767.0;
    TMenuList FSigLenList, FSampleRateList;
    double FStartFrequency = 0, FEndFrequency = 22050;
    int32_t FSigLenSamples = 32768;
    int32_t FAnalLen = 16384;
    int32_t FSamplesPerSec = 44100;
    int32_t FZeroPadding = 1;
    double FHzRes = 44100.0 / 32768.0;
    bool FBadCapture = false;
    double FPosFullScale = 32767, FNegFullScale = -32768;
    uint16_t FBitsPerSample = 16;
    TAveragingKind FAveragingKind = akLinearFinite;
    TResetMode FResetMode = rsManual;
    int32_t FMaxAverages = 10;
    uint32_t FAverageCount = 0;
    TTriggerSettings FTriggerSettings;
    bool FLogarithmic = true;
    double FForcePos = 0;
    double FSigDuration = 0;
    int32_t FForceIndex = 0;
    TVec FRawSignal;
    int32_t FRecordingDevice = -1;
    bool FCreated = false;
    bool FAudioAlerts = false;
    bool FAutoReject = false;
    bool FShutDown = false;
    bool FInTick = false;
    int FSpectrumChartHeight = 243; // applied to the splitter once laid out
    bool FShown = false;
};
