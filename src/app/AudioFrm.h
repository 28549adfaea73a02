#pragma once
// TAudioFrm: the main window, "Spectrum analyser": the view of a measurement
// session (measure/MeasureSession.h). The session records, analyses, counts
// and re-arms; the window maps its state onto the buttons, menus and status
// texts, draws its signal and spectrum, plays its alerts, and turns the
// operator's clicks, keys and dialogs into session operations.
//
//   TAudioFrmServices services{&devices, &timers, &poster};
//   TAudioFrm frm(services);   // runs the start-up sequence
//   frm.show();
//
// The session is public (Session): what it keeps, the window does not
// repeat. The controls are one record (W, AudioFrmWidgets.h); the services
// it is given, another (AudioFrmServices.h). Its implementation is split by
// concern:
//   AudioFrm.cpp          construction and layout
//   AudioFrmControl.cpp   the session's state on the controls, the operator's
//                         commands passed to it
//   AudioFrmCommands.cpp  dialogs, exports, the view's switches
//   AudioFrmSettings.cpp  start-up, the data files, the settings store, the
//                         sample-rate and signal-length menus
//   AudioFrmFrf.cpp       the FRF measurement: its charts, modes, channels
//                         dialog and saves
//   AudioFrmTest.cpp      a modal test open: its menu, the Points panel, the
//                         points saved into it
//   AudioFrmModal.cpp     the modal view: its fit, FRF files opened for it,
//                         modes exported and kept in the test
//   AudioFrmWavFile.cpp   "Open wav file" and "Save averaged spectrum"

#include "app/AlertPlayer.h"
#include "app/AppTypes.h"
#include "app/AudioFrmServices.h"
#include "app/AudioFrmWidgets.h"
#include "app/MenuList.h"
#include "measure/MeasureSession.h"
#include "measure/SessionObserver.h"
#include "measure/TriggerSettings.h"
#include "spectrum/ModeFinder.h"

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QToolButton;
class TLiveFit;
class TFrfSet;
class TModalTest;
class TTestAcquisition;
struct TNewTestRequest;
struct TAveragingDialogData;
struct TAudioSettings;
class TSettingsStore;

class TAudioFrm : public QMainWindow, private TSessionObserver {
    Q_OBJECT
public:
    static constexpr const char* CloseQuestion = "Close Spectrum Analyser?";
    static constexpr const char* LineCountMessage = TMeasureSession::LineCountMessage;

    explicit TAudioFrm(const TAudioFrmServices& services, QWidget* parent = nullptr);
    ~TAudioFrm() override;

    // --- settings the window has a part in (the chart redrawn, the device's name
    // kept); the others are the session's own: Session.SetSampleRate, ...
    void SetLogarithmic(bool on);
    // The device is remembered by its name too, and found by it again at START.
    void SetRecordingDevice(int index);

