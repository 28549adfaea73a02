#pragma once
// TMeasureSession: one impulse measurement, without any window. It owns the
// recorder, the signal each capture is copied into, the spectrum analyser and
// the 100 ms tick, and runs the capture and continuous loops: each tick it
// polls the recorder, processes a complete capture (clip test, force window,
// analysis, count, alert) and moves the re-arming state on. What it does is
// reported to an observer; the window is one, the headless and batch runs
// drive it directly.
//
// Its code is in three files: MeasureSession.cpp (construction, settings,
// the switch between spectrum and FRF), MeasureSessionHits.cpp (the data
// path: where a capture goes, the average, the hit store and the rebuilds)
// and MeasureSessionLoop.cpp (the tick, START/STOP and the re-arming
// states).
//
//   TMeasureSession s(&devices, &timers, &poster);
//   s.SetObserver(&view);
//   s.Apply(settings);          // the stored or first-start settings
//   s.Start();                  // raises when the device cannot start
//   ... ticks arrive through the poster ...
//   s.Stop();

#include "analysis/Signal.h"
#include "audio/SignalIn.h"
#include "audio/SignalTimer.h"
#include "measure/AcquisitionSettings.h"
#include "measure/ChannelTable.h"
#include "measure/FrfOptions.h"
#include "measure/HitStore.h"
#include "measure/MeasureTypes.h"
#include "measure/SessionObserver.h"
#include "measure/TriggerSettings.h"
#include "spectrum/FrfEstimator.h"
#include "spectrum/SpectrumAnalyzer.h"
#include "spectrum/SpectrumStats.h"
#include "vec/Vec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class TPoster;
class TTimerService;
class TWaveInService;

class TMeasureSession {
public:
    static constexpr const char* LineCountMessage = "FAnalLen = SpectrumAnalyzerForce.Length";
    static constexpr const char* DeviceStoppedMessage =
        "The recording device stopped delivering audio: ";
    // How long a recording device may deliver nothing before it counts as
    // failed.
    static constexpr int StallMs = 2000;

    TMeasureSession(TWaveInService* devices, TTimerService* timers, TPoster* poster);
    ~TMeasureSession();
    TMeasureSession(const TMeasureSession&) = delete;
    TMeasureSession& operator=(const TMeasureSession&) = delete;

    void SetObserver(TSessionObserver* observer) { FObserver = observer ? observer : &FNoObserver; }

    // The devices, timers and poster it runs on; a file run swaps them for
    // its own and puts them back. Only while stopped.
    void SetServices(TWaveInService* devices, TTimerService* timers, TPoster* poster);
    TWaveInService* Devices() const { return FDevices; }
    TTimerService* Timers() const { return FTimers; }
    TPoster* Poster() const { return FPoster; }

    // --- settings -----------------------------------------------------------------------
    // Every setting of the record at once, in the order a start-up needs;
    // the signal and the average start from zero.
    void Apply(const TAcquisitionSettings& s);
    // The settings as they are now.
    TAcquisitionSettings Settings() const;

