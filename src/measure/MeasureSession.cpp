#include "measure/MeasureSession.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Ties to even, as every rounding of the measurement.
int RoundEven(double x) {
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

TMeasureSession::TMeasureSession(TWaveInService* devices, TTimerService* timers, TPoster* poster)
    : FDevices(devices), FTimers(timers), FPoster(poster) {
    SignalForce.SetName("SignalForce");
    SignalIn.SetName("SignalIn");
    SpectrumAnalyzerForce.SetName("SpectrumAnalyzerForce");
    SignalTimer.SetName("SignalTimer");
    SignalResponse.SetName("SignalResponse");
    SignalResponse.SetUsesInputs(false);

    // Recorder: one channel, a ring of twelve buffers, a single trigger on
    // either level with the pre-trigger delay placed by the user.
    SignalIn.SetWaveInService(devices);
    SignalIn.SetPoster(poster);
    SignalIn.SetChannelCount(1);
    SignalIn.SetSamplingFrequency(FSamplesPerSec);
    SignalIn.SetNumBuffers(12);
    SignalIn.SetBufferSize(15996);
    SignalIn.SetTriggerChannel(chLeft);
    SignalIn.SetTriggerDelay(30);
    SignalIn.SetTriggerPosition(tpUser);
    SignalIn.SetTriggerMode(trAboveBelow);
    SignalIn.SetTriggering(trSingle);
    SignalIn.SetWaveDevice(-1);
    SignalIn.OnStart = [this](TObject*) {
        FRecorderRunning = true;
        Changed();
    };
    SignalIn.OnStop = [this](TObject*) {
        FRecorderRunning = false;
        Changed();
    };

    SignalForce.SetLength(FSigLenSamples);
    SignalForce.SetSamplingFrequency(FSamplesPerSec);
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
    SpectrumAnalyzerForce.Stats().SetAverages(10);
    SpectrumAnalyzerForce.Stats().SetAveraging(avNone);
    SpectrumAnalyzerForce.Stats().SetCalcLimits(false);
    SpectrumAnalyzerForce.Stats().SetConfidenceInterval(99);

    SignalTimer.SetTimerService(timers);
    SignalTimer.SetPoster(poster);
    SignalTimer.SetEnabled(false);
    SignalTimer.SetInterval(100);
    SignalTimer.SetOnTimer([this](TObject*) { Tick(); });

    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    FForcePos = FSigDuration;
    FForceIndex = FSigLenSamples - 1;
    FEndFrequency = FAnalLen * FHzRes;
    SetBitsPerSample(16);
    FAveragingKind = akLinearInfinite; // so that the next line applies its row
    SetAveragingKind(akLinearFinite);
}

TMeasureSession::~TMeasureSession() {
    ShutDown();
}

void TMeasureSession::ShutDown() {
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
    if (FMeasurement == mtFrf && s.AveragingKind == akPeakHold)
        throw std::runtime_error("Peak hold does not apply to an FRF");
    const bool created = FCreated;
    FCreated = false;
    SetRecordingDevice(s.RecordingDevice);
    FBitsPerSample = static_cast<uint16_t>(s.BitsPerSample);
    FSamplesPerSec = s.SamplesPerSec;
    FSigLenSamples = s.SigLenSamples;
    FLogarithmic = s.Logarithmic;
    SpectrumAnalyzerForce.SetLogarithmic(s.Logarithmic);
    FZeroPadding = s.ZeroPadding;
    FStartFrequency = s.StartFrequency;
    FEndFrequency = s.EndFrequency;
    FMaxAverages = s.MaxAverages;
    FResetMode = s.ResetMode;
    FAudioAlerts = s.AudioAlerts;
    FAutoReject = s.AutoReject;
    FRejectDoubleHits = s.RejectDoubleHits;

    ApplyAcquisitionSettings();
    AnalyseForceWindow(false);

    FForcePos = s.ForcePos;
    FForceIndex = ForcePosToIndex(FForcePos);
    // The kind's row applies even when it is the kind in use.
    FAveragingKind = s.AveragingKind == akLinearFinite ? akLinearInfinite : akLinearFinite;
    SetAveragingKind(s.AveragingKind);
    FCreated = created;
    SettingsChanged();
    Changed();
}

TAcquisitionSettings TMeasureSession::Settings() const {
    TAcquisitionSettings s;
    s.RecordingDevice = FRecordingDevice;
    s.BitsPerSample = FBitsPerSample;
    s.SamplesPerSec = FSamplesPerSec;
    s.SigLenSamples = FSigLenSamples;
    s.Logarithmic = FLogarithmic;
    s.ZeroPadding = FZeroPadding;
    s.StartFrequency = FStartFrequency;
    s.EndFrequency = FEndFrequency;
    s.ForcePos = FForcePos;
    s.AveragingKind = FAveragingKind;
    s.MaxAverages = FMaxAverages;
    s.ResetMode = FResetMode;
    s.AudioAlerts = FAudioAlerts;
    s.AutoReject = FAutoReject;
    s.RejectDoubleHits = FRejectDoubleHits;
    if (FHoldingFile) {
        s.SamplesPerSec = FOwnRate;
        s.BitsPerSample = FOwnBits;
    }
    return s;
}

void TMeasureSession::HoldOwnFormat(int rate, int bits) {
    FHoldingFile = rate != FSamplesPerSec || bits != FBitsPerSample;
    FOwnRate = rate;
    FOwnBits = bits;
}

void TMeasureSession::RestoreOwnFormat() {
    if (!FHoldingFile) return;
    FHoldingFile = false;
    if (FOwnBits != FBitsPerSample) SetBitsPerSample(FOwnBits);
    if (FOwnRate != FSamplesPerSec) SetSampleRate(FOwnRate);
}

void TMeasureSession::SetBitsPerSample(int bits) {
    RestoreOwnFormat();
    FBitsPerSample = static_cast<uint16_t>(bits);
    switch (bits) {
    case 16:
        FPosFullScale = 32767;
        FNegFullScale = -32768;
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
    default:
        break;
    }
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
    ApplyTriggerSettings(FTriggerSettings);
    SignalIn.SetBufferSize((FBitsPerSample / 8) * FSamplesPerSec);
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
    SignalForce.SetSamplingFrequency(FSamplesPerSec);
    SignalIn.SetSamplingFrequency(FSamplesPerSec);
    SignalForce.SetLength(FSigLenSamples);
    FRawSignal.Copy(SignalForce.Data());
    FAnalLen = (FSigLenSamples / 2) * FZeroPadding;
    SetZeroPadding(FZeroPadding);
    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    SetBitsPerSample(FBitsPerSample);
    ApplyTriggerSettings(FTriggerSettings);
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetSampleRate(int rate) {
    RestoreOwnFormat();
    FSamplesPerSec = rate;
    SignalForce.SetSamplingFrequency(rate);
    SignalIn.SetSamplingFrequency(rate);
    FRawSignal.Copy(SignalForce.Data());
    SignalIn.SetBufferSize((FBitsPerSample / 8) * FSamplesPerSec);
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetSignalLength(int samples) {
    RestoreOwnFormat();
    FSigLenSamples = samples;
    FAnalLen = (samples / 2) * FZeroPadding;
    SignalForce.SetLength(samples);
    FRawSignal.Copy(SignalForce.Data());
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetZeroPadding(int factor) {
    RestoreOwnFormat();
    FZeroPadding = factor;
    FAnalLen = (FSigLenSamples / 2) * factor;
    SpectrumAnalyzerForce.SetZeroPadding(factor);
    FHzRes = double(FSamplesPerSec) / FSigLenSamples / factor;
    UpdateFrequencyRange(true);
}

void TMeasureSession::SetRecordingDevice(int index) {
    FRecordingDevice = index;
    SignalIn.SetWaveDevice(index);
}

void TMeasureSession::SetRecordingMode(TRecordingMode mode) {
    if (FMeasurement == mtFrf && mode == rmContinuous)
        throw std::runtime_error(FrfContinuousMessage);
    FRecordingMode = mode;
    SettingsChanged();
}

void TMeasureSession::SetMaxAverages(int n) {
    FMaxAverages = n;
    if (FAveragingKind == akLinearFinite)
        SpectrumAnalyzerForce.Stats().SetAverages(static_cast<uint32_t>(std::max(n, 0)));
    if (FMeasurement == mtFrf && FAveragingKind == akLinearFinite) ConfigureFrf();
    // The hits so far were counted against the old limit.
    ResetHits();
}

void TMeasureSession::SetWindow(TSignalWindowType type) {
    FSpectrumWindow = type;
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
    SpectrumAnalyzerForce.SetWindow(WindowInUse());
    SpectrumAnalyzerForce.ResetAveraging();
    ConfigureFrf();
    FAverageCount = 0;
    ResetHits();
}

// --- two-channel (FRF) measurement ----------------------------------------------------------------

TFrfSettings TMeasureSession::FrfSettings() const {
    TFrfSettings s;
    s.Length = FSigLenSamples;
    s.ZeroPadding = FZeroPadding;
    s.SampleRate = FSamplesPerSec;
    s.Averages = std::max(FMaxAverages, 1);
    switch (FAveragingKind) {
    case akLinearFinite: s.Averaging = avLinear; break;
    case akLinearInfinite: s.Averaging = avLinearInf; break;
    case akNone: s.Averaging = avNone; break;
    case akPeakHold: s.Averaging = avPeakHoldInf; break; // refused by the check
    }
    return FFrfOptions.Over(s);
}

void TMeasureSession::CheckFrf(TMeasurement m, const TFrfOptions& o) const {
    if (m != mtFrf) {
        CheckFrfOptions(o); // on their own: the session's settings are for the spectrum
        return;
    }
    if (FRecordingMode == rmContinuous) throw std::runtime_error(FrfContinuousMessage);
    CheckFrfOptions(o, FrfSettings());
}

void TMeasureSession::SetMeasurement(TMeasurement m) {
    if (m == FMeasurement) return;
    if (FRecording) throw std::runtime_error("Stop the recording before changing the measurement");
    CheckFrf(m, FFrfOptions);
    KeepMeasurement(FKept[FMeasurement]);
    FMeasurement = m;
    SignalIn.SetChannelCount(m == mtFrf ? 2 : 1);
    SignalIn.SetTriggerChannel(m == mtFrf ? FFrfOptions.ForceChannel : chLeft);
    if (m == mtSpectrum) {
        Frf = TFrfEstimator();
        FFrfBase = TFrfEstimator();
        FRawResponse.SetLength(0);
        SignalResponse.SetLength(0);
    }
    if (!RestoreMeasurement(FKept[m])) {
        SpectrumAnalyzerForce.SetWindow(WindowInUse());
        FWindowPending = false;
        RestartAveraging(true);
    }
    SettingsChanged();
}

void TMeasureSession::KeepMeasurement(TKeptMeasurement& k) {
    k.Valid = true;
    k.SamplesPerSec = FSamplesPerSec;
    k.SigLenSamples = FSigLenSamples;
    k.ZeroPadding = FZeroPadding;
    k.MaxAverages = FMaxAverages;
    k.AveragingKind = FAveragingKind;
    k.Window = SpectrumAnalyzerForce.Window();
    k.FrfOptions = FFrfOptions;
    k.ForceIndex = FForceIndex;
    SpectrumAnalyzerForce.Stats().SaveState(k.Stats);
    k.Base = std::move(FBase);
    k.Frf = Frf;
    k.FrfBase = FFrfBase;
    const size_t budget = FHits.Budget();
    k.Hits = std::move(FHits);
    FHits = THitStore();
    FHits.SetBudget(budget);
    k.RawSignal.Copy(FRawSignal);
    k.RawResponse.Copy(FRawResponse);
    k.AverageCount = FAverageCount;
    k.CanSave = FCanSave;
}

bool TMeasureSession::RestoreMeasurement(TKeptMeasurement& k) {
    // The spectrum's window is no reason to drop it: a window chosen
    // meanwhile starts the next average, as it would have without the switch.
    const bool same = k.Valid && k.SamplesPerSec == FSamplesPerSec &&
                      k.SigLenSamples == FSigLenSamples && k.ZeroPadding == FZeroPadding &&
                      k.MaxAverages == FMaxAverages && k.AveragingKind == FAveragingKind &&
                      (FMeasurement != mtFrf || k.FrfOptions == FFrfOptions);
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
    FHits = std::move(k.Hits);
    FHits.SetBudget(budget);
    FRawSignal.Copy(k.RawSignal);
    if (FMeasurement == mtFrf) {
        SignalResponse.SetSamplingFrequency(FSamplesPerSec);
        SignalResponse.SetLength(FSigLenSamples);
        FRawResponse.Copy(k.RawResponse);
        SignalResponse.Data().Copy(FRawResponse);
    }
    SignalForce.Data().Copy(FRawSignal);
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
    k = TKeptMeasurement();
    FObserver->HitsChanged();
    Changed();
    return true;
}

void TMeasureSession::SetFrfOptions(const TFrfOptions& options) {
    CheckFrf(FMeasurement, options);
    FFrfOptions = options;
    if (FMeasurement != mtFrf) return;
    SignalIn.SetTriggerChannel(options.ForceChannel);
    RestartAveraging(true);
    SettingsChanged();
}

void TMeasureSession::ConfigureFrf() {
    if (FMeasurement != mtFrf) return;
    SignalResponse.SetSamplingFrequency(FSamplesPerSec);
    SignalResponse.SetLength(FSigLenSamples);
    FRawResponse.Copy(SignalResponse.Data());
    FRawResponse.SetZero();
    Frf.Configure(FrfSettings());
}

void TMeasureSession::SetFrequencyRange(double start, double end) {
    FStartFrequency = start;
    FEndFrequency = end;
}

void TMeasureSession::SetLogarithmic(bool on) {
    FLogarithmic = on;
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
        for (int i = 0; i < marks.Count(); ++i)
            marks[i]->Amplt = SpectrumAnalyzerForce.AmpltAt(marks[i]->Freq);
    }
    SettingsChanged();
}

void TMeasureSession::SetAveragingKind(TAveragingKind kind) {
    if (kind == FAveragingKind && FCreated) return;
    if (FMeasurement == mtFrf && kind == akPeakHold)
        throw std::runtime_error("Peak hold does not apply to an FRF");
    FAveragingKind = kind;
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    SpectrumAnalyzerForce.SetPhaseMode(pmIgnore);
    switch (kind) {
    case akLinearInfinite:
        stats.SetAveraging(avLinearInf);
        break;
    case akLinearFinite:
        stats.SetAveraging(avLinear);
        stats.SetAverages(static_cast<uint32_t>(std::max(FMaxAverages, 0)));
        break;
    case akPeakHold:
        SpectrumAnalyzerForce.SetPhaseMode(pm360);
        stats.SetAveraging(avPeakHoldInf);
        break;
    case akNone:
        stats.SetAveraging(avNone);
        break;
    }
    ConfigureFrf();
    ResetHits();
    FObserver->AveragingKindChanged(kind);
}

void TMeasureSession::UpdateFrequencyRange(bool clear) {
    FHzRes = double(FSamplesPerSec) / FSigLenSamples / FZeroPadding;
    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    if (FStartFrequency > FEndFrequency) std::swap(FStartFrequency, FEndFrequency);
    SnapToLine(FStartFrequency);
    SnapToLine(FEndFrequency);
    FForceIndex = ForcePosToIndex(FForcePos);
    SettingsChanged();
    RestartAveraging(clear);
}

int TMeasureSession::SnapToLine(double& f) const {
    int i = RoundEven(f / FHzRes);
    i = std::max(0, std::min(i, FAnalLen - 1));
    f = i * FHzRes;
    return i;
}

int TMeasureSession::ForcePosToIndex(double& pos) const {
    if (pos < 0) pos = 0;
    if (pos > FSigDuration) pos = FSigDuration;
    int i = FSigDuration > 0 ? RoundEven((FSigLenSamples - 1) * pos / FSigDuration) : 0;
    return std::max(0, std::min(i, FSigLenSamples - 1));
}

void TMeasureSession::SetForcePos(double seconds) {
    if (seconds == FForcePos) return;
    FForcePos = seconds;
    FForceIndex = ForcePosToIndex(FForcePos);
    Rebuild();
    SettingsChanged();
    Changed();
}

// --- the average -------------------------------------------------------------------------------------

void TMeasureSession::RestartAveraging(bool clear) {
    if (clear) RestoreOwnFormat();
    // Starting over anyway: a window chosen meanwhile applies now.
    if (FWindowPending) {
        FWindowPending = false;
        SpectrumAnalyzerForce.SetWindow(WindowInUse());
    }
    if (clear) {
        SignalForce.Data().SetZero();
        FRawSignal.Copy(SignalForce.Data());
    }
    // The average starts over first, so what is on show afterwards is the
    // cleared capture and not a blend of it with the old average.
    SpectrumAnalyzerForce.ResetAveraging();
    ConfigureFrf();
    ResetHits();
    if (FCreated) AnalyseForceWindow(false);
    FResetEnabled = FRecording;
    if (FRecording) {
        if (FRecordingMode == rmContinuous)
            SetReset(rcSearching, 2, true);
        else if (FResetMode == rsAuto && FAverageCount < uint32_t(std::max(FMaxAverages, 0)))
            SetReset(rcAuto, 2, true);
        else {
            SetReset(rcReset, 3, true);
            // A finished average leaves the recorder triggered: the operator
            // re-arms it.
            if (FState == ssFinished) SetState(ssWaitingForReset);
        }
    }
    SetAverageCount(0);
    Changed();
}

void TMeasureSession::SetAverageCount(uint32_t n) {
    FAverageCount = n;
    FCanResetAverage = n > 0;
    if (int64_t(n) >= FMaxAverages) SetReset(rcInactive, -1, false);
    FObserver->AverageCountChanged(n);
}

bool TMeasureSession::IsClipped(const TVec& data) const {
    double lo = 0, hi = 0;
    return MinMax(data, lo, hi) && (hi >= FPosFullScale || lo <= FNegFullScale);
}

bool TMeasureSession::MinMax(const TVec& data, double& lo, double& hi) {
    const int n = data.Length();
    if (n == 0 || data.Complex()) return false;
    const double* x = data.Values();
    // In four lanes of locals: through the references every step waited
    // for the previous one's store. The order does not change an extreme.
    double l[4] = {x[0], x[0], x[0], x[0]}, h[4] = {x[0], x[0], x[0], x[0]};
    int i = 1;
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

void TMeasureSession::CutForceWindow() {
    TVec& data = SignalForce.Data();
    if (FForceIndex < data.Length()) data.SetZero(FForceIndex, data.Length() - FForceIndex);
}

void TMeasureSession::LineCountCheck() {
    if (SpectrumAnalyzerForce.Length() != FAnalLen) {
        FAnalLen = SpectrumAnalyzerForce.Length();
        FObserver->Message(LineCountMessage);
    }
}

bool TMeasureSession::Replay(const TVec& force, const TVec& response) {
    SignalForce.Data().Copy(force);
    CutForceWindow();
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    const uint32_t before = stats.Averaged();
    SpectrumAnalyzerForce.Update();
    const bool counted = stats.Averaging() == avNone || stats.Averaged() > before;
    if (FMeasurement == mtFrf && counted) Frf.Add(force, response, FForceIndex);
    return counted;
}

void TMeasureSession::AnalyseForceWindow(bool count) {
    if (count) {
        ++FAverageCount;
        // The same steps a rebuild takes, so both give the same bits.
        Replay(FRawSignal, FRawResponse);
    } else {
        // Analysed for the view only: the average is left as it was.
        CutForceWindow();
        TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
        stats.SaveState(FScratch);
        SpectrumAnalyzerForce.Update();
        stats.RestoreState(FScratch);
        if (stats.Averaging() != avNone && stats.Averaged() > 0) SpectrumAnalyzerForce.Refresh();
    }
    if (FCreated) FObserver->ForceWindowApplied();
    LineCountCheck();
    FCanSave = count;
}

// --- the hits of the average -------------------------------------------------------------------------

void TMeasureSession::ResetHits() {
    // The base is taken when the first capture is kept.
    FHits.Clear();
    FObserver->HitsChanged();
}

bool TMeasureSession::MakeRoom(size_t bytes, bool& folded) {
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    folded = false;
    while (FHits.MustEvict(bytes)) {
        const THitRecord& r = FHits.OldestKept();
        // Without an average there is nothing to fold into: each capture
        // replaces the one before.
        if (r.Accepted && FAveragingKind != akNone) {
            if (!folded) stats.SaveState(FScratch);
            folded = true;
            stats.RestoreState(FBase);
            SignalForce.Data().Copy(FHits.OldestForce());
            CutForceWindow();
            SpectrumAnalyzerForce.Update();
            stats.SaveState(FBase);
            if (FMeasurement == mtFrf)
                FFrfBase.Add(FHits.OldestForce(), FHits.OldestResponse(), FForceIndex);
        }
        FHits.EvictOldest();
    }
    if (folded) stats.RestoreState(FScratch);
    return FHits.Fits(bytes);
}

void TMeasureSession::Rebuild() {
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    std::deque<THitRecord>& records = FHits.Records();
    const auto& kept = FHits.Kept();
    int replayed = 0;
    if (FAveragingKind == akNone) {
        // Each capture replaces the one before: only the newest accepted one
        // is analysed again.
        for (const auto& k : kept)
            records[k->Record].Capture.Counted = records[k->Record].Accepted;
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if (records[(*it)->Record].Accepted) {
                Replay((*it)->Force, (*it)->Response);
                ++replayed;
                break;
            }
    } else if (!kept.empty()) {
        // With nothing kept the running average is already what it is.
        stats.RestoreState(FBase);
        if (FMeasurement == mtFrf) Frf = FFrfBase;
        for (const auto& k : kept) {
            THitRecord& r = records[k->Record];
            r.Capture.Counted = r.Accepted && Replay(k->Force, k->Response);
            if (r.Accepted) ++replayed;
        }
    }
    SignalForce.Data().Copy(FRawSignal);
    if (replayed == 0) {
        // Nothing of the store went in: the capture on show with the new
        // window, the average (the base) as it is.
        AnalyseForceWindow(false);
    } else {
        CutForceWindow();
        if (FCreated) FObserver->ForceWindowApplied();
        LineCountCheck();
    }
    FCanSave = false;
    SetAverageCount(stats.Averaged());
    AfterRebuild();
}

void TMeasureSession::AfterRebuild() {
    if (FAveragingKind != akLinearFinite || !FRecording) return;
    const bool complete = int64_t(FAverageCount) >= FMaxAverages;
    if (!complete && FState == ssFinished) {
        // A place came free: the operator re-arms for the capture that takes it.
        SetReset(rcReset, 3, true);
        SetState(ssWaitingForReset);
    } else if (complete && FState != ssFinished && FState != ssStopped) {
        SignalTimer.SetEnabled(false);
        FinishFiniteAveraging();
    }
}

void TMeasureSession::SetHitAccepted(int captureIndex, bool accepted) {
    THitRecord* r = FHits.Find(captureIndex);
    if (!r)
        throw std::runtime_error("Capture " + std::to_string(captureIndex) +
                                 " is not among the hits of this average");
    if (!r->Kept)
        throw std::runtime_error(
            "Capture " + std::to_string(captureIndex) +
            " can no longer be reviewed: only the newest captures are kept (" +
            std::to_string(FHits.Budget() >> 20) + " MiB)");
    if (r->Accepted == accepted) return;
    r->Accepted = accepted;
    Rebuild();
    FObserver->HitsChanged();
    Changed();
}

void TMeasureSession::SetExcludedCaptures(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    FExcluded = std::move(indices);
}

// --- the loop ------------------------------------------------------------------------------------------

void TMeasureSession::Alert(TAlertKind kind) {
    if (FAudioAlerts) FObserver->Alert(kind);
}

void TMeasureSession::ProcessCapture() {
    FBadCapture = false;
    TVec& data = SignalForce.Data();
    // One pass finds both ends: the clip test on the raw values, the peak
    // from them (scaling by a positive factor keeps the same extremes).
    double lo = 0, hi = 0;
    const bool any = MinMax(data, lo, hi);
    const bool forceClipped = any && (hi >= FPosFullScale || lo <= FNegFullScale);
    data.Scale(FScaleFactor);
    FRawSignal.Copy(data);
    const bool frf = FMeasurement == mtFrf;
    if (frf) {
        // Both channels in the same units.
        SignalResponse.Data().Scale(FScaleFactor);
        FRawResponse.Copy(SignalResponse.Data());
    }

    TCaptureResult r;
    r.Index = ++FCaptureIndex;
    const int n = FRawSignal.Length();
    if (n > 0 && !FRawSignal.Complex()) {
        const bool withResponse = frf && FRawResponse.Length() == n && !FRawResponse.Complex();
        // Percent of full scale: full scale is 100.
        r.Quality = AssessHit(FRawSignal.Values(), withResponse ? FRawResponse.Values() : nullptr,
                              n, FSamplesPerSec, 100.0, FEndFrequency);
    }
    // The force's clip test and the response's overload count alike.
    FBadCapture = forceClipped || r.Quality.ResponseOverload;
    const bool doubleRejected = FRejectDoubleHits && r.Quality.DoubleHit;
    FProblemCapture = FBadCapture || doubleRejected;
    if (FProblemCapture) Alert(alCaptureProblem);
    const bool excluded = std::binary_search(FExcluded.begin(), FExcluded.end(), r.Index);
    const bool rejected = (FAutoReject && FBadCapture) || doubleRejected || excluded;

    // A window chosen since the last capture begins a new average here, with
    // a new hit list; a capture that is not analysed leaves the old one on
    // show.
    if (!rejected) ApplyPendingWindow();

    // Room in the store first: what leaves it is folded into the base.
    const size_t bytes = THitStore::CaptureBytes(n, frf ? FRawResponse.Length() : 0);
    bool folded = false;
    const bool keep = MakeRoom(bytes, folded);
    if (keep && FHits.Kept().empty()) {
        // While nothing is kept the running average is all there is; the
        // first capture kept starts from it.
        SpectrumAnalyzerForce.Stats().SaveState(FBase);
        if (frf) FFrfBase = Frf;
    }

    const uint32_t before = SpectrumAnalyzerForce.Stats().Averaged();
    if (!rejected) {
        AnalyseForceWindow(true);
    } else {
        // Rejected: neither analysed nor counted. A fold left the output
        // showing the folded capture: the average again.
        if (folded && SpectrumAnalyzerForce.Stats().Averaged() > 0) SpectrumAnalyzerForce.Refresh();
        SignalForce.Data().Copy(FRawSignal);
        CutForceWindow();
        if (FCreated) FObserver->ForceWindowApplied();
        LineCountCheck();
    }
    SetAverageCount(SpectrumAnalyzerForce.Stats().Averaged());

    // The recorder's scan stops on the trigger sample; the block starts the
    // pre-trigger delay and one sample before it.
    const int ch = SignalIn.TriggerChannel();
    r.StartFrame = SignalIn.ScanPosition(ch) - SignalIn.TriggerDelay() - 1;
    r.StartTime = FSamplesPerSec > 0 ? double(r.StartFrame) / FSamplesPerSec : 0.0;
    r.PeakPercent = any ? std::max(std::fabs(hi * FScaleFactor), std::fabs(lo * FScaleFactor)) : 0.0;
    r.Clipped = FBadCapture;
    r.ForceClipped = forceClipped;
    r.Counted = FAveragingKind == akNone ? !rejected
                                         : SpectrumAnalyzerForce.Stats().Averaged() > before;
    THitRecord record;
    record.Capture = r;
    record.AutoRejected = rejected;
    record.Accepted = !rejected;
    FHits.Add(record, FRawSignal, frf ? &FRawResponse : nullptr, keep);
    FObserver->CaptureProcessed(r);
    if (OnCapture) OnCapture(r);

    const bool reachedMax = int64_t(FAverageCount) >= FMaxAverages;
    switch (FAveragingKind) {
    case akLinearFinite:
        if (reachedMax)
            FinishFiniteAveraging();
        else if (FResetMode == rsAuto)
            RearmAfterCapture();
        else
            WaitForManualReset();
        break;
    case akNone:
        WaitForManualReset();
        break;
    case akLinearInfinite:
    case akPeakHold:
        if (FResetMode == rsAuto)
            RearmAfterCapture();
        else
            WaitForManualReset();
        break;
    }
    Changed();
}

void TMeasureSession::RearmAfterCapture() {
    SetReset(rcAuto, -1, FResetEnabled);
    SignalIn.ResetTrigger();
    SetState(ssAutoRearm);
    if (!FProblemCapture) Alert(alSuccessfulCapture);
}

void TMeasureSession::WaitForManualReset() {
    SignalTimer.SetEnabled(false);
    SetReset(rcReset, 3, true);
    SetState(ssWaitingForReset);
    if (!FProblemCapture) Alert(alSuccessfulCapture);
}

void TMeasureSession::FinishFiniteAveraging() {
    FResetEnabled = false;
    SetState(ssFinished);
}

void TMeasureSession::Tick() {
    // A message shown from a tick may run a nested event loop; the ticks
    // queued meanwhile are skipped rather than run inside this one.
    if (FShutDown || FInTick) return;
    struct TTickScope {
        bool& Flag;
        explicit TTickScope(bool& f) : Flag(f) { Flag = true; }
        ~TTickScope() { Flag = false; }
    } scope(FInTick);
    if (FRecordingMode == rmCapture) {
        bool captured = false;
        try {
            if (FMeasurement == mtFrf) {
                const bool left = FFrfOptions.ForceChannel == chLeft;
                captured = SignalIn.CaptureTriggered(left ? &SignalForce : &SignalResponse,
                                                     left ? &SignalResponse : &SignalForce);
            } else {
                captured = SignalIn.CaptureTriggered(&SignalForce, nullptr);
            }
        } catch (const std::exception& e) {
            DeviceFailed(e.what());
            return;
        }
        if (Stalled()) return;
        if (captured) ProcessCapture();
    } else {
        try {
            SignalIn.CopyLatest(&SignalForce, nullptr);
        } catch (const std::exception& e) {
            DeviceFailed(e.what());
            return;
        }
        if (Stalled()) return;
        SignalForce.Data().Scale(FScaleFactor);
        SpectrumAnalyzerForce.Update();
        if (!FCanSave || !FCanResetAverage) {
            FCanSave = true;
            FCanResetAverage = true;
            Changed();
        }
    }
}

bool TMeasureSession::Stalled() {
    const int64_t p = SignalIn.Position();
    if (p != FLastPosition) {
        FLastPosition = p;
        FStallTicks = 0;
        return false;
    }
    const int interval = std::max<int>(int(SignalTimer.Interval()), 1);
    if (++FStallTicks * interval < StallMs) return false;
    DeviceFailed("no audio arrived for " + std::to_string(StallMs / 1000) + " seconds");
    return true;
}

void TMeasureSession::DeviceFailed(const std::string& reason) {
    // Stopped first, so the message finds the controls as they now are.
    try {
        Stop();
    } catch (const std::exception&) {
        // A device that failed may fail to stop as well; it is closed anyway.
        FRecording = false;
        SignalTimer.SetEnabled(false);
        SetReset(rcInactive, -1, false);
        SetState(ssStopped);
        Changed();
    }
    FObserver->Message(DeviceStoppedMessage + reason);
}

void TMeasureSession::Start() {
    RestoreOwnFormat();
    FLastPosition = -1;
    FStallTicks = 0;
    FRecording = true;
    if (FAveragingKind == akLinearFinite && int64_t(FAverageCount) >= FMaxAverages)
        SetReset(rcInactive, 2, false);
    else
        SetReset(rcSearching, 2, true);
    Changed();
    SignalIn.Start();
    SignalTimer.SetEnabled(true);
    if (FRecordingMode == rmContinuous)
        SetState(ssContinuous);
    else if (FResetCaption == rcInactive)
        SetState(ssFinished);
    else
        SetState(ssSearching);
    Changed();
}

void TMeasureSession::Stop() {
    FRecording = false;
    if (FRecordingMode == rmContinuous)
        SignalIn.Finish();
    else
        SignalIn.Stop();
    SignalTimer.SetEnabled(false);
    SetReset(rcInactive, -1, false);
    SetState(ssStopped);
    Changed();
}

void TMeasureSession::Rearm() {
    SignalIn.ResetTrigger();
    SignalTimer.SetEnabled(true);
    SetReset(rcSearching, 2, true);
    if (FRecording) SetState(FRecordingMode == rmContinuous ? ssContinuous : ssSearching);
    Changed();
}

void TMeasureSession::SetState(TSessionState s) {
    FState = s;
}

void TMeasureSession::SetReset(TResetCaption caption, int image, bool enabled) {
    FResetCaption = caption;
    if (image >= 0) FResetImage = image;
    FResetEnabled = enabled;
}
