// The capture loop of the measurement session and its re-arming states:
// the tick that polls the recorder, START, STOP and the re-arm control, and
// where the loop goes after a capture (re-armed at once, waiting for the
// operator, or finished) or after a rebuild of the average. What a capture
// does to the average is in MeasureSessionHits.cpp.
#include "measure/MeasureSession.h"

#include "platform/WaveInService.h"

#include <algorithm>
#include <exception>
#include <string>

// --- after a capture -----------------------------------------------------------------------------

void TMeasureSession::MoveOnAfterCapture() {
    const bool reachedMax = int64_t(FAverageCount) >= FSettings.MaxAverages;
    switch (FSettings.AveragingKind) {
    case akLinearFinite:
        if (reachedMax)
            FinishFiniteAveraging();
        else if (FSettings.ResetMode == rsAuto)
            RearmAfterCapture();
        else
            WaitForManualReset();
        break;
    case akNone:
        WaitForManualReset();
        break;
    case akLinearInfinite:
    case akPeakHold:
        if (FSettings.ResetMode == rsAuto)
            RearmAfterCapture();
        else
            WaitForManualReset();
        break;
    }
}

void TMeasureSession::AfterRebuild() {
    if (FSettings.AveragingKind != akLinearFinite || !FRecording) return;
    const bool complete = int64_t(FAverageCount) >= FSettings.MaxAverages;
    if (!complete && FState == ssFinished) {
        // A place came free: the operator re-arms for the capture that takes it.
        SetReset(rcReset, 3, true);
        SetState(ssWaitingForReset);
    } else if (complete && FState != ssFinished && FState != ssStopped) {
        SignalTimer.SetEnabled(false);
        FinishFiniteAveraging();
    }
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

void TMeasureSession::Alert(TAlertKind kind) {
    if (FSettings.AudioAlerts) FObserver->Alert(kind);
}

// --- the loop ------------------------------------------------------------------------------------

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
                captured = SignalIn.CaptureTriggered(std::span<TSignal* const>(FCaptureTargets));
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
    if (FMeasurement == mtFrf && FDevices) {
        // A table wider than the device is refused before anything starts; a
        // device the service cannot find is left for the opening to report.
        const int inputs = FDevices->InputChannels(FSettings.RecordingDevice);
        if (inputs > 0) FChannelTable.Validate(inputs);
    }
    RestoreOwnFormat();
    FLastPosition = -1;
    FStallTicks = 0;
    FRecording = true;
    if (FSettings.AveragingKind == akLinearFinite &&
        int64_t(FAverageCount) >= FSettings.MaxAverages)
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
