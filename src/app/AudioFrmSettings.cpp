// TAudioFrm start-up, the data files and the settings store, and the
// sample-rate and signal-length menus.
#include "app/AudioFrm.h"

#include "app/AppPaths.h"
#include "app/AudioSettings.h"
#include "app/DataFiles.h"
#include "app/MessageBox.h"
#include "app/SettingsStore.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/SignalChart.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

void TAudioFrm::FormCreate() {
    FCreated = false;
    FAudioAlerts = false;
    FAutoReject = false;
    FSigLenList.Clear();
    FSampleRateList.Clear();
    FRawSignal.SetLength(0);
    FSigLenSamples = 32768;
    FAnalLen = 16384;
    FSamplesPerSec = 44100;
    SetBitsPerSample(16);
    FZeroPadding = 1;
    FAverageCount = 0;
    FHzRes = double(FSamplesPerSec) / FSigLenSamples;
    FStartFrequency = 0;
    FEndFrequency = FAnalLen * FHzRes;
    SignalForce.SetUsesInputs(false);
    SetAveragingKind(akLinearFinite);
    FMaxAverages = 10;
    FResetMode = rsManual;
    FLogarithmic = true;
    FSigDuration = double(FSigLenSamples) / FSamplesPerSec;
    SignalMarkerForce->SetValue(FSigDuration);
    FForceIndex = FSigLenSamples - 1;
    FForcePos = FSigDuration;
    FRecordingDevice = -1;

    LoadDataFiles();
    double forcePos = FForcePos;
    TAveragingKind kind = akLinearFinite;
    LoadStoreSettings(forcePos, kind);

    SelectOrAdd(true, FSigLenSamples);
    SelectOrAdd(false, FSamplesPerSec);
    ApplyAcquisitionSettings();
    SignalChartForce->SetAutoAnalysisUpdate(true);
    AnalyseForceWindow(false);

    FForcePos = forcePos;
    FForceIndex = ForcePosToIndex(FForcePos);
    SignalMarkerForce->SetValue(FForcePos);
    ForceColourBand->SetStartValue(SignalMarkerForce->Value());
    SetAveragingKind(kind);
    FCreated = true;
}

void TAudioFrm::LoadDataFiles() {
    // A damaged file counts as missing: its defaults apply and the start
    // goes on.
    TTriggerSettings trigger = FTriggerSettings;
    if (TDataFiles::LoadTriggerSettings(TAppPaths::DataFile(TAppPaths::TriggerSettingsFile), trigger))
        ApplyTriggerSettings(trigger);
    else
        ApplyTriggerSettings(TTriggerSettings::StartDefaults());

    if (!TDataFiles::LoadList(TAppPaths::DataFile(TAppPaths::SignalLengthFile), lkSignalLength, FSigLenList))
        FSigLenList.AddDefaults(lkSignalLength);
    RebuildMenu(true);
    if (!TDataFiles::LoadList(TAppPaths::DataFile(TAppPaths::SampleRateFile), lkSampleRate, FSampleRateList))
        FSampleRateList.AddDefaults(lkSampleRate);
    RebuildMenu(false);
}

void TAudioFrm::LoadStoreSettings(double& forcePos, TAveragingKind& kind) {
    TAudioSettings s = CurrentSettings();
    s.ForcePos = forcePos;
    TSettingsStore().LoadSettings(s);

    if (!s.Maximized) setGeometry(s.Left, s.Top, s.Width, s.Height);
    FSpectrumChartHeight = s.SpectrumChartAve;
    SetRecordingDevice(s.RecordingDevice);
    FBitsPerSample = static_cast<uint16_t>(s.BitsPerSample);
    FSamplesPerSec = s.SamplesPerSec;
    FSigLenSamples = s.SigLenSamples;
    FLogarithmic = s.Logarithmic;
    SpectrumAnalyzerForce.SetLogarithmic(s.Logarithmic);
    LinearScale1->setChecked(!s.Logarithmic);
    ShowAmplitudeUnits();
    FZeroPadding = s.ZeroPadding;
    FStartFrequency = s.StartFrequency;
    FEndFrequency = s.EndFrequency;
    forcePos = s.ForcePos;
    kind = s.AveragingKind;
    FMaxAverages = s.MaxAverages;
    FResetMode = s.ResetMode;
    FAudioAlerts = s.AudioAlerts;
    AudioAlerts1->setChecked(s.AudioAlerts);
    FAutoReject = s.AutoReject;
    AutoRejectBadCapture1->setChecked(s.AutoReject);
}

