/*
 * Sets up the recorder, force signal, spectrum analyser and tick timer, and keeps the settings and
 * their derived values in step with them. Each acquisition setter recomputes what depends on it
 * (analysis lines, frequency resolution, duration, full scale, buffer size) and ends in
 * UpdateFrequencyRange, which snaps the range and the force index and restarts the average.
 * Switching between spectrum and FRF parks the current average, hits and last capture in FKept and
 * brings the other back when its settings still match. FRF options and channel tables are checked
 * in full before any of them is taken.
 */
#include "measure/MeasureSession.h"

#include "platform/WaveInService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Ties to even, as every rounding of the measurement.
int RoundEven(double x) {
    // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

TMeasureSession::TMeasureSession(TWaveInService* devices, TTimerService* timers, TPoster* poster)
    : FDevices(devices), FTimers(timers), FPoster(poster) {
    SignalForce.SetName("SignalForce");
    SignalIn.SetName("SignalIn");
    SpectrumAnalyzerForce.SetName("SpectrumAnalyzerForce");
    SignalTimer.SetName("SignalTimer");

    // Recorder: one channel, a ring of twelve buffers, a single trigger on
    // either level with the pre-trigger delay placed by the user.
    SignalIn.SetWaveInService(devices);
    SignalIn.SetPoster(poster);
    SignalIn.SetChannelCount(1);
    SignalIn.SetSamplingFrequency(FSettings.SamplesPerSec);
    SignalIn.SetNumBuffers(12);
    // Replaced by SetBitsPerSample at the end of the constructor, which sets one second of samples
    // in bytes.
    SignalIn.SetBufferSize(15996);
    SignalIn.SetTriggerChannel(chLeft);
    SignalIn.SetTriggerDelay(30);
    SignalIn.SetTriggerPosition(tpUser);
    SignalIn.SetTriggerMode(trAboveBelow);
    SignalIn.SetTriggering(trSingle);
    SignalIn.SetWaveDevice(-1);
    // These handlers keep FRecorderRunning in step with the recorder; ShutDown clears them so that
    // a late start or stop never reaches a session being destroyed.
    SignalIn.OnStart = [this](TObject*) {
        FRecorderRunning = true;
        Changed();
    };
    SignalIn.OnStop = [this](TObject*) {
        FRecorderRunning = false;
        Changed();
    };

    SignalForce.SetLength(FSettings.SigLenSamples);
    SignalForce.SetSamplingFrequency(FSettings.SamplesPerSec);
    SignalForce.SetUsesInputs(false); // the recorder writes into it

    SpectrumAnalyzerForce.SetInput(&SignalForce);
    SpectrumAnalyzerForce.SetLogarithmic(true);
    SpectrumAnalyzerForce.SetLogType(ltRelative);
    SpectrumAnalyzerForce.SetScaleFactor(1);
    SpectrumAnalyzerForce.SetPhaseUnits(puRad);
    SpectrumAnalyzerForce.SetPhaseRange(prPiPi);
    SpectrumAnalyzerForce.SetDCDump(false);
    SpectrumAnalyzerForce.SetSidelobeAtt(40);
    SpectrumAnalyzerForce.SetWindow(wtRectangular);
    // These statistics settings are replaced by SetAveragingKind(akLinearFinite) below, which sets
    // linear averaging over MaxAverages.
    SpectrumAnalyzerForce.Stats().SetAverages(10);
    SpectrumAnalyzerForce.Stats().SetAveraging(avNone);
    SpectrumAnalyzerForce.Stats().SetCalcLimits(false);
    SpectrumAnalyzerForce.Stats().SetConfidenceInterval(99);

    SignalTimer.SetTimerService(timers);
    SignalTimer.SetPoster(poster);
    SignalTimer.SetEnabled(false);
    SignalTimer.SetInterval(100);
    SignalTimer.SetOnTimer([this](TObject*) { Tick(); });

    // Duration in seconds; for example, 4096 samples at 48000 Hz last about 0.0853 s. The force
    // marker starts at the end, index SigLenSamples - 1.
    FSigDuration = double(FSettings.SigLenSamples) / FSettings.SamplesPerSec;
    FSettings.ForcePos = FSigDuration;
    FForceIndex = FSettings.SigLenSamples - 1;
    // FAnalLen and FHzRes still hold their initialisers, SigLen / 2 and rate / SigLen, so their
    // product is half the rate: 24000 Hz at 48000 Hz.
    FSettings.EndFrequency = FAnalLen * FHzRes;
    SetBitsPerSample(16);
    FSettings.AveragingKind = akLinearInfinite; // so that the next line applies its row
    SetAveragingKind(akLinearFinite);
    // Builds FResponseRows from the default table taken from the default FRF options.
    TakeChannelTable(FChannelTable);
}

TMeasureSession::~TMeasureSession() {
    ShutDown();
}

void TMeasureSession::ShutDown() {
    // The destructor calls this again after any explicit ShutDown; the flag makes the second call
    // do nothing.
    if (FShutDown) return;
    FShutDown = true;
    // Nothing may tick or deliver a buffer once what they use is released.
    SignalTimer.SetEnabled(false);
    SignalIn.OnStart = nullptr;
    SignalIn.OnStop = nullptr;
    try {
        if (SignalIn.DeviceOpen() || SignalIn.Active()) SignalIn.Stop();
    } catch (const std::exception&) {
        // A device that fails while closing has nothing left to deliver.
    }
    // Releases the last capture's storage.
    FRawSignal.SetLength(0);
}

void TMeasureSession::SetServices(TWaveInService* devices, TTimerService* timers,
                                  TPoster* poster) {
    FDevices = devices;
    FTimers = timers;
    FPoster = poster;
    SignalIn.SetWaveInService(devices);
    SignalIn.SetPoster(poster);
    SignalTimer.SetTimerService(timers);
    SignalTimer.SetPoster(poster);
}

// --- settings ------------------------------------------------------------------------------------

void TMeasureSession::Apply(const TAcquisitionSettings& s) {
    // Checked before anything is written, so a refused record leaves the session as it was.
    if (FMeasurement == mtFrf && s.AveragingKind == akPeakHold)
        throw std::runtime_error("Peak hold does not apply to an FRF");
    const bool created = FCreated;
    // Cleared for the whole sequence so that analyses do not redraw and SetAveragingKind cannot
    // take its early return; the caller's value comes back at the end.
    FCreated = false;
    SetRecordingDevice(s.RecordingDevice);
    // The record as it is, but for the force window and the averaging kind:
    // they apply below, once the capture they work on is set up.
    const double forcePos = FSettings.ForcePos;
    const TAveragingKind kind = FSettings.AveragingKind;
    FSettings = s;
    FSettings.ForcePos = forcePos;
    FSettings.AveragingKind = kind;
    SpectrumAnalyzerForce.SetLogarithmic(s.Logarithmic);

    // Runs with the old force position and kind: rate, length, padding, depth and trigger are all
    // in place before the force window is analysed.
    ApplyAcquisitionSettings();
    AnalyseForceWindow(false);

    FSettings.ForcePos = s.ForcePos;
    // ForcePosToIndex clamps the stored position to the new duration in place.
    FForceIndex = ForcePosToIndex(FSettings.ForcePos);
    // The kind's row applies even when it is the kind in use.
    FSettings.AveragingKind = s.AveragingKind == akLinearFinite ? akLinearInfinite : akLinearFinite;
    SetAveragingKind(s.AveragingKind);
    FCreated = created;
    SettingsChanged();
    Changed();
}

TAcquisitionSettings TMeasureSession::Settings() const {
    TAcquisitionSettings s = FSettings;
    if (FHoldingFile) {
        s.SamplesPerSec = FOwnRate;
        s.BitsPerSample = FOwnBits;
    }
    return s;
}

void TMeasureSession::HoldOwnFormat(int rate, int bits) {
    // A file whose rate and depth equal the session's holds nothing: 48000/16 against 48000/16
    // leaves FHoldingFile false.
    FHoldingFile = rate != FSettings.SamplesPerSec || bits != FSettings.BitsPerSample;
    FOwnRate = rate;
    FOwnBits = bits;
}

void TMeasureSession::RestoreOwnFormat() {
    if (!FHoldingFile) return;
    // Cleared before the setters run, because each of them calls RestoreOwnFormat first and would
    // otherwise come back here.
    FHoldingFile = false;
    if (FOwnBits != FSettings.BitsPerSample) SetBitsPerSample(FOwnBits);
    if (FOwnRate != FSettings.SamplesPerSec) SetSampleRate(FOwnRate);
}

void TMeasureSession::SetBitsPerSample(int bits) {
    RestoreOwnFormat();
    FSettings.BitsPerSample = static_cast<uint16_t>(bits);
    switch (bits) {
    case 16:
        FPosFullScale = 32767;
        FNegFullScale = -32768;
        // Maps positive full scale to 100 percent: a 16-bit sample of 32767 reads as 100.
        FScaleFactor = 100.0 / 32767.0;
        break;
    case 24:
        // The positive reference is 32767 * 256: what a 16-bit source reads
        // as full scale after widening.
        FPosFullScale = 8388352;
        FNegFullScale = -8388608;
        FScaleFactor = 100.0 / 8388608.0;
        break;
    case 32:
        FPosFullScale = 2147483647.0;
        FNegFullScale = -2147483648.0;
        FScaleFactor = 100.0 / 2147483647.0;
        break;
    // Any other depth keeps the previous full scale and factor, though the quantization below
    // still changes.
    default:
        break;
    }
    // The recorder takes a new quantization only while stopped, so a running one is stopped and
    // started again around it.
    if (SignalIn.Active()) {
        SignalIn.Stop();
        SignalIn.SetQuantization(bits);
        try {
            SignalIn.Start();
        } catch (const std::exception&) {
            // Not checked: the next START reports a device that fails.
        }
    } else {
        SignalIn.SetQuantization(bits);
    }
    // Trigger levels are derived from full scale, so they are derived again for the new depth.
    ApplyTriggerSettings(FTriggerSettings);
    // One second of one channel in bytes: 24-bit at 48000 Hz gives 3 * 48000 = 144000.
    SignalIn.SetBufferSize((FSettings.BitsPerSample / 8) * FSettings.SamplesPerSec);
    SettingsChanged();
}

void TMeasureSession::ApplyTriggerSettings(const TTriggerSettings& s) {
    FTriggerSettings = s;
    FTriggerSettings.DeriveLevels(FPosFullScale, FNegFullScale);
    SignalIn.SetTriggerDelay(FTriggerSettings.DelaySamples);
    SignalIn.SetTriggerAbove(FTriggerSettings.AboveLevel);
    SignalIn.SetTriggerBelow(FTriggerSettings.BelowLevel);
}

void TMeasureSession::ApplyAcquisitionSettings() {
    SignalForce.SetSamplingFrequency(FSettings.SamplesPerSec);
    SignalIn.SetSamplingFrequency(FSettings.SamplesPerSec);
    SignalForce.SetLength(FSettings.SigLenSamples);
    // Re-sizes the raw copy to the new signal length.
    FRawSignal.Copy(SignalForce.Data());
    // Lines of analysis: 4096 samples with padding 2 give 2048 * 2 = 4096 lines.
    FAnalLen = (FSettings.SigLenSamples / 2) * FSettings.ZeroPadding;
    // Also sets FHzRes and runs UpdateFrequencyRange; the depth and trigger steps below follow it.
    SetZeroPadding(FSettings.ZeroPadding);
    FSigDuration = double(FSettings.SigLenSamples) / FSettings.SamplesPerSec;
    SetBitsPerSample(FSettings.BitsPerSample);
    ApplyTriggerSettings(FTriggerSettings);
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetSampleRate(int rate) {
    RestoreOwnFormat();
    FSettings.SamplesPerSec = rate;
    SignalForce.SetSamplingFrequency(rate);
    SignalIn.SetSamplingFrequency(rate);
    FRawSignal.Copy(SignalForce.Data());
    SignalIn.SetBufferSize((FSettings.BitsPerSample / 8) * FSettings.SamplesPerSec);
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetSignalLength(int samples) {
    RestoreOwnFormat();
    FSettings.SigLenSamples = samples;
    FAnalLen = (samples / 2) * FSettings.ZeroPadding;
    SignalForce.SetLength(samples);
    FRawSignal.Copy(SignalForce.Data());
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetZeroPadding(int factor) {
    RestoreOwnFormat();
    FSettings.ZeroPadding = factor;
    FAnalLen = (FSettings.SigLenSamples / 2) * factor;
    SpectrumAnalyzerForce.SetZeroPadding(factor);
    // For example, 48000 Hz over 4096 samples and padding 2 gives 5.859375 Hz per line.
    FHzRes = double(FSettings.SamplesPerSec) / FSettings.SigLenSamples / factor;
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetRecordingDevice(int index) {
    FSettings.RecordingDevice = index;
    SignalIn.SetWaveDevice(index);
}

void TMeasureSession::SetRecordingMode(TRecordingMode mode) {
    if (FMeasurement == mtFrf && mode == rmContinuous)
        throw std::runtime_error(FrfContinuousMessage);
    FRecordingMode = mode;
    SettingsChanged();
}

void TMeasureSession::SetMaxAverages(int n) {
    FSettings.MaxAverages = n;
    if (FSettings.AveragingKind == akLinearFinite)
        SpectrumAnalyzerForce.Stats().SetAverages(static_cast<uint32_t>(std::max(n, 0)));
    // The estimator is configured again so that it takes the new count.
    if (FMeasurement == mtFrf && FSettings.AveragingKind == akLinearFinite) ConfigureFrf();
    // The hits so far were counted against the old limit.
    ResetHits();
}

void TMeasureSession::SetWindow(TSignalWindowType type) {
    FSpectrumWindow = type;
    // In FRF mode the choice is only stored; WindowInUse reports rectangular until the spectrum is
    // back.
    if (FMeasurement == mtFrf) return; // kept for the spectrum
    if (SpectrumAnalyzerForce.Window() == type) {
        FWindowPending = false;
        return;
    }
    // An average in progress stays as it was built until the next capture
    // starts the new one; the hit list must not mix the two.
    if (FAverageCount > 0 || !FHits.Records().empty()) {
        FWindowPending = true;
        return;
    }
    SpectrumAnalyzerForce.SetWindow(type);
    FWindowPending = false;
}

void TMeasureSession::ApplyPendingWindow() {
    if (!FWindowPending) return;
    FWindowPending = false;
    // Applied at the start of a capture: the analyser's average and the estimator restart, and the
    // count and hit list start over with the new window.
    SpectrumAnalyzerForce.SetWindow(WindowInUse());
    SpectrumAnalyzerForce.ResetAveraging();
    ConfigureFrf();
    FAverageCount = 0;
    ResetHits();
}

// --- impact (FRF) measurement --------------------------------------------------------------------

TFrfSettings TMeasureSession::BaseFrfSettings() const {
    TFrfSettings s;
    s.Length = FSettings.SigLenSamples;
    s.ZeroPadding = FSettings.ZeroPadding;
    s.SampleRate = FSettings.SamplesPerSec;
    // At least one average, so a MaxAverages of 0 or less still gives the estimator a count.
    s.Averages = std::max(FSettings.MaxAverages, 1);
    switch (FSettings.AveragingKind) {
    case akLinearFinite: s.Averaging = avLinear; break;
    case akLinearInfinite: s.Averaging = avLinearInf; break;
    case akNone: s.Averaging = avNone; break;
    case akPeakHold: s.Averaging = avPeakHoldInf; break; // refused by the check
    }
    return s;
}

TFrfSettings TMeasureSession::FrfSettingsFor(const TFrfOptions& o,
                                             const TChannelTable& table) const {
    TFrfSettings s = o.Over(BaseFrfSettings());
    const std::vector<const TChannelRow*> responses = table.Responses();
    // With no response rows the options' own settings stand.
    if (responses.empty()) return s;
    // The options' own table gives their calibration back unchanged.
    s.Calibration = table.Calibration(*responses[0]);
    if (responses.size() > 1)
        for (const TChannelRow* r : responses)
            s.Responses.push_back(table.Calibration(*r));
    return s;
}

TFrfSettings TMeasureSession::FrfSettings() const {
    return FrfSettingsFor(FFrfOptions, FChannelTable);
}

const TVec& TMeasureSession::RawResponse(int r) const {
    static const TVec none;
    // With no responses, index 0 gives a shared empty vector; any other index out of range makes
    // at() throw std::out_of_range.
    return FRawResponses.empty() && r == 0 ? none : FRawResponses.at(size_t(r));
}

void TMeasureSession::CheckFrf(TMeasurement m, const TFrfOptions& o,
                               const TChannelTable& table) const {
    if (m != mtFrf) {
        CheckFrfOptions(o); // on their own: the session's settings are for the spectrum
        return;
    }
    // FRF is refused with continuous recording, then the options are checked against the session's
    // settings, then the full estimator settings with this table.
    if (FRecordingMode == rmContinuous) throw std::runtime_error(FrfContinuousMessage);
    CheckFrfOptions(o, BaseFrfSettings());
    CheckFrfSettings(FrfSettingsFor(o, table));
}

void TMeasureSession::TakeChannelTable(const TChannelTable& table) {
    FChannelTable = table;
    FResponseRows.clear();
    // Rows are copied by value, so they do not depend on the table passed in.
    for (const TChannelRow* r : table.Responses())
        FResponseRows.push_back(*r);
}

void TMeasureSession::RouteChannels() {
    const bool frf = FMeasurement == mtFrf;
    const TChannelRow* force = FChannelTable.Force();
    // In FRF mode the recorder opens every channel the table uses; channel numbers start at 1,
    // trigger inputs at 0, so a force on channel 2 triggers on input 1.
    SignalIn.SetChannelCount(frf ? FChannelTable.ChannelsUsed() : 1);
    SignalIn.SetTriggerInput(frf && force ? force->Channel - 1 : 0);
}

void TMeasureSession::SizeResponses() {
    const size_t n = FResponseRows.size();
    // Grows by named signals: the first is named "SignalResponse", the second "SignalResponse2",
    // and so on.
    while (FResponseSignals.size() < n) {
        auto s = std::make_unique<TSignal>();
        s->SetName("SignalResponse" +
                   (FResponseSignals.empty() ? "" : std::to_string(FResponseSignals.size() + 1)));
        s->SetUsesInputs(false); // the recorder writes into it
        FResponseSignals.push_back(std::move(s));
    }
    // Shrinking drops the signals of rows no longer in the table.
    FResponseSignals.resize(n);
    FRawResponses.resize(n);
    // One target per channel used, null unless the force or a response row claims it.
    FCaptureTargets.assign(size_t(FChannelTable.ChannelsUsed()), nullptr);
    if (const TChannelRow* f = FChannelTable.Force())
        FCaptureTargets[f->Channel - 1] = &SignalForce;
    for (size_t r = 0; r < n; ++r) {
        TSignal& s = *FResponseSignals[r];
        s.SetSamplingFrequency(FSettings.SamplesPerSec);
        s.SetLength(FSettings.SigLenSamples);
        FCaptureTargets[FResponseRows[r].Channel - 1] = &s;
    }
}

void TMeasureSession::SetChannelTable(const TChannelTable& table) {
    if (FRecording)
        throw std::runtime_error("Stop the recording before changing the channel table");
    // Every check runs before TakeChannelTable, so a table that raises changes nothing.
    table.Validate(TChannelTable::MaxChannels); // the device is asked at the start
    CheckFrf(FMeasurement, FFrfOptions, table);
    TakeChannelTable(table);
    // Outside FRF mode the table is only stored; routing and the average wait for the switch to
    // FRF.
    if (FMeasurement != mtFrf) return;
    RouteChannels();
    RestartAveraging(true);
    SettingsChanged();
}

void TMeasureSession::SetMeasurement(TMeasurement m) {
    if (m == FMeasurement) return;
    if (FRecording) throw std::runtime_error("Stop the recording before changing the measurement");
    CheckFrf(m, FFrfOptions, FChannelTable);
    // The measurement left is parked in its own slot, indexed by its TMeasurement value.
    KeepMeasurement(FKept[FMeasurement]);
    FMeasurement = m;
    RouteChannels();
    if (m == mtSpectrum) {
        // The spectrum needs no estimator, response signals or capture targets; their memory is
        // released.
        Frf = TFrfEstimator();
        FFrfBase = TFrfEstimator();
        FRawResponses.clear();
        FResponseSignals.clear();
        FCaptureTargets.clear();
    }
    // When nothing matching was parked, the measurement starts fresh with its window and an empty
    // average.
    if (!RestoreMeasurement(FKept[m])) {
        SpectrumAnalyzerForce.SetWindow(WindowInUse());
        FWindowPending = false;
        RestartAveraging(true);
    }
    SettingsChanged();
}

void TMeasureSession::KeepMeasurement(TKeptMeasurement& k) {
    k.Valid = true;
    k.SamplesPerSec = FSettings.SamplesPerSec;
    k.SigLenSamples = FSettings.SigLenSamples;
    k.ZeroPadding = FSettings.ZeroPadding;
    k.MaxAverages = FSettings.MaxAverages;
    k.AveragingKind = FSettings.AveragingKind;
    k.Window = SpectrumAnalyzerForce.Window();
    k.FrfOptions = FFrfOptions;
    k.ChannelTable = FChannelTable;
    k.ForceIndex = FForceIndex;
    SpectrumAnalyzerForce.Stats().SaveState(k.Stats);
    // The base and the hit store are moved out; the session gets an empty store with the same
    // budget, since the budget is not part of the measurement.
    k.Base = std::move(FBase);
    k.Frf = Frf;
    k.FrfBase = FFrfBase;
    const size_t budget = FHits.Budget();
    k.Hits = std::move(FHits);
    FHits = THitStore();
    FHits.SetBudget(budget);
    k.RawSignal.Copy(FRawSignal);
    k.RawResponses.resize(FRawResponses.size());
    for (size_t r = 0; r < FRawResponses.size(); ++r)
        k.RawResponses[r].Copy(FRawResponses[r]);
    k.AverageCount = FAverageCount;
    k.CanSave = FCanSave;
}

bool TMeasureSession::RestoreMeasurement(TKeptMeasurement& k) {
    // The spectrum's window is no reason to drop it: a window chosen
    // meanwhile starts the next average, as it would have without the switch.
    const bool same =
        k.Valid && k.SamplesPerSec == FSettings.SamplesPerSec &&
        k.SigLenSamples == FSettings.SigLenSamples && k.ZeroPadding == FSettings.ZeroPadding &&
        k.MaxAverages == FSettings.MaxAverages && k.AveragingKind == FSettings.AveragingKind &&
        (FMeasurement != mtFrf || (k.FrfOptions == FFrfOptions && k.ChannelTable == FChannelTable));
    if (!same) {
        k = TKeptMeasurement(); // its memory goes now
        return false;
    }
    // The window first: a change of window restarts the analyser's average.
    SpectrumAnalyzerForce.SetWindow(k.Window);
    FWindowPending = false;
    SpectrumAnalyzerForce.Stats().RestoreState(k.Stats);
    FBase = std::move(k.Base);
    Frf = std::move(k.Frf);
    FFrfBase = std::move(k.FrfBase);
    const size_t budget = FHits.Budget();
    // The store comes back with the session's current budget, not the one it was parked with.
    FHits = std::move(k.Hits);
    FHits.SetBudget(budget);
    FRawSignal.Copy(k.RawSignal);
    if (FMeasurement == mtFrf) {
        // Response signals are sized for the table before the parked responses are copied into
        // them.
        SizeResponses();
        for (size_t r = 0; r < FRawResponses.size(); ++r) {
            FRawResponses[r].Copy(k.RawResponses.at(r));
            FResponseSignals[r]->Data().Copy(FRawResponses[r]);
        }
    }
    SignalForce.Data().Copy(FRawSignal);
    // The parked force index is compared with the current one, which may have moved since.
    if (k.ForceIndex != FForceIndex) {
        // The force window moved meanwhile: built again with it, as a drag
        // of the marker does.
        Rebuild();
    } else {
        AnalyseForceWindow(false);
        FCanSave = k.CanSave;
        SetAverageCount(k.AverageCount);
    }
    // A window chosen meanwhile: at once when nothing is averaged, at the
    // next capture otherwise.
    if (FMeasurement == mtSpectrum) SetWindow(FSpectrumWindow);
    // Emptied once taken, so its memory is not held twice.
    k = TKeptMeasurement();
    FObserver->HitsChanged();
    Changed();
    return true;
}

void TMeasureSession::SetFrfOptions(const TFrfOptions& options) {
    // The table becomes the two-channel one derived from the options themselves.
    TakeFrfOptions(options, TChannelTable::FromFrfOptions(options));
}

void TMeasureSession::SetFrfOptions(const TFrfOptions& options, const TChannelTable& table) {
    table.Validate(TChannelTable::MaxChannels); // the device is asked at the start
    TakeFrfOptions(options, table);
}

void TMeasureSession::TakeFrfOptions(const TFrfOptions& options, const TChannelTable& table) {
    CheckFrf(FMeasurement, options, table);
    // While recording, only a table with the same channel count is taken, because the recorder's
    // channels stay open as they are.
    if (FRecording && FMeasurement == mtFrf && table.ChannelsUsed() != FChannelTable.ChannelsUsed())
        throw std::runtime_error("Stop the recording before changing the channel table");
    FFrfOptions = options;
    TakeChannelTable(table);
    if (FMeasurement != mtFrf) return;
    RouteChannels();
    RestartAveraging(true);
    SettingsChanged();
}

void TMeasureSession::ConfigureFrf() {
    if (FMeasurement != mtFrf) return;
    SizeResponses();
    for (size_t r = 0; r < FRawResponses.size(); ++r) {
        // The raw copies take the response signals' length and are zeroed until a capture fills
        // them.
        FRawResponses[r].Copy(FResponseSignals[r]->Data());
        FRawResponses[r].SetZero();
    }
    Frf.Configure(FrfSettings());
}

void TMeasureSession::SetFrequencyRange(double start, double end) {
    // Stored as given; ordering and snapping to lines happen in UpdateFrequencyRange.
    FSettings.StartFrequency = start;
    FSettings.EndFrequency = end;
}

void TMeasureSession::SetLogarithmic(bool on) {
    FSettings.Logarithmic = on;
    SpectrumAnalyzerForce.SetLogarithmic(on);
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    if (stats.Averaging() != avNone && stats.Averaged() > 0) {
        // The average itself is kept in linear units: only its expression
        // changes.
        SpectrumAnalyzerForce.Refresh();
    } else {
        // Nothing averaged yet (or no averaging): the capture on show is
        // expressed anew, without joining anything.
        TSpectrumStats::TState before;
        // Update would analyse the capture into the statistics; saving and restoring them keeps
        // the average unchanged.
        stats.SaveState(before);
        SpectrumAnalyzerForce.Update();
        stats.RestoreState(before);
        if (FCreated) FObserver->ForceWindowApplied();
    }
    if (!on) {
        // A mark kept on the dB scale would keep its dB value on a linear
        // axis: it is read again on this one. (The dB pass reads the marks
        // itself, so the way back needs nothing.)
        TMarkList& marks = SpectrumAnalyzerForce.Marks();
        // Each mark takes the analyser's amplitude at its frequency on the linear scale.
        for (int i = 0; i < marks.Count(); ++i)
            marks[i]->Amplt = SpectrumAnalyzerForce.AmpltAt(marks[i]->Freq);
    }
    SettingsChanged();
}

void TMeasureSession::SetAveragingKind(TAveragingKind kind) {
    // Repeating the kind in use is a no-op only once the session is created; before that, every
    // call applies its row.
    if (kind == FSettings.AveragingKind && FCreated) return;
    if (FMeasurement == mtFrf && kind == akPeakHold)
        throw std::runtime_error("Peak hold does not apply to an FRF");
    FSettings.AveragingKind = kind;
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    // Phase is ignored except with peak hold, which sets 360-degree phase below.
    SpectrumAnalyzerForce.SetPhaseMode(pmIgnore);
    switch (kind) {
    case akLinearInfinite:
        stats.SetAveraging(avLinearInf);
        break;
    case akLinearFinite:
        stats.SetAveraging(avLinear);
        stats.SetAverages(static_cast<uint32_t>(std::max(FSettings.MaxAverages, 0)));
        break;
    case akPeakHold:
        SpectrumAnalyzerForce.SetPhaseMode(pm360);
        stats.SetAveraging(avPeakHoldInf);
        break;
    case akNone:
        stats.SetAveraging(avNone);
        break;
    }
    // The estimator follows the new kind in FRF mode, and the hit list starts over because its
    // hits were averaged the old way.
    ConfigureFrf();
    ResetHits();
    FObserver->AveragingKindChanged(kind);
}

void TMeasureSession::UpdateFrequencyRange(bool clear) {
    FHzRes = double(FSettings.SamplesPerSec) / FSettings.SigLenSamples / FSettings.ZeroPadding;
    FSigDuration = double(FSettings.SigLenSamples) / FSettings.SamplesPerSec;
    // A reversed range is swapped before snapping: 500 to 100 becomes 100 to 500.
    if (FSettings.StartFrequency > FSettings.EndFrequency)
        std::swap(FSettings.StartFrequency, FSettings.EndFrequency);
    SnapToLine(FSettings.StartFrequency);
    SnapToLine(FSettings.EndFrequency);
    FForceIndex = ForcePosToIndex(FSettings.ForcePos);
    SettingsChanged();
    RestartAveraging(clear);
}

int TMeasureSession::SnapToLine(double& f) const {
    int i = RoundEven(f / FHzRes);
    // Clamped to the lines that exist, 0 to FAnalLen - 1.
    i = std::max(0, std::min(i, FAnalLen - 1));
    f = i * FHzRes;
    return i;
}

int TMeasureSession::ForcePosToIndex(double& pos) const {
    if (pos < 0) pos = 0;
    if (pos > FSigDuration) pos = FSigDuration;
    // Scales the position onto sample indices: 4096 samples at 48000 Hz, with pos at half the
    // duration, gives 4095 * 0.5 = 2047.5, which ties to even at 2048.
    int i = FSigDuration > 0 ? RoundEven((FSettings.SigLenSamples - 1) * pos / FSigDuration) : 0;
    return std::max(0, std::min(i, FSettings.SigLenSamples - 1));
}

void TMeasureSession::SetForcePos(double seconds) {
    // Exact equality, so repeating the current position rebuilds nothing.
    if (seconds == FSettings.ForcePos) return;
    FSettings.ForcePos = seconds;
    FForceIndex = ForcePosToIndex(FSettings.ForcePos);
    Rebuild();
    SettingsChanged();
    Changed();
}

// --- peaks and clipping --------------------------------------------------------------------------

bool TMeasureSession::IsClipped(const TVec& data) const {
    double lo = 0, hi = 0;
    // Raw sample units: at 16 bits a sample of 32767 or -32768 counts as clipped. An empty or
    // complex vector is never clipped.
    return MinMax(data, lo, hi) && (hi >= FPosFullScale || lo <= FNegFullScale);
}

bool TMeasureSession::MinMax(const TVec& data, double& lo, double& hi) {
    const int n = data.Length();
    // Complex data has no order, so it is refused along with empty data.
    if (n == 0 || data.Complex()) return false;
    const double* x = data.Values();
    // In four lanes of locals: through the references every step waited
    // for the previous one's store. The order does not change an extreme.
    double l[4] = {x[0], x[0], x[0], x[0]}, h[4] = {x[0], x[0], x[0], x[0]};
    int i = 1;
    // Whole blocks of four from index 1; for n = 10 this covers indices 1 to 8 and the tail loop
    // takes index 9.
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            l[k] = std::min(l[k], x[i + k]);
            h[k] = std::max(h[k], x[i + k]);
        }
    for (; i < n; ++i) {
        l[0] = std::min(l[0], x[i]);
        h[0] = std::max(h[0], x[i]);
    }
    lo = std::min({l[0], l[1], l[2], l[3]});
    hi = std::max({h[0], h[1], h[2], h[3]});
    return true;
}
