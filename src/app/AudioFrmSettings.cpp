// TAudioFrm start-up, the data files and the settings store, and the
// sample-rate and signal-length menus.
#include "app/AudioFrm.h"
#include "app/HitListPanel.h"

#include "app/AppPaths.h"
#include "app/AudioSettings.h"
#include "app/DataFiles.h"
#include "app/MessageBox.h"
#include "app/SettingsStore.h"
#include "platform/WaveInService.h"
#include "charts/SignalChart.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

// Start-up runs in a fixed order: the lists and menus come from the data files first, so the
// stored length and rate can then be selected in them or added; the session gets the stored
// acquisition settings before it is marked created, and the FRF options, channel table and
// measurement follow, each of the last two able to fall back with a message.
void TAudioFrm::FormCreate() {
    // Held false until the stored settings have been applied below.
    Session.SetCreated(false);
    // Emptied first so the data files or their defaults fill them from scratch instead of adding
    // to entries already there.
    FSigLenList.Clear();
    FSampleRateList.Clear();

    LoadDataFiles();
    TAudioSettings s;
    LoadStoreSettings(s);
    // Run before s is applied, so s carries the device index and name as resolved against the
    // devices present now.
    ResolveStoredDevice(s);

    // A stored value may be absent from the list read from the data file; SelectOrAdd then adds it
    // so the button can show it.
    SelectOrAdd(true, s.SigLenSamples);
    SelectOrAdd(false, s.SamplesPerSec);
    W.SignalChartForce->SetAutoAnalysisUpdate(true);
    Session.Apply(s);
    Session.SetCreated(true);
    Session.SetFrfOptions(s.Frf); // sanitised by the store: nothing left to refuse
    // A stored table that no longer makes sense (edited by hand, or the
    // session's rules grew) is dropped: the two inputs of the options then.
    if (!s.ChannelTable.isEmpty()) {
        try {
            Session.SetChannelTable(
                TChannelTable::ParseCsv(s.ChannelTable.toStdString(), "The stored channel table"));
        } catch (const std::exception& e) {
            ShowMessage(QString("The stored channel table was dropped; the FRF measures the "
                                "force and response of \"Channels and calibration\". %1")
                            .arg(QString::fromStdString(e.what())));
        }
    }
    if (s.Measurement == mtFrf) {
        // The device or the recording mode may no longer allow it: then the
        // spectrum, with the reason.
        try {
            // SelectMeasurement can throw; the reason is shown and start-up goes on.
            SelectMeasurement(mtFrf);
        } catch (const std::exception& e) {
            ShowMessage(QString::fromStdString(e.what()));
        }
    }
    // The views are refreshed once, after every setting is in place.
    ShowMeasurement();
    SettingsChanged();
    StateChanged();
}

void TAudioFrm::LoadDataFiles() {
    // A damaged file counts as missing: its defaults apply and the start
    // goes on.
    TTriggerSettings trigger = Session.TriggerSettings();
    if (TDataFiles::LoadTriggerSettings(DataFile(TAppPaths::TriggerSettingsFile), trigger))
        Session.ApplyTriggerSettings(trigger);
    else
        Session.ApplyTriggerSettings(TTriggerSettings::StartDefaults());

    // Each list is filled from its file, or from defaults when the load reports failure, and its
    // menu is rebuilt at once so the menu matches the list.
    if (!TDataFiles::LoadList(DataFile(TAppPaths::SignalLengthFile), lkSignalLength, FSigLenList))
        FSigLenList.AddDefaults(lkSignalLength);
    RebuildMenu(true);
    if (!TDataFiles::LoadList(DataFile(TAppPaths::SampleRateFile), lkSampleRate, FSampleRateList))
        FSampleRateList.AddDefaults(lkSampleRate);
    RebuildMenu(false);
}