    // --- operator commands (what the buttons, menus and keys do) ----------------
    void Start();        // BtnMonitor pressed down
    void StopRecording(); // BtnMonitor released
    void MonitorClicked(); // START or STOP by BtnMonitor's down state
    void ClickReset();     // BtnReset, whatever it shows
    void ClickResetAve();
    void KeyDown(int key); // Space and F6; other keys are ignored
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
    // input (AudioFrmWavFile.cpp, measure/FileRun.h).
    void OpenWavFile();
    // "Save averaged spectrum": the spectrum as the chart shows it, one
    // "frequency,amplitude" row per line.
    void SaveAveragedSpectrum();
    void SaveAveragedSpectrumTo(const QString& path);
    // --- the FRF measurement (AudioFrmFrf.cpp) ----------------------------------
    // "Spectrum" or "FRF". FRF is refused, with the reason, on a device with
    // fewer than two input channels, with continuous recording, or while
    // recording; nothing changes then.
    void SelectMeasurement(TMeasurement m);
    // "Settings -> Channels and calibration".
    void ShowChannelsDialog();
    // The FRF options, checked against the session's settings first. A
    // channel table in use stays in use.
    void SetFrfOptions(const TFrfOptions& o);
    // Several channels: the table that takes the place of the options' two
    // inputs, or none to go back to them. Raises, changing nothing, naming
    // the row of a table that cannot measure.
    void SetChannelTable(const std::optional<TChannelTable>& table);
    // The table in use, or none when the session measures the options' two
    // inputs.
    std::optional<TChannelTable> ChannelTableInUse() const;
    // Both at once: neither changes when one is refused. A table in use
    // given again with the same options changes nothing.
    void SetChannels(const TFrfOptions& o, const std::optional<TChannelTable>& table);
    // The response the FRF charts show (in table order), or AllResponses:
    // every |H| together, the first with its phase and coherence.
    static constexpr int AllResponses = -1;
    void SelectResponse(int r);
    int ShownResponse() const { return FShownResponse; }
    // How the window names response r: "node 4 +Y".
    QString ResponseName(int r) const;
    // The averaged FRF: filterIndex TSaveDialogs::FrfFilterCsv or FrfFilterUff.
    void SaveFrf();
    void SaveFrfTo(const QString& path, int filterIndex);
    // The modes found in the FRF on show (table and marks). The modal fit
    // of a new average runs on a worker: they change when it is done.
    const std::vector<TMode>& Modes() const { return FModes; }
    // A fit of the FRF on show waiting or running.
    bool LiveFitBusy() const;
    // Blocks until no fit waits or runs; its result is then queued on the
    // poster (tests, the headless run).
    void WaitForLiveFit();
    static constexpr const char* FrfChannelsMessage =
        "An FRF needs a recording device with two input channels (force and response): ";

    // --- the modal test (AudioFrmTest.cpp) ---------------------------------------
    // "File -> New test...", "Open test...", "Close test". While a test is
    // open the window measures its points in FRF mode: each counted hit goes
    // to the current point, which is saved into the test once it has its
    // hits; the settings that define the frequency axis are the test's.
    void NewTest();
    // False when the operator kept what was unsaved (Cancel); raises when
    // the test cannot be made.
    bool CreateTest(const TNewTestRequest& request);
    void OpenTest();
    void OpenTestAt(const QString& folder);
    void CloseTest();
    // Makes node the point measured now (measured before: its FRF is
    // replaced once the new one has all its hits).
    void MeasurePoint(int node);
    void SetAutoAdvance(bool on);
    void SetOverlayMeasured(bool on);
    const TModalTest* Test() const { return FTest.get(); }
    int CurrentPoint() const;
    // The folder "New test..." proposes after a test in last: a sibling
    // named after it with the next free number. Empty for none.
    static QString NextTestFolder(const QString& last);
    // Why a setting that defines the frequency axis cannot change now.
    static std::string TestAxisMessage(const char* setting);

    // --- the modal view (AudioFrmModal.cpp) ---------------------------------------
    // "Modal" in the measurement selector: the modal fit of what is loaded:
    // FRF files opened with "File -> Open FRFs...", else the open test's
    // measured points (drawn on its geometry), else the FRF average. Raises
    // NothingToFitMessage when there is nothing.
    void ShowModal();
    bool ModalShown() const { return FModalShown; }
    void OpenFrfs();
    void OpenFrfsFrom(const QStringList& paths);
    // The modes as UFF at path and their shapes as CSV beside it
    // (NAME.uff, NAME-shapes.csv).
    void ExportModes();
    void ExportModesTo(const QString& uffPath);
    // "File -> Keep fit in test": the modal view's fit of the open test kept
    // in it as "harkon3 test fit" keeps one (modes/fitN and the manifest's
    // entry), made again with its picks when the test is shown again.
    void KeepFit();
    static constexpr const char* NothingToFitMessage =
        "Nothing to fit yet: measure an FRF, open a test with measured points, or open FRF "
        "files (File → Open FRFs…).";

    // SetSampleRate, with the sample-rate button showing the rate (added to
    // the list when it is not there).
    void SelectSampleRate(int rate);

