#pragma once
// TAudioFrmServices: what the main window records, ticks and talks through.
// The program passes the sound system with the simulated hammer, a real
// clock and the Qt event loop; tests and the headless run pass simulated
// devices on a virtual clock and a queue they drain themselves. None of the
// pointers is owned; all must outlive the window.

#include "app/MessageBox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TPoster;
class TSimulatedWaveInService;
struct TEstimatorFitInput;
struct TMode;
struct TNewTestRequest;
class TTimerService;
class TWaveInService;

struct TAudioFrmServices {
    TWaveInService* WaveIn = nullptr;
    TTimerService* Timers = nullptr;
    TPoster* Poster = nullptr;
    // Sounds an alert file synchronously; null keeps the audio player.
    std::function<void(const QString& path)> PlaySound;
    // The save dialogs; null shows the real ones. They return false on
    // Cancel.
    std::function<bool(QString& fileName, int& filterIndex)> RunSpectrumDialog;
    std::function<bool(QString& fileName)> RunWavDialog;
    // The open dialog of "Open wav file" and the save dialog of "Save
    // averaged spectrum"; null shows the real ones, false on Cancel.
    std::function<bool(QString& fileName)> RunOpenWavDialog;
    std::function<bool(QString& fileName)> RunAveragedSpectrumDialog;
    // The save dialog of the averaged FRF (both saves in FRF mode): on OK
    // the file name and the type (TSaveDialogs::FrfFilterCsv or FrfFilterUff).
    std::function<bool(QString& fileName, int& filterIndex)> RunFrfDialog;
    // "File -> New test...": on OK the request; "Open test...": on OK the
    // folder. Null shows the real dialogs.
    std::function<bool(TNewTestRequest& request)> RunNewTestDialog;
    std::function<bool(QString& folder)> RunOpenTestDialog;
    // The simulated devices among WaveIn's, if any: a modal test moves the
    // simulated beam's hammer or accelerometer to the point measured now.
    TSimulatedWaveInService* Simulated = nullptr;
    // "File -> Open FRFs..." and "Export modes...": on OK the files, or the
    // universal file to write. Null shows the real dialogs.
    std::function<bool(QStringList& paths)> RunOpenFrfsDialog;
    std::function<bool(QString& uffPath)> RunExportModesDialog;
    // Where the data files, the settings store and the alert sounds are;
    // empty: the program's defaults (TAppPaths).
    QString DataFolder;
    QString SettingsFile;
    QString AudioPath;
    // Answers the window's message boxes instead of showing them; null
    // shows them (or whatever TMessageBox is set to answer).
    TMessageBox::THandler Messages;
    // The fit of the FRF on show, run on the live fit's worker thread; null
    // is the modal fit (FitEstimatorModes).
    std::function<std::vector<TMode>(const TEstimatorFitInput&)> LiveFit;
    // Answers "save before ...?" (Save / Discard / Cancel); null asks.
    std::function<TSaveAnswer(const QString& text)> AskSave;
};