    void SetBitsPerSample(int bits);
    void SetSampleRate(int rate);
    void SetSignalLength(int samples);
    void SetZeroPadding(int factor);
    // Re-expresses the average in dB or linear units; nothing is analysed
    // or counted again.
    void SetLogarithmic(bool on);
    void SetRecordingDevice(int index);
    void SetRecordingMode(TRecordingMode mode);
    void SetAveragingKind(TAveragingKind kind);
    void SetResetMode(TResetMode m) { FSettings.ResetMode = m; }
    void SetMaxAverages(int n);
    void SetAudioAlerts(bool on) { FSettings.AudioAlerts = on; }
    void SetAutoReject(bool on) { FSettings.AutoReject = on; }
    // A capture whose force shows a second hit is neither analysed nor
    // counted, as a clipped one is with auto reject.
    void SetRejectDoubleHits(bool on) { FSettings.RejectDoubleHits = on; }
    // The spectrum's window. An average in progress was built with the window
    // before: it stays on show, with its hits, until the next capture is
    // analysed, which starts a new average and a new hit list with the new
    // window (as "Reset Ave" does). With nothing averaged it applies at once.
    // An FRF always uses the rectangular window; the choice waits for the
    // spectrum measurement.
    void SetWindow(TSignalWindowType type);
    // The operator's choice for the spectrum.
    TSignalWindowType SpectrumWindow() const { return FSpectrumWindow; }
    // The window the measurement uses: the rectangular in FRF mode.
    TSignalWindowType WindowInUse() const {
        return FMeasurement == mtFrf ? wtRectangular : FSpectrumWindow;
    }
    void SetFrequencyRange(double start, double end);
    // In FRF mode, the top of the frequency range the FRF is shown over
    // when the operator chose it (a zoom, every line): a hit's force is
    // judged soft against it. 0: the range follows the hammer's band (or
    // nothing is shown yet), no hit is judged soft. Never set (a batch
    // run): the end of the range set.
    void SetFrfShownTop(double hz) { FFrfShownTop = hz; }
    void ApplyTriggerSettings(const TTriggerSettings& s);
    // The force-window marker (seconds) at the end of a drag: the average is
    // rebuilt from every kept, accepted capture cut with the new window; the
    // count does not change. The same position does nothing.
    void SetForcePos(double seconds);
    // Pushes every acquisition setting into the components.
    void ApplyAcquisitionSettings();
    void UpdateFrequencyRange(bool clear);
    void RestartAveraging(bool clear);
    // After a file run: the file's rate and bit depth stay in force for the
    // result on show and its saves, and these (the session's own) come back
    // at the next START, "Reset Ave" or change of an acquisition setting.
    // Settings() reports them meanwhile.
    void HoldOwnFormat(int rate, int bits);
    bool HoldingFileFormat() const { return FHoldingFile; }
    // The own rate and depth again, now.
    void RestoreOwnFormat();
    // The start-up sequence has ended: analyses now redraw the capture.
    void SetCreated(bool on) { FCreated = on; }

    // Stops the timer and the recorder for good: nothing ticks or delivers a
    // buffer afterwards.
    void ShutDown();

    // --- impact (FRF) measurement --------------------------------------------------------
    // In FRF mode the recorder takes the channel table's channels from one
    // trigger on its force channel; the force is analysed as in the spectrum
    // mode (its clip test, force window, spectrum and count), every channel
    // is screened, and each counted capture, the force and every response,
    // also joins the FRF estimator. The responses are scaled as the force
    // is; the force window cuts the force only.
    static constexpr const char* FrfWindowMessage =
        "An FRF uses the rectangular window: a spectrum window would bury the hammer's pulse "
        "at the start of the capture";
    static constexpr const char* FrfContinuousMessage =
        "Continuous recording does not apply to an FRF: it is measured from triggered captures";
    // Spectrum (the default) or FRF; only while not recording. FRF raises,
    // changing nothing, with continuous recording, peak hold, or options that
    // make no FRF with the session's settings. The average, its hits and the
    // last capture of the measurement left are kept, and the other
    // measurement's come back as they were, unless a setting they depend on
    // (rate, length, zero padding, averaging kind or number, the spectrum's
    // window, the FRF options) changed meanwhile: then that one starts from
    // zero.
    void SetMeasurement(TMeasurement m);
    TMeasurement Measurement() const { return FMeasurement; }
    // Raises, changing nothing, on options that make no FRF with the
    // session's settings; in FRF mode the average starts from zero. The
    // channel table becomes the options' own two-channel one
    // (TChannelTable::FromFrfOptions).
    void SetFrfOptions(const TFrfOptions& options);
    // The options (their FRF type, estimator and exponential window) with
    // the table that says what each input carries, in one step: checked
    // together, and allowed while recording as long as the table reads as
    // many inputs as the one in use (the recorder's channels stay open as
    // they are). Raises, changing nothing, as the two calls would.
    void SetFrfOptions(const TFrfOptions& options, const TChannelTable& table);
    const TFrfOptions& FrfOptions() const { return FFrfOptions; }
    // What each input carries: the force, the responses and their
    // calibration. It takes the place of the options' channels, nodes,
    // directions and calibration (their FRF type, estimator and exponential
    // window still apply). Only while not recording; raises, changing
    // nothing, with a message naming the row, on a table that cannot
    // measure (TChannelTable::Validate); START refuses one that asks for
    // more inputs than the device has. In FRF mode the recorder opens the
    // table's channels, triggers on its force, and the average starts from
    // zero.
    void SetChannelTable(const TChannelTable& table);
    const TChannelTable& ChannelTable() const { return FChannelTable; }
    // A table of its own set, not the options' two channels.
    bool OwnChannelTable() const {
        return !(FChannelTable == TChannelTable::FromFrfOptions(FFrfOptions));
    }
    // What the estimator is configured with: the options, the table's
    // calibration of every response, and the session's length, zero padding,
    // rate and averaging kind.
    TFrfSettings FrfSettings() const;
    // Responses per capture: the table's response rows.
    int ResponseCount() const { return int(FResponseRows.size()); }
    // The last capture's response r (in table order), uncut, percent of full
    // scale; empty in the spectrum mode.
    const TVec& RawResponse(int r = 0) const;

