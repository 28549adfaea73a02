// TAudioFrm commands that open dialogs, export files or change the view.
#include "app/AudioFrm.h"

#include "app/AppPaths.h"
#include "app/AudioExport.h"
#include "app/FrmAddMenuItem.h"
#include "app/FrmAveraging.h"
#include "app/FrmTriggerSettings.h"
#include "app/RecordingDeviceFrm.h"
#include "app/SaveDialogs.h"
#include "app/SpectrumExport.h"
#include "charts/FrfChartStack.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "measure/ModalTest.h"
#include "platform/WaveInService.h"

#include <QAction>
#include <QStringList>
#include <QToolButton>

// The dialog edits a copy of the four session settings, and before keeps the values it opened with
// for comparison. With a test open, only the reset mode can be applied. Otherwise all four
// settings are set and the average restarts.
void TAudioFrm::ShowAveragingDialog() {
    TAveragingDialogData d;
    d.AveragingKind = Session.AveragingKind();
    d.ResetMode = Session.ResetMode();
    d.NumAverages = Session.MaxAverages();
    d.RecordingMode = Session.RecordingMode();
    const TAveragingDialogData before = d;
    // Cancel, or OK with nothing changed, leaves the measurement alone: only
    // new settings start the average again.
    if (!::ShowAveragingDialog(this, d) || d == before) return;
    // This throws before any setter runs, so a refused change leaves the session exactly as it
    // was.
    if (TestHoldsAveraging(before, d)) {
        // How a hit is re-armed is the operator's; the rest is the test's.
        Session.SetResetMode(d.ResetMode);
        return;
    }
    Session.SetResetMode(d.ResetMode);
    Session.SetMaxAverages(d.NumAverages);
    Session.SetRecordingMode(d.RecordingMode);
    Session.SetAveragingKind(d.AveragingKind);
    Session.RestartAveraging(true);
}

// Returns false when no test is open. With a test, returns true only if the kind, count and
// recording mode all match before; any other change throws. The caller has already ruled out an
// unchanged dialog, so true means only the reset mode differs.
bool TAudioFrm::TestHoldsAveraging(const TAveragingDialogData& before,
                                   const TAveragingDialogData& asked) const {
    if (!FTest) return false;
    if (asked.AveragingKind != before.AveragingKind || asked.NumAverages != before.NumAverages ||
        asked.RecordingMode != before.RecordingMode)
        throw std::runtime_error(
            QString("A test's points are averaged over its %1 hits per point, captured one at a "
                    "time, while the test is open; only the reset mode can change. Close the "
                    "test to change the rest.")
                .arg(FTest->Setup().HitsPerPoint)
                .toStdString());
    return true;
}

void TAudioFrm::ShowTriggerDialog() {
    // The dialog edits a copy, and the session takes it only when the dialog returns true.
    TTriggerSettings s = Session.TriggerSettings();
    if (::ShowTriggerDialog(this, Session.SamplesPerSec(), Session.SigLenSamples(), s,
                            DataFile(TAppPaths::TriggerSettingsFile)))
        Session.ApplyTriggerSettings(s);
}

// Each entry of inputs is the channel count for one dialog item. Index 0 is the default
// (WaveMapper) and device i sits at i+1, so inputs has one entry more than names: two devices give
// 2 names and 3 counts.
void TAudioFrm::ShowDeviceDialog() {
    QStringList names;
    std::vector<int> inputs; // per item: the default, then each device
    if (FServices.WaveIn) {
        std::vector<std::string> list;
        ListWaveInDevices(*FServices.WaveIn, list);
        for (const std::string& n : list) names << QString::fromStdString(n);
        inputs.push_back(FServices.WaveIn->InputChannels(TWaveInService::WaveMapper));
        for (int i = 0; i < names.size(); ++i)
            inputs.push_back(FServices.WaveIn->InputChannels(i));
    }
    // The dialog opens on the input that records. The default input is shown
    // as such unless a simulated device stands in for it: that one is named,
    // so that nobody takes it for a sound card.
    const int32_t current = Session.RecordingDevice();
    int32_t shown = current;
    // A negative device id means the default input. If the default resolves to a simulated device
    // inside the listed range, the dialog highlights that device by its name instead.
    if (current < 0 && FServices.WaveIn) {
        const int standIn = FServices.WaveIn->DefaultDevice();
        if (standIn >= 0 && standIn < names.size() && FServices.WaveIn->IsSimulated(standIn))
            shown = standIn;
    }
    int32_t device = shown;
    // OK on the item it opened on changes nothing (the default stays the
    // default).
    if (::ShowDeviceDialog(this, names, device, inputs) && device != shown)
        SetRecordingDevice(device);
}