    // The input in use, as the status bar names it; simulated says whether it
    // records no real input.
    QString InputName(bool& simulated) const;

    // --- state, for the settings, the exports and tests ----------------------------
    // (the measurement's own state is the session's: Session.SamplesPerSec(), ...)
    const TMenuList& SigLenList() const { return FSigLenList; }
    const TMenuList& SampleRateList() const { return FSampleRateList; }
    const TAudioFrmServices& Services() const { return FServices; }
    // The settings as the store would receive them now.
    TAudioSettings CurrentSettings() const;

    // --- the measurement ------------------------------------------------------------
    TMeasureSession Session;
    // Its components, by the names the window has always used.
    TSignal& SignalForce;
    TSignalIn& SignalIn;
    TSpectrumAnalyzer& SpectrumAnalyzerForce;
    TSignalTimer& SignalTimer;
    TAlertPlayer AlertPlayer;

    // --- controls -----------------------------------------------------------------------------
    // The controls, charts, series and tools, in one record.
    TAudioFrmWidgets W;

    // Image index shown on a tool button (0 start, 1 stop, 2 searching,
    // 3 reset, 4 save).
    static int ButtonImage(const QToolButton* button);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the session reports.
    void StateChanged() override;
    void AveragingKindChanged(TAveragingKind kind) override;
    void AverageCountChanged(uint32_t n) override;
    void SettingsChanged() override;
    void ForceWindowApplied() override;
    void CaptureProcessed(const TCaptureResult& c) override;
    void HitsChanged() override;
    void Message(const std::string& text) override;
    void Alert(TAlertKind kind) override;

    void BuildWindow();
    void BuildCharts();
    void BuildToolBar();
    void BuildMenus();
    void BuildFrfView();
    void BuildTestControls(QMenu* file);
    void BuildModalControls(QMenu* file);
    // The FRF average as a set of one FRF; raises NothingToFitMessage.
    TFrfSet AverageAsFrfSet() const;
    void HideModal();
    // The modal view follows a test just opened (or made): its points, or
    // nothing while none is measured.
    void FollowOpenedTest();
    // The view's fit of the test is no longer the open test's (closed):
    // hidden when shown.
    void ForgetTestFit();
    // What the view fits and whether the test keeps it, and the actions
    // that depend on it.
    void ShowModalState();
    // Raises TestAxisMessage(setting) while a test is open.
    void CheckNoTest(const char* setting) const;
    void StartTest(TModalTest test);
    // With a test open: raises when the averaging dialog asks to change
    // what the test holds, and returns true (only the reset mode changes).
    bool TestHoldsAveraging(const TAveragingDialogData& before,
                            const TAveragingDialogData& asked) const;
    // Closes the test without asking.
    void DropTest();
    // Before what `doing` names discards them: the hits of the test's point
    // not yet saved, else an FRF average not saved, asked about (Save /
    // Discard / Cancel) and saved when the answer is Save. False on Cancel;
    // asked tells whether there was a question.
    bool MayDiscard(const QString& doing, bool* asked = nullptr);
    // The current point's hits not yet saved, asked about alone (Save /
    // Discard / Cancel) before doing; false on Cancel.
    bool MayLeavePoint(const QString& doing, bool* asked = nullptr);
    TSaveAnswer AskSave(const QString& text);
    void RestoreBeforeTest();
    // After a capture or a verdict: saves the current point once it has its
    // hits (run from the event loop, outside the session's reports).
    void PostTestUpdate();
    void UpdateTest();
    void ShowPoints();
    void ShowOverlay();
    // The simulated beam's hammer or accelerometer to the point measured now.
    void PlaceSimulatedBeam(int node);
    // The measurement on the controls: which upper chart, the time area's
    // axes, the selector's caption.
    void ShowMeasurement();
    // FRF mode: the estimator's FRF, the modes and the last capture's force
    // and response on the charts.
    void ShowFrf();
    // The hit list's dock at its remembered size, within its share of the
    // window, so the charts keep their room.
    void SizeHitList();
    void ShowFrfSignals();
    void ShowModesTable();
    // The selector's items follow the session's responses; hidden with one.
    void ShowResponseSelector();
    // The modes marked on |H| of the response on show.
    void ShowModeMarks();
    // "All responses": every response's |H| drawn under the first.
    void ShowResponsesOverlay();
    // The live fit's modes of the FRF on show (its peaks when it found none).
    void ShowFitModes(std::vector<TMode> modes);
    // Raises FrfChannelsMessage when the recording device has fewer than
    // two input channels.
    void CheckFrfDevice() const;
    void SetButtonImage(QToolButton* button, int image);
    void ShowAmplitudeUnits(); // the spectrum axis title follows the dB switch
    void ShowWindowChoice();   // the window button: the window the measurement uses
    void ShowInput();          // the status bar names the input in use
    // The stored device, found by its name when it moved in the list; a
    // device that went away gives way to the default input, with a message.
    void ResolveStoredDevice(TAudioSettings& s);
    // The same at START, on the device list read again.
    void ResolveRecordingDevice();
    void FormCreate();
    void LoadDataFiles();
    void LoadStoreSettings(TAudioSettings& s);
    void SaveStoreSettings();
    void RebuildMenu(bool isSignalLength);
    void SelectOrAdd(bool isSignalLength, int value);
    void ShowListItem(bool isSignalLength, int index);
    // The data files, the settings store and the message boxes, as the
    // services direct.
    QString DataFile(const char* name) const;
    TSettingsStore SettingsStore() const;
    void ShowMessage(const QString& text);
    void ShowError(const QString& text);
    bool Confirm(const QString& text);
    void ShutDown();
    // Runs an operator command; an exception shows its message in an error
    // box instead of leaving the event loop. The controls show the session's
    // state afterwards either way.
    void Guard(const std::function<void()>& f);