    // --- the hits of the average ---------------------------------------------------------
    // Every capture since the average began, with its quality record, and
    // the raw captures of the newest ones within the store's budget.
    const std::deque<THitRecord>& Hits() const { return FHits.Records(); }
    const THitStore& HitStore() const { return FHits; }
    // Bytes of raw capture kept for review (THitStore::DefaultBudget unless
    // set); a smaller budget lets the oldest go at the next capture.
    void SetHitStoreBudget(size_t bytes) { FHits.SetBudget(bytes); }
    // Takes the capture with this index (TCaptureResult::Index) out of the
    // average or puts it back, and rebuilds the average from the accepted
    // hits as a fresh run would: each cut with the force window as it is
    // now, in the order they came. A finished finite average that loses a
    // hit opens again. Raises when the capture is not in the list or its raw
    // capture is no longer kept.
    void SetHitAccepted(int captureIndex, bool accepted);
    // Captures (TCaptureResult::Index) to leave out on arrival as if they
    // were rejected, so that later ones count in their place.
    void SetExcludedCaptures(std::vector<int> indices);

    // --- operator commands ---------------------------------------------------------------
    // START: recording runs (and stays shown as running when the device
    // fails to start, which raises).
    void Start();
    // STOP: the average stays.
    void Stop();
    // The re-arm control, whatever it shows.
    void Rearm();
    // "Reset Ave".
    void ResetAverage() { RestartAveraging(true); }
    // One period of the loop.
    void Tick();
    // A capture the recorder has just copied into SignalForce (raw units).
    void ProcessCapture();
    // Raised for every processed capture after the observer heard of it (a
    // file run listens here while a window observes).
    std::function<void(const TCaptureResult&)> OnCapture;

    // --- state ----------------------------------------------------------------------------
    TSessionState State() const { return FState; }
    bool Recording() const { return FRecording; }
    bool RecorderRunning() const { return FRecorderRunning; }
    bool CanSave() const { return FCanSave; }
    bool CanResetAverage() const { return FCanResetAverage; }
    TResetCaption ResetCaption() const { return FResetCaption; }
    int ResetImage() const { return FResetImage; }
    bool ResetEnabled() const { return FResetEnabled; }

    TRecordingMode RecordingMode() const { return FRecordingMode; }
    double ScaleFactor() const { return FScaleFactor; }
    int SigLenSamples() const { return FSettings.SigLenSamples; }
    int AnalLen() const { return FAnalLen; }
    int SamplesPerSec() const { return FSettings.SamplesPerSec; }
    int ZeroPadding() const { return FSettings.ZeroPadding; }
    double HzRes() const { return FHzRes; }
    double StartFrequency() const { return FSettings.StartFrequency; }
    double EndFrequency() const { return FSettings.EndFrequency; }
    bool BadCapture() const { return FBadCapture; }
    double PosFullScale() const { return FPosFullScale; }
    double NegFullScale() const { return FNegFullScale; }
    int BitsPerSample() const { return FSettings.BitsPerSample; }
    TAveragingKind AveragingKind() const { return FSettings.AveragingKind; }
    TResetMode ResetMode() const { return FSettings.ResetMode; }
    int MaxAverages() const { return FSettings.MaxAverages; }
    uint32_t AverageCount() const { return FAverageCount; }
    const TTriggerSettings& TriggerSettings() const { return FTriggerSettings; }
    bool Logarithmic() const { return FSettings.Logarithmic; }
    double ForcePos() const { return FSettings.ForcePos; }
    double SigDuration() const { return FSigDuration; }
    int ForceIndex() const { return FForceIndex; }
    const TVec& RawSignal() const { return FRawSignal; }
    int RecordingDevice() const { return FSettings.RecordingDevice; }
    bool Created() const { return FCreated; }
    bool AudioAlerts() const { return FSettings.AudioAlerts; }
    bool AutoReject() const { return FSettings.AutoReject; }
    bool RejectDoubleHits() const { return FSettings.RejectDoubleHits; }
    int CaptureCount() const { return FCaptureIndex; }

