// TAudioFrm as the view of its session: the session's state on the controls,
// its events on the charts, and the operator's commands passed to it.
#include "app/AudioFrm.h"

#include "app/HitListPanel.h"

#include "charts/ColorBandTool.h"
#include "platform/WaveInService.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"
#include "measure/TestAcquisition.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace {

const char* ResetText(TResetCaption c) {
    switch (c) {
    case rcSearching:
        return "Searching";
    case rcAuto:
        return "AUTO";
    case rcReset:
        return "RESET";
    case rcInactive:
        break;
    }
    return "Inactive";
}

} // namespace

// --- the session's state on the controls --------------------------------------------------------

void TAudioFrm::StateChanged() {
    if (!W.BtnMonitor) return; // still building
    const bool recording = Session.Recording();
    W.BtnMonitor->setChecked(recording);
    SetButtonImage(W.BtnMonitor, recording ? 1 : 0);
    W.BtnMonitor->setText(recording ? "STOP " : "START");
    W.BtnReset->setText(ResetText(Session.ResetCaption()));
    SetButtonImage(W.BtnReset, Session.ResetImage());
    W.BtnReset->setEnabled(Session.ResetEnabled());
    W.BtnSaveFRF->setEnabled(Session.CanSave());
    W.BtnResetAve->setEnabled(Session.CanResetAverage());
    // The bit depth is the hits' in a test: one test, one depth.
    W.BtnNumBits->setEnabled(!Session.RecorderRunning() && !FTest);
    W.BtnMeasurement->setEnabled(!Session.Recording());
    ShowInput();
}

QString TAudioFrm::InputName(bool& simulated) const {
    simulated = false;
    TWaveInService* devices = Session.Devices();
    if (!devices) return "none";
    const int id = Session.RecordingDevice();
    const int resolved = id < 0 ? devices->DefaultDevice() : id;
    if (resolved < 0 || resolved >= devices->NumDevs()) return "no capture device";
    simulated = devices->IsSimulated(resolved);
    return QString::fromStdString(devices->ProductName(resolved));
}

void TAudioFrm::ShowInput() {
    bool simulated = false;
    const QString name = InputName(simulated);
    if (simulated) {
        // Nobody may take simulated strikes for measurements.
        W.StatusInput->setText("SIMULATED INPUT: " + name);
        W.StatusInput->setStyleSheet(
            "QLabel { background: #e65100; color: white; font-weight: bold; padding: 1px 6px; }");
    } else {
        W.StatusInput->setText("Input: " + name +
                               (Session.RecordingDevice() < 0 ? " (default)" : ""));
        W.StatusInput->setStyleSheet(QString());
    }
}

void TAudioFrm::AveragingKindChanged(TAveragingKind kind) {
    switch (kind) {
    case akLinearInfinite:
        W.PanelAverages->setText(" Linear inf");
        break;
    case akLinearFinite:
        W.PanelAverages->setText(" Averages: 0");
        break;
    case akPeakHold:
        W.PanelAverages->setText(" Peakhold inf");
        break;
    case akNone:
        W.PanelAverages->setText(" Averaging off");
        break;
    }
}

void TAudioFrm::AverageCountChanged(uint32_t n) {
    FAverageSaved = false;
    if (Session.AveragingKind() == akLinearFinite)
        W.PanelAverages->setText(QString(" Averages: %1 ").arg(n));
    StateChanged();
}

void TAudioFrm::SettingsChanged() {
    if (!W.StatusPanel0) return; // still building
    const int bits = Session.BitsPerSample();
    if (bits == 16 || bits == 24 || bits == 32) W.BtnNumBits->setText(QString("%1 bits").arg(bits));
    W.StatusPanel0->setText("Hz res: " + QString::number(Session.HzRes(), 'f', 3));
    W.StatusPanel1->setText(
        "Freq range (Hz): " + QString::number(Session.StartFrequency(), 'f', 2) + " to " +
        QString::number(Session.EndFrequency(), 'f', 2));
    const int factor = Session.ZeroPadding();
    for (int f = 1; f <= 4; ++f)
        W.ZeroPadding1[f - 1]->setChecked(f == std::max(factor, 1));
    if (factor > 4)
        for (QAction* a : W.ZeroPadding1)
            a->setChecked(false);
    // The force window: the marker where the session has it, the band after it.
    W.SignalMarkerForce->SetValue(Session.ForcePos());
    W.ForceColourBand->SetStartValue(W.SignalMarkerForce->Value());
    const bool capture = Session.RecordingMode() == rmCapture;
    if (W.ForceColourBand->Active() != capture || W.SignalMarkerForce->Active() != capture) {
        W.ForceColourBand->SetActive(capture);
        W.SignalMarkerForce->SetActive(capture);
        W.SignalChartForce->Repaint();
    }
    W.LinearScale1->setChecked(!Session.Logarithmic());
    ShowAmplitudeUnits();
    ShowWindowChoice();
}