void TAudioFrm::LoadStoreSettings(TAudioSettings& s) {
    // Only the window, chart, menu, hit-list and last-test fields are used here; the acquisition
    // part of s is left for FormCreate to apply.
    SettingsStore().LoadSettings(s);
    setGeometry(s.Left, s.Top, s.Width, s.Height);
    // Maximised unless the store says otherwise; the stored bounds are the
    // size it returns to.
    if (s.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    FSpectrumChartHeight = s.SpectrumChartAve;
    // The menu item is the inverse of the stored flag: checked means linear.
    W.LinearScale1->setChecked(!s.Logarithmic);
    W.AudioAlerts1->setChecked(s.AudioAlerts);
    W.AutoRejectBadCapture1->setChecked(s.AutoReject);
    W.AutoRejectDoubleHits1->setChecked(s.RejectDoubleHits);
    // CurrentSettings stores only Qt's left, right or bottom area values, so the cast gives a real
    // area; bottom leaves the dock where it already sits.
    if (s.HitListArea != TAudioSettings::HitListBottom)
        addDockWidget(static_cast<Qt::DockWidgetArea>(s.HitListArea), W.HitList);
    // Kept so it can be written back unchanged when the dock is not measured at save time.
    FHitListSize = s.HitListSize;
    FLastTestFolder = s.LastTestFolder;
    FLastTestPoints = s.LastTestPoints;
    FLastTestLines = s.LastTestLines;
    W.HitList->setVisible(s.ShowHitList);
}

// SetRecordingDevice first takes the name of whatever device sits at the stored index; a stored
// name then replaces it so ResolveRecordingDevice looks for that device. The resolved index and
// name go back into s.
void TAudioFrm::ResolveStoredDevice(TAudioSettings& s) {
    // A store without the name keeps the device by its place.
    SetRecordingDevice(s.RecordingDevice);
    if (!s.RecordingDeviceName.isEmpty()) FRecordingDeviceName = s.RecordingDeviceName;
    ResolveRecordingDevice();
    s.RecordingDevice = Session.RecordingDevice();
    s.RecordingDeviceName = FRecordingDeviceName;
}

// Matches by product name: the device stays when its name is at the current index, moves to the
// first index with that name, or falls back with a message. Example: a name stored with index 2
// that is now listed at index 0 makes the loop select 0. No device service, a negative index or an
// empty name changes nothing.
void TAudioFrm::ResolveRecordingDevice() {
    TWaveInService* devices = Session.Devices();
    const int id = Session.RecordingDevice();
    if (!devices || id < 0 || FRecordingDeviceName.isEmpty()) return;
    const std::string wanted = FRecordingDeviceName.toStdString();
    if (devices->ProductName(id) == wanted) return;
    for (int i = 0; i < devices->NumDevs(); ++i)
        if (devices->ProductName(i) == wanted) {
            // Session is set directly: the name is the same, so it need not be read back.
            Session.SetRecordingDevice(i); // the same device, elsewhere in the list
            return;
        }
    // Gone: the default input, never silently whatever took its place.
    const QString gone = FRecordingDeviceName;
    SetRecordingDevice(-1);
    // A negative default means no input at all, so the message names no replacement.
    if (devices->DefaultDevice() < 0) {
        ShowMessage(QString("The recording device \"%1\" is not connected, and there is no other "
                            "input.")
                        .arg(gone));
        return;
    }
    bool simulated = false;
    // The flag tells whether the input now in use is the simulated one, so the message can say so.
    const QString now = InputName(simulated);
    ShowMessage(QString("The recording device \"%1\" is not connected. Recording uses %2%3 "
                        "instead; \"Select recording device\" chooses another.")
                    .arg(gone, simulated ? "the SIMULATED INPUT " : "the default input ",
                         "\"" + now + "\""));
}

void TAudioFrm::SetRecordingDevice(int index) {
    Session.SetRecordingDevice(index);
    // The name is read at the chosen index; a negative index or no device service leaves it empty,
    // which ResolveRecordingDevice takes as nothing to look for.
    FRecordingDeviceName = index >= 0 && Session.Devices()
                               ? QString::fromStdString(Session.Devices()->ProductName(index))
                               : QString();
}

TAudioSettings TAudioFrm::CurrentSettings() const {
    TAudioSettings s;
    // Assigns only the TAcquisitionSettings part of s; the window fields are set one by one below.
    static_cast<TAcquisitionSettings&>(s) = Session.Settings();
    // A name is saved only with a device index; with a negative index it stays empty.
    if (s.RecordingDevice >= 0) s.RecordingDeviceName = FRecordingDeviceName;
    s.Maximized = isMaximized() || (!isVisible() && (windowState() & Qt::WindowMaximized));
    // When maximised the normal geometry is saved, so the stored bounds are the unmaximised size.
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    s.Width = g.width();
    s.Height = g.height();
    s.Left = g.left();
    s.Top = g.top();
    s.PanelMainHeight = W.PanelMain->height();
    s.PanelMainWidth = W.PanelMain->width();
    s.Measurement = Session.Measurement();
    s.Frf = Session.FrfOptions();
    // A test's table is the test's; the one in use before it is kept.
    const std::optional<TChannelTable> table =
        FBeforeTest ? FBeforeTest->Table : ChannelTableInUse();
    if (table) s.ChannelTable = QString::fromStdString(table->CsvText());
    s.LastTestFolder = FLastTestFolder;
    s.LastTestPoints = FLastTestPoints;
    s.LastTestLines = FLastTestLines;
    // In FRF mode the upper area is the FRF's; the key keeps the spectrum
    // chart's height.
    s.SpectrumChartAve = FShown && !FFrfOnShow ? W.Splitter1->sizes().value(0, FSpectrumChartHeight)
                                               : FSpectrumChartHeight;
    // Before the window is shown the chart's own height is used; after, value(1, 0) gives 0 if the
    // splitter has fewer than two panes.
    s.SignalChartForce = FShown ? W.Splitter1->sizes().value(1, 0) : W.SignalChartForce->height();
    s.ShowHitList = !W.HitList->isHidden();
    const Qt::DockWidgetArea area = dockWidgetArea(W.HitList);
    const bool beside = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    // A top or missing dock area, as for a floating list, leaves the default area in s.
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
        area == Qt::BottomDockWidgetArea)
        s.HitListArea = int32_t(area);
    s.HitListSize = FHitListSize;
    // The live size is read only from a shown, docked list in a shown window: its width beside the
    // charts, its height below them; otherwise the size loaded at start is saved again.
    if (FShown && !W.HitList->isHidden() && !W.HitList->isFloating())
        s.HitListSize = beside ? W.HitList->width() : W.HitList->height();
    return s;
}