    bool IsClipped(const TVec& data) const;
    // Smallest and largest value of a real vector; false when it is empty.
    static bool MinMax(const TVec& data, double& lo, double& hi);
    int ForcePosToIndex(double& pos) const;
    int SnapToLine(double& frequency) const;

    // --- components ---------------------------------------------------------------------
    TSignal SignalForce;
    TSignalIn SignalIn;
    TSpectrumAnalyzer SpectrumAnalyzerForce;
    TSignalTimer SignalTimer;
    // FRF mode only: the estimator, one force and ResponseCount() responses.
    TFrfEstimator Frf;

private:
    // A measurement put aside by a switch to the other one.
    struct TKeptMeasurement {
        bool Valid = false;
        // What the average depends on, as it was built.
        int SamplesPerSec = 0, SigLenSamples = 0, ZeroPadding = 0, MaxAverages = 0;
        TAveragingKind AveragingKind = akLinearFinite;
        TSignalWindowType Window = wtRectangular;
        TFrfOptions FrfOptions;
        TChannelTable ChannelTable;
        int ForceIndex = 0;
        TSpectrumStats::TState Stats, Base;
        TFrfEstimator Frf, FrfBase;
        THitStore Hits;
        TVec RawSignal;
        std::vector<TVec> RawResponses;
        uint32_t AverageCount = 0;
        bool CanSave = false;
    };
    void KeepMeasurement(TKeptMeasurement& k);
    // False (and k dropped) when a setting the kept average depends on
    // changed since.
    bool RestoreMeasurement(TKeptMeasurement& k);
    // A window chosen while an average was in progress: the new average
    // begins now, with its own hit list.
    void ApplyPendingWindow();

    void SetState(TSessionState s);
    void SetReset(TResetCaption caption, int image, bool enabled); // image -1: unchanged
    void SetAverageCount(uint32_t n);
    // Zeroes the capture from the force index on and analyses it; count:
    // a new capture joins the average.
    void AnalyseForceWindow(bool count);
    // The average again from the base and the kept, accepted captures, each
    // cut with the force window as it is now; the capture on show stays.
    void Rebuild();
    // The hit list starts over with the average as it is now as its base.
    void ResetHits();
    // Makes room for a capture of `bytes`; the captures that leave the store
    // are folded into the base first (folded: some were, and the analyser's
    // output and SignalForce show the last of them). False when it cannot be
    // held at all.
    bool MakeRoom(size_t bytes, bool& folded);
    // Analyses one kept capture into the analyser and the estimator as a
    // new capture; true when it counted.
    bool Replay(const TVec& force, std::span<const TVec> responses);
    // The last capture's responses as the estimator and the store take
    // them: none in the spectrum mode.
    std::span<const TVec> Responses() const {
        return FMeasurement == mtFrf ? std::span<const TVec>(FRawResponses)
                                     : std::span<const TVec>();
    }
    // A finished finite average that lost a hit offers the re-arm again;
    // one that is complete again finishes.
    void AfterRebuild();
    void CutForceWindow();
    // FRF mode: sizes the response signals and (re)configures the estimator.
    void ConfigureFrf();
    // The estimator's settings for these options and this table.
    TFrfSettings FrfSettingsFor(const TFrfOptions& options, const TChannelTable& table) const;
    void CheckFrf(TMeasurement m, const TFrfOptions& options, const TChannelTable& table) const;
    // The session's length, zero padding, rate and averaging, as the
    // estimator takes them.
    TFrfSettings BaseFrfSettings() const;
    // Takes the table and its response rows.
    void TakeChannelTable(const TChannelTable& table);
    // SetFrfOptions once the table is known to be one: checked with the
    // options, then both taken.
    void TakeFrfOptions(const TFrfOptions& options, const TChannelTable& table);
    // Sizes a signal and a raw copy per response and points the capture at
    // them.
    void SizeResponses();
    // The recorder's channels and its trigger for the table in force (one
    // channel in the spectrum mode).
    void RouteChannels();
    // The screening of the last capture, every channel of the table.
    THitQuality AssessCapture(int n, double shownTopHz);
    void LineCountCheck();
    // After a processed capture: re-armed, waiting for the operator, or
    // finished, by the averaging kind and the reset mode.
    void MoveOnAfterCapture();
    void RearmAfterCapture();
    void WaitForManualReset();
    void FinishFiniteAveraging();
    void Alert(TAlertKind kind);
    // The device failed or went silent: said once, recording stops, the
    // average and the last capture stay.
    void DeviceFailed(const std::string& reason);
    // Counts ticks without a new frame; true once the device has been
    // silent for StallMs.
    bool Stalled();
    void Changed() { FObserver->StateChanged(); }
    void SettingsChanged() { FObserver->SettingsChanged(); }