void TAudioFrm::ShowListEditor(bool isSignalLength) {
    // A single flag picks the list, the value in use and the data file together, so these three
    // never mix the signal-length and sample-rate sets.
    TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    const int32_t current = isSignalLength ? Session.SigLenSamples() : Session.SamplesPerSec();
    const char* file = isSignalLength ? TAppPaths::SignalLengthFile : TAppPaths::SampleRateFile;
    if (!::ShowListEditor(this, isSignalLength ? lkSignalLength : lkSampleRate, list, current,
                          DataFile(file)))
        return;
    // The menu is rebuilt from the edited list first, and the value in use is then looked up in
    // the new menu.
    RebuildMenu(isSignalLength);
    SelectOrAdd(isSignalLength, current);
}

void TAudioFrm::SaveSpectrum() {
    // In FRF mode the FRF save path runs instead, with its own dialog and checks.
    if (Session.Measurement() == mtFrf) {
        SaveFrf();
        return;
    }
    QString fileName;
    int filter = TSpectrumExport::FilterAvC;
    // An injected dialog in FServices replaces the standard save dialog when it is set. The filter
    // starts at FilterAvC and the dialog may change it.
    const bool ok = FServices.RunSpectrumDialog ? FServices.RunSpectrumDialog(fileName, filter)
                                                : TSaveDialogs::RunSpectrumDialog(this, fileName, filter);
    if (ok) SaveSpectrumTo(fileName, filter);
}

void TAudioFrm::SaveSpectrumTo(const QString& path, int filterIndex) {
    TSpectrumExport::TData d;
    // The export data holds the address of the analyzer's complex spectrum, so the analyzer must
    // outlive the SaveSpectrum call.
    d.Spectrum = &SpectrumAnalyzerForce.ComplexSpectrum();
    d.HzRes = Session.HzRes();
    d.SamplesPerSec = Session.SamplesPerSec();
    d.AverageCount = Session.AverageCount();
    TSpectrumExport::SaveSpectrum(path, filterIndex, d);
}

void TAudioFrm::SaveAudioToWav() {
    QString fileName;
    const bool ok = FServices.RunWavDialog ? FServices.RunWavDialog(fileName)
                                           : TSaveDialogs::RunWavDialog(this, fileName);
    if (ok) SaveAudioTo(fileName);
}

void TAudioFrm::SaveAudioTo(const QString& path) {
    TAudioExport::SaveAudio(path, TAudioExport::FromSession(Session));
}

void TAudioFrm::ShowSpectrumMarkerChanged() {
    // The cursor, the marker and a repaint all follow the one menu check.
    const bool on = W.Showspectrummarker1->isChecked();
    W.AveragedSpectrumMark->SetCursorActive(on);
    W.AveragedSpectrumMark->SetActive(on);
    W.SpectrumChartAve->Repaint();
}

void TAudioFrm::LogFrequencyChanged() {
    const bool on = W.Logfrequency1->isChecked();
    TChartAxis& axis = W.SpectrumChartAve->BottomAxis();
    // The axis minimum is set only when switching to logarithmic; returning to linear changes only
    // the label separation (10 instead of 5).
    if (on) {
        axis.SetMinimum(Session.StartFrequency());
        axis.SetLabelsSeparation(5);
    } else {
        axis.SetLabelsSeparation(10);
    }
    axis.SetLogarithmic(on);
    W.SpectrumChartAve->Repaint();
    // The FRF chart stack takes the same log setting, so both views agree when the measurement is
    // switched.
    W.FrfCharts->SetLogFrequency(on);
}