void TAudioFrm::ForceWindowApplied() {
    if (Session.Measurement() == mtFrf) {
        // The FRF and the last capture's force and response, in their units.
        ShowFrf();
        return;
    }
    // The analysis refilled the series from the cut signal; the tail goes
    // back on screen uncut, under the shaded band.
    const TVec& raw = Session.RawSignal();
    std::vector<double>& y = W.SeriesForce->YValues();
    const int end = std::min<int>(int(y.size()), raw.Length());
    for (int i = std::max(Session.ForceIndex(), 0); i < end; ++i) y[i] = raw[i];
    W.SeriesForce->MarkModified();
    W.SeriesForce->Refresh();
    W.SeriesForce->Repaint();
}

void TAudioFrm::CaptureProcessed(const TCaptureResult&) {
    W.HitList->Appended();
    PostTestUpdate();
}

void TAudioFrm::HitsChanged() {
    W.HitList->Refresh();
    PostTestUpdate();
}

void TAudioFrm::Message(const std::string& text) {
    ShowMessage(QString::fromStdString(text));
}

void TAudioFrm::Alert(TAlertKind kind) {
    AlertPlayer.SetEnabled(true);
    AlertPlayer.PlayAlert(kind);
}

void TAudioFrm::ShowAmplitudeUnits() {
    W.SpectrumChartAve->LeftAxis().SetTitleCaption(Session.Logarithmic() ? "Amplitude (dB)"
                                                                         : "Amplitude");
    if (W.FrfCharts) W.FrfCharts->SetDecibels(Session.Logarithmic());
}

// --- the operator's commands ---------------------------------------------------------------------

void TAudioFrm::SetLogarithmic(bool on) {
    Session.SetLogarithmic(on);
    // The marks are read again on the new scale after the spectrum is.
    W.SpectrumChartAve->Repaint();
}

void TAudioFrm::SelectWindow(TSignalWindowType type) {
    CheckNoTest("The window");
    Session.SetWindow(type);
    ShowWindowChoice();
}

void TAudioFrm::ShowWindowChoice() {
    // An FRF always uses the rectangular window: the button says so and
    // waits, with the spectrum's own choice, for the spectrum.
    const bool frf = Session.Measurement() == mtFrf;
    const TSignalWindowType type = Session.WindowInUse();
    const char* captions[] = {"Rectangular (no windowing)", "Hanning", "Hamming", "Flat Top"};
    const TSignalWindowType types[] = {wtRectangular, wtHanning, wtHamming, wtFlatTop};
    for (int i = 0; i < 4; ++i)
        if (types[i] == type) W.BtnWindow->setText(captions[i]);
    W.BtnWindow->setEnabled(!frf);
    W.BtnWindow->setToolTip(frf ? "An FRF uses the rectangular window; the spectrum keeps its own "
                                  "choice for when it comes back"
                                : QString());
}

void TAudioFrm::SelectZeroPadding(int factor) {
    CheckNoTest("The zero padding");
    W.ZeroPadding1[std::clamp(factor, 1, 4) - 1]->setChecked(true);
    Session.SetZeroPadding(factor);
}

void TAudioFrm::Start() {
    // Devices come and go while the window is open: the list is read again
    // and the chosen device found by its name.
    if (TWaveInService* devices = Session.Devices()) devices->Refresh();
    ResolveRecordingDevice();
    if (Session.Measurement() == mtFrf) CheckFrfDevice();
    // A test records for a point chosen; a finished test records nothing
    // until the operator chooses one to measure again.
    if (FAcquisition) FAcquisition->PrepareToRecord();
    Session.Start();
    ShowPoints();
}

void TAudioFrm::StopRecording() {
    Session.Stop();
}

void TAudioFrm::MonitorClicked() {
    // The button has toggled itself already; the session decides what it shows.
    if (Session.Recording())
        StopRecording();
    else
        Start();
}

void TAudioFrm::ClickReset() {
    Session.Rearm();
}

void TAudioFrm::ClickResetAve() {
    Session.ResetAverage();
}

void TAudioFrm::KeyDown(int key) {
    if (key != Qt::Key_Space && key != Qt::Key_F6) return;
    if (Session.CanSave()) SaveSpectrum();
    if (Session.Recording()) ClickReset();
}

void TAudioFrm::MarkerDrag() {
    W.ForceColourBand->SetStartValue(W.SignalMarkerForce->Value());
}

void TAudioFrm::MarkerEndDrag() {
    Session.SetForcePos(W.SignalMarkerForce->Value());
    // Also when nothing changed: the marker goes back where the session has it.
    W.SignalMarkerForce->SetValue(Session.ForcePos());
    W.ForceColourBand->SetStartValue(W.SignalMarkerForce->Value());
}