TAudioSettings TAudioFrm::CurrentSettings() const {
    TAudioSettings s;
    s.Maximized = isMaximized() || (!isVisible() && (windowState() & Qt::WindowMaximized));
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    s.Width = g.width();
    s.Height = g.height();
    s.Left = g.left();
    s.Top = g.top();
    s.PanelMainHeight = PanelMain->height();
    s.PanelMainWidth = PanelMain->width();
    s.SpectrumChartAve = FShown ? Splitter1->sizes().value(0, FSpectrumChartHeight) : FSpectrumChartHeight;
    s.SignalChartForce = FShown ? Splitter1->sizes().value(1, 0) : SignalChartForce->height();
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
    return s;
}

void TAudioFrm::SaveStoreSettings() {
    TSettingsStore().SaveSettings(CurrentSettings());
}

void TAudioFrm::RebuildMenu(bool isSignalLength) {
    TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    QMenu* menu = isSignalLength ? PopupMenuSigLen : PopupMenuSampleRate;
    menu->clear();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        QAction* a = menu->addAction(list[i].Caption);
        connect(a, &QAction::triggered, this, [this, isSignalLength, i] {
            Guard([this, isSignalLength, i] {
                if (isSignalLength)
                    SelectSignalLengthItem(i);
                else
                    SelectSampleRateItem(i);
            });
        });
    }
}

void TAudioFrm::ShowListItem(bool isSignalLength, int index) {
    const TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    if (index < 0 || index >= list.Count()) return;
    (isSignalLength ? BtnSigLen : BtnSampleRate)->setText(list[index].Caption);
}

void TAudioFrm::SelectOrAdd(bool isSignalLength, int value) {
    TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    int index = list.IndexOf(value);
    if (index < 0) {
        index = list.SelectOrAdd(value, isSignalLength ? lkSignalLength : lkSampleRate);
        RebuildMenu(isSignalLength);
        index = list.IndexOf(value);
    }
    ShowListItem(isSignalLength, index);
}

namespace {

// The list editor accepts any positive number; a rate or length the recorder
// cannot hold is refused here, with the reason, and the setting stays.
QString AcquisitionProblem(int rate, int samples) {
    if (rate > TAudioSettings::MaxSamplesPerSec)
        return QString("%1 samps/sec is more than the %2 samps/sec a recording can take.")
            .arg(rate)
            .arg(TAudioSettings::MaxSamplesPerSec);
    if (samples < 2) return QString("A capture needs at least 2 samples.");
    if (int64_t(samples) > int64_t(TAudioSettings::MaxCaptureSeconds) * rate)
        return QString("%1 samps at %2 samps/sec last %3 s; a capture can hold at most %4 s.")
            .arg(samples)
            .arg(rate)
            .arg(double(samples) / rate, 0, 'f', 1)
            .arg(TAudioSettings::MaxCaptureSeconds);
    return {};
}

} // namespace

void TAudioFrm::SelectSampleRateItem(int index) {
    if (index < 0 || index >= FSampleRateList.Count()) return;
    const QString problem = AcquisitionProblem(FSampleRateList[index].Value, FSigLenSamples);
    if (!problem.isEmpty()) {
        TMessageBox::ShowError(this, problem);
        return;
    }
    SetSampleRate(FSampleRateList[index].Value);
    ShowListItem(false, index);
}

void TAudioFrm::SelectSignalLengthItem(int index) {
    if (index < 0 || index >= FSigLenList.Count()) return;
    const QString problem = AcquisitionProblem(FSamplesPerSec, FSigLenList[index].Value);
    if (!problem.isEmpty()) {
        TMessageBox::ShowError(this, problem);
        return;
    }
    SetSignalLength(FSigLenList[index].Value);
    ShowListItem(true, index);
}