    TAudioFrmServices FServices;
    TMenuList FSigLenList, FSampleRateList;
    QString FRecordingDeviceName; // of the chosen device; empty for the default
    bool FShutDown = false;
    int FSpectrumChartHeight = 243; // applied to the splitter once laid out
    bool FShown = false;
    int FHitListSize = 0; // remembered height (below) or width (beside); 0: default
    std::vector<TMode> FModes;
    int FShownResponse = 0;             // or AllResponses
    std::unique_ptr<TLiveFit> FLiveFit; // null without a poster: the fit runs in place
    bool FFileRunning = false; // a recording runs through the capture path
    bool FFrfOnShow = false;                     // the FRF view is the one laid out
    static constexpr int FrfUpperShare = 66;      // percent of the height for the FRF charts
    bool FSplitterDragged = false;                // the operator set the division himself
    // The settings a test replaced, back when it closes.
    struct TBeforeTest {
        TAcquisitionSettings Acquisition;
        TTriggerSettings Trigger;
        TFrfOptions Frf;
        std::optional<TChannelTable> Table;
        TSignalWindowType Window = wtRectangular;
        TMeasurement Measurement = mtSpectrum;
    };
    std::optional<TBeforeTest> FBeforeTest;
    std::unique_ptr<TModalTest> FTest;
    std::unique_ptr<TTestAcquisition> FAcquisition;
    bool FOverlayMeasured = false;
    bool FTestUpdatePosted = false;
    QString FLastTestFolder;
    QString FLastTestPoints, FLastTestLines; // of the last test made
    bool FModalShown = false;
    bool FAverageSaved = false; // the FRF average on show is in a file
    QStringList FOpenedFrfs; // FRF files for the modal view
    // The test's revision the modal view's fit was made from; -1: the view
    // holds no fit of the open test.
    int FModalTestRevision = -1;
    bool FFitUnkept = false;   // the view's fit of the test is not the one it keeps
    bool FFillingModal = false; // the view is being filled, not worked on by hand
    QString FModalSource;      // what the view fits, in words
};