    TSessionObserver FNoObserver;
    TSessionObserver* FObserver = &FNoObserver;
    TWaveInService* FDevices;
    TTimerService* FTimers;
    TPoster* FPoster;

    TSessionState FState = ssStopped;
    bool FRecording = false; // START pressed (also when the device then failed to start)
    bool FRecorderRunning = false;
    bool FCanSave = false;
    bool FCanResetAverage = false;
    TResetCaption FResetCaption = rcInactive;
    int FResetImage = 0;
    bool FResetEnabled = false;

    TRecordingMode FRecordingMode = rmCapture;
    double FScaleFactor = 100.0 / 32767.0;
    std::optional<double> FFrfShownTop;
    // The settings as they apply now (Settings() reports a file's own
    // format while it is held).
    TAcquisitionSettings FSettings;
    int32_t FAnalLen = FSettings.SigLenSamples / 2;
    double FHzRes = double(FSettings.SamplesPerSec) / FSettings.SigLenSamples;
    bool FBadCapture = false;
    double FPosFullScale = 32767, FNegFullScale = -32768;
    uint32_t FAverageCount = 0;
    TTriggerSettings FTriggerSettings;
    double FSigDuration = 0;
    int32_t FForceIndex = 0;
    TVec FRawSignal;
    bool FCreated = false;
    bool FProblemCapture = false; // clipped, or a double hit that is rejected
    int FCaptureIndex = 0;
    bool FShutDown = false;
    bool FInTick = false;
    int64_t FLastPosition = -1;
    int FStallTicks = 0;
    bool FHoldingFile = false;
    int FOwnRate = 0, FOwnBits = 0;

    // The hits of the average. The base is the average of the hits before the
    // oldest kept one: while anything is kept, the average is the base with
    // the kept, accepted hits folded in, in order; while nothing is, the
    // running average is all there is and the base is not used.
    THitStore FHits;
    TSpectrumStats::TState FBase, FScratch;
    TFrfEstimator FFrfBase;
    std::vector<int> FExcluded; // sorted

    TMeasurement FMeasurement = mtSpectrum;
    TFrfOptions FFrfOptions;
    TChannelTable FChannelTable = TChannelTable::FromFrfOptions(FFrfOptions);
    // The table's response rows in order, and a signal and a raw copy of
    // each (the signals and copies in FRF mode only).
    std::vector<TChannelRow> FResponseRows;
    std::vector<std::unique_ptr<TSignal>> FResponseSignals;
    std::vector<TVec> FRawResponses;
    // Where the recorder puts channel c of a capture: [c - 1], null for a
    // channel the table leaves unused.
    std::vector<TSignal*> FCaptureTargets;
    // Channel c's samples for the screening, [c - 1].
    std::vector<const double*> FScreenChannels;
    TSignalWindowType FSpectrumWindow = wtRectangular;
    // The analyser still has the window the average on show was built with.
    bool FWindowPending = false;
    // The measurement not on show, by TMeasurement.
    TKeptMeasurement FKept[2];
};
