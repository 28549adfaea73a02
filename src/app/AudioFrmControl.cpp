// The acquisition controller of TAudioFrm: settings pushed into the
// components, the main loop, the processing of a capture and the re-arming
// state machine.
#include "app/AudioFrm.h"

#include "app/MessageBox.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Ties to even, as every rounding of the controller.
int RoundEven(double x) {
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

void TAudioFrm::SetBitsPerSample(int bits) {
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
    if (bits == 16 || bits == 24 || bits == 32) BtnNumBits->setText(QString("%1 bits").arg(bits));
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
    UpdateBufferSize();
}

void TAudioFrm::UpdateBufferSize() {
    SignalIn.SetBufferSize((FBitsPerSample / 8) * FSamplesPerSec);
}

void TAudioFrm::ApplyTriggerSettings(const TTriggerSettings& s) {
    FTriggerSettings = s;
    FTriggerSettings.DeriveLevels(FPosFullScale, FNegFullScale);
    SignalIn.SetTriggerDelay(FTriggerSettings.DelaySamples);
    SignalIn.SetTriggerAbove(FTriggerSettings.AboveLevel);
    SignalIn.SetTriggerBelow(FTriggerSettings.BelowLevel);
}

void TAudioFrm::ApplyAcquisitionSettings() {
    SignalForce.SetSamplingFrequency(FSamplesPerSec);
    SignalIn.SetSamplingFrequency(FSamplesPerSec);
    SignalForce.SetLength(FSigLenSamples);
    FRawSignal.Copy(SignalForce.Data());
    FAnalLen = (FSigLenSamples / 2) * FZeroPadding;
    SetZeroPadding(FZeroPadding);
    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    SetBitsPerSample(FBitsPerSample);
    UpdateBufferSize();
    ApplyTriggerSettings(FTriggerSettings);
    UpdateFrequencyRange(true);
}

void TAudioFrm::SetSampleRate(int rate) {
    FSamplesPerSec = rate;
    SignalForce.SetSamplingFrequency(rate);
    SignalIn.SetSamplingFrequency(rate);
    FRawSignal.Copy(SignalForce.Data());
    UpdateBufferSize();
    UpdateFrequencyRange(true);
}

void TAudioFrm::SetSignalLength(int samples) {
    FSigLenSamples = samples;
    FAnalLen = (samples / 2) * FZeroPadding;
    SignalForce.SetLength(samples);
    FRawSignal.Copy(SignalForce.Data());
    UpdateFrequencyRange(true);
}

void TAudioFrm::SetZeroPadding(int factor) {
    FZeroPadding = factor;
    FAnalLen = (FSigLenSamples / 2) * factor;
    SpectrumAnalyzerForce.SetZeroPadding(factor);
    ShowHzRes(double(FSamplesPerSec) / FSigLenSamples / factor);
    for (int f = 1; f <= 4; ++f) ZeroPadding1[f - 1]->setChecked(f == std::max(factor, 1));
    if (factor > 4)
        for (QAction* a : ZeroPadding1) a->setChecked(false);
    UpdateFrequencyRange(true);
}

void TAudioFrm::ShowHzRes(double x) {
    FHzRes = x;
    StatusPanel0->setText("Hz res: " + QString::number(x, 'f', 3));
}

void TAudioFrm::SetRecordingDevice(int index) {
    FRecordingDevice = index;
    SignalIn.SetWaveDevice(index);
}

void TAudioFrm::SetRecordingMode(TRecordingMode mode) {
    FRecordingMode = mode;
    const bool capture = mode == rmCapture;
    ForceColourBand->SetActive(capture);
    SignalMarkerForce->SetActive(capture);
    SignalChartForce->Repaint();
}

void TAudioFrm::SetLogarithmic(bool on) {
    FLogarithmic = on;
    SpectrumAnalyzerForce.SetLogarithmic(on);
    ShowAmplitudeUnits();
    AnalyseForceWindow(false);
}

void TAudioFrm::ShowAmplitudeUnits() {
    SpectrumChartAve->LeftAxis().SetTitleCaption(FLogarithmic ? "Amplitude (dB)" : "Amplitude");
}

void TAudioFrm::SelectWindow(TSignalWindowType type) {
    SpectrumAnalyzerForce.SetWindow(type);
    const char* captions[] = {"Rectangular (no windowing)", "Hanning", "Hamming", "Flat Top"};
    const TSignalWindowType types[] = {wtRectangular, wtHanning, wtHamming, wtFlatTop};
    for (int i = 0; i < 4; ++i)
        if (types[i] == type) BtnWindow->setText(captions[i]);
}

void TAudioFrm::SelectZeroPadding(int factor) {
    ZeroPadding1[std::clamp(factor, 1, 4) - 1]->setChecked(true);
    SetZeroPadding(factor);
}

void TAudioFrm::SetAveragingKind(TAveragingKind kind) {
    if (kind == FAveragingKind && FCreated) return;
    FAveragingKind = kind;
    TSpectrumStats& stats = SpectrumAnalyzerForce.Stats();
    SpectrumAnalyzerForce.SetPhaseMode(pmIgnore);
    switch (kind) {
    case akLinearInfinite:
        PanelAverages->setText(" Linear inf");
        stats.SetAveraging(avLinearInf);
        break;
    case akLinearFinite:
        PanelAverages->setText(" Averages: 0");
        stats.SetAveraging(avLinear);
        stats.SetAverages(static_cast<uint32_t>(FMaxAverages));
        break;
    case akPeakHold:
        PanelAverages->setText(" Peakhold inf");
        SpectrumAnalyzerForce.SetPhaseMode(pm360);
        stats.SetAveraging(avPeakHoldInf);
        break;
    case akNone:
        stats.SetAveraging(avNone);
        PanelAverages->setText(" Averaging off");
        break;
    }
}

void TAudioFrm::UpdateFrequencyRange(bool clear) {
    ShowHzRes(double(FSamplesPerSec) / FSigLenSamples / FZeroPadding);
    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    if (FStartFrequency > FEndFrequency) std::swap(FStartFrequency, FEndFrequency);
    SnapToLine(FStartFrequency);
    SnapToLine(FEndFrequency);
    StatusPanel1->setText("Freq range (Hz): " + QString::number(FStartFrequency, 'f', 2) + " to " +
                          QString::number(FEndFrequency, 'f', 2));
    FForcePos = SignalMarkerForce->Value();
    FForceIndex = ForcePosToIndex(FForcePos);
    SignalMarkerForce->SetValue(FForcePos);
    ForceColourBand->SetStartValue(SignalMarkerForce->Value());
    RestartAveraging(clear);
}

int TAudioFrm::SnapToLine(double& f) const {
    int i = RoundEven(f / FHzRes);
    i = std::max(0, std::min(i, FAnalLen - 1));
    f = i * FHzRes;
    return i;
}

int TAudioFrm::ForcePosToIndex(double& pos) const {
    if (pos < 0) pos = 0;
    if (pos > FSigDuration) pos = FSigDuration;
    int i = FSigDuration > 0 ? RoundEven((FSigLenSamples - 1) * pos / FSigDuration) : 0;
    return std::max(0, std::min(i, FSigLenSamples - 1));
}

void TAudioFrm::RestartAveraging(bool clear) {
    if (clear) {
        SignalForce.Data().SetZero();
        FRawSignal.Copy(SignalForce.Data());
    }
    if (FCreated) AnalyseForceWindow(false);
    SpectrumAnalyzerForce.ResetAveraging();
    const bool recording = BtnMonitor->isChecked();
    BtnReset->setEnabled(recording);
    if (recording) {
        if (FRecordingMode == rmContinuous)
            SetReset("Searching", 2, true);
        else if (FResetMode == rsAuto && FAverageCount < uint32_t(std::max(FMaxAverages, 0)))
            SetReset("AUTO", 2, true);
        else
            SetReset("RESET", 3, true);
    }
    SetAverageCount(0);
}

void TAudioFrm::SetAverageCount(uint32_t n) {
    FAverageCount = n;
    if (FAveragingKind == akLinearFinite) PanelAverages->setText(QString(" Averages: %1 ").arg(n));
    BtnResetAve->setEnabled(n > 0);
    if (int64_t(n) >= FMaxAverages) {
        BtnReset->setText("Inactive");
        BtnReset->setEnabled(false);
    }
}

bool TAudioFrm::IsClipped(const TVec& data) const {
    if (data.Length() == 0) return false;
    return data.Max() >= FPosFullScale || data.Min() <= FNegFullScale;
}

void TAudioFrm::WriteTailToSeries() {
    // The analysis refilled the series from the cut signal; the tail goes
    // back on screen uncut, under the shaded band.
    std::vector<double>& y = SeriesForce->YValues();
    const int end = std::min<int>(int(y.size()), FRawSignal.Length());
    for (int i = std::max(FForceIndex, 0); i < end; ++i) y[i] = FRawSignal[i];
    SeriesForce->MarkModified();
    SeriesForce->Refresh();
    SeriesForce->Repaint();
}

void TAudioFrm::LineCountCheck() {
    if (SpectrumAnalyzerForce.Length() != FAnalLen) {
        FAnalLen = SpectrumAnalyzerForce.Length();
        TMessageBox::ShowMessage(this, LineCountMessage);
    }
}

void TAudioFrm::AnalyseForceWindow(bool count) {
    TVec& data = SignalForce.Data();
    if (FForceIndex < data.Length()) data.SetZero(FForceIndex, data.Length() - FForceIndex);
    if (count) {
        ++FAverageCount;
        SpectrumAnalyzerForce.Update();
    } else {
        SpectrumAnalyzerForce.Update();
        // Re-analysing the same capture must not advance a finite average.
        if (FAveragingKind == akLinearFinite) SpectrumAnalyzerForce.Stats().SetAveraged(FAverageCount);
    }
    if (FCreated) WriteTailToSeries();
    LineCountCheck();
    BtnSaveFRF->setEnabled(count);
}

void TAudioFrm::PlayAlert(TAlertKind kind) {
    AlertPlayer.SetEnabled(FAudioAlerts);
    AlertPlayer.PlayAlert(kind);
}

void TAudioFrm::ProcessCapture() {
    FBadCapture = false;
    TVec& data = SignalForce.Data();
    const bool clipped = IsClipped(data);
    data.Scale(FScaleFactor);
    FRawSignal.Copy(data);
    if (clipped) {
        FBadCapture = true;
        PlayAlert(alCaptureProblem);
    }
    if (!FAutoReject || !FBadCapture) {
        AnalyseForceWindow(true);
    } else {
        // Rejected: neither analysed nor counted.
        if (FForceIndex < data.Length()) data.SetZero(FForceIndex, data.Length() - FForceIndex);
        if (FCreated) WriteTailToSeries();
        LineCountCheck();
    }
    SetAverageCount(SpectrumAnalyzerForce.Stats().Averaged());
    if (OnCaptureProcessed) OnCaptureProcessed();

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
}

void TAudioFrm::RearmAfterCapture() {
    BtnReset->setText("AUTO");
    SignalIn.ResetTrigger();
    if (!FBadCapture) PlayAlert(alSuccessfulCapture);
}

void TAudioFrm::WaitForManualReset() {
    SignalTimer.SetEnabled(false);
    SetReset("RESET", 3, true);
    if (!FBadCapture) PlayAlert(alSuccessfulCapture);
}

void TAudioFrm::FinishFiniteAveraging() {
    BtnReset->setEnabled(false);
}

void TAudioFrm::Tick() {
    // A message box shown from a tick runs a nested event loop; the ticks
    // queued meanwhile are skipped rather than run inside this one.
    if (FShutDown || FInTick) return;
    struct TTickScope {
        bool& Flag;
        explicit TTickScope(bool& f) : Flag(f) { Flag = true; }
        ~TTickScope() { Flag = false; }
    } scope(FInTick);
    if (FRecordingMode == rmCapture) {
        if (SignalIn.CaptureTriggered(&SignalForce, nullptr)) ProcessCapture();
    } else {
        SignalIn.CopyLatest(&SignalForce, nullptr);
        SignalForce.Data().Scale(FScaleFactor);
        SpectrumAnalyzerForce.Update();
        BtnSaveFRF->setEnabled(true);
        BtnResetAve->setEnabled(true);
    }
}

void TAudioFrm::Start() {
    BtnMonitor->setChecked(true);
    SetButtonImage(BtnMonitor, 1);
    BtnMonitor->setText("STOP ");
    if (FAveragingKind == akLinearFinite && int64_t(FAverageCount) >= FMaxAverages)
        SetReset("Inactive", 2, false);
    else
        SetReset("Searching", 2, true);
    SignalIn.Start();
    SignalTimer.SetEnabled(true);
}

void TAudioFrm::StopRecording() {
    BtnMonitor->setChecked(false);
    if (FRecordingMode == rmContinuous)
        SignalIn.Finish();
    else
        SignalIn.Stop();
    SignalTimer.SetEnabled(false);
    SetButtonImage(BtnMonitor, 0);
    BtnMonitor->setText("START");
    SetReset("Inactive", -1, false);
}

void TAudioFrm::MonitorClicked() {
    if (BtnMonitor->isChecked())
        Start();
    else
        StopRecording();
}

void TAudioFrm::ClickReset() {
    SignalIn.ResetTrigger();
    SignalTimer.SetEnabled(true);
    SetReset("Searching", 2, true);
}

void TAudioFrm::ClickResetAve() {
    RestartAveraging(true);
}

void TAudioFrm::KeyDown(int key) {
    if (key != Qt::Key_Space && key != Qt::Key_F6) return;
    if (BtnSaveFRF->isEnabled()) SaveSpectrum();
    if (BtnMonitor->isChecked()) ClickReset();
}

void TAudioFrm::MarkerDrag() {
    ForceColourBand->SetStartValue(SignalMarkerForce->Value());
}

void TAudioFrm::MarkerEndDrag() {
    if (SignalMarkerForce->Value() == FForcePos) return;
    FForcePos = SignalMarkerForce->Value();
    FForceIndex = ForcePosToIndex(FForcePos);
    SignalMarkerForce->SetValue(FForcePos);
    SignalForce.Data().Copy(FRawSignal);
    AnalyseForceWindow(false);
    ForceColourBand->SetStartValue(SignalMarkerForce->Value());
}