void TAudioFrm::SaveStoreSettings() {
    SettingsStore().SaveSettings(CurrentSettings());
}

// The list is sorted in place and each action captures its entry's index, so the menu must be
// rebuilt whenever the list changes, or an index would select another entry.
void TAudioFrm::RebuildMenu(bool isSignalLength) {
    TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    QMenu* menu = isSignalLength ? W.PopupMenuSigLen : W.PopupMenuSampleRate;
    menu->clear();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        QAction* a = menu->addAction(list[i].Caption);
        connect(a, &QAction::triggered, this, [this, isSignalLength, i] {
            // Run through Guard because the select methods throw while a test is open.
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
    // An out-of-range index, such as -1 from a failed lookup, leaves the button text as it was.
    if (index < 0 || index >= list.Count()) return;
    (isSignalLength ? W.BtnSigLen : W.BtnSampleRate)->setText(list[index].Caption);
}

void TAudioFrm::SelectOrAdd(bool isSignalLength, int value) {
    TMenuList& list = isSignalLength ? FSigLenList : FSampleRateList;
    int index = list.IndexOf(value);
    if (index < 0) {
        // RebuildMenu sorts the list, so the index is looked up again instead of taken from the
        // add. Example: adding 2048 to 1024 and 4096 puts it at 1 after the sort.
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
    // Checks run in order: rate cap, at least 2 samples, then duration; the first failure is
    // returned, and an empty string means accepted.
    if (rate > TAudioSettings::MaxSamplesPerSec)
        return QString("%1 samps/sec is more than the %2 samps/sec a recording can take.")
            .arg(rate)
            .arg(TAudioSettings::MaxSamplesPerSec);
    if (samples < 2) return QString("A capture needs at least 2 samples.");
    // Widened to 64 bits so the product cannot overflow int. Example: with a 10 s limit at 48000
    // samps/sec, 480001 samples is refused and 480000 accepted.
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
    // Throws while a test is open, before anything is checked or changed.
    CheckNoTest("The sample rate");
    // The new rate is checked against the current length; a refusal leaves the session and the
    // button as they were.
    const QString problem = AcquisitionProblem(FSampleRateList[index].Value, Session.SigLenSamples());
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    Session.SetSampleRate(FSampleRateList[index].Value);
    ShowListItem(false, index);
}

void TAudioFrm::SelectSignalLengthItem(int index) {
    if (index < 0 || index >= FSigLenList.Count()) return;
    CheckNoTest("The capture length");
    // The new length is checked against the current rate, as the rate is checked against the
    // length.
    const QString problem = AcquisitionProblem(Session.SamplesPerSec(), FSigLenList[index].Value);
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    Session.SetSignalLength(FSigLenList[index].Value);
    ShowListItem(true, index);
}
