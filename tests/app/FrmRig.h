#pragma once
// The real main window on a simulated hammer and a virtual clock, with its
// data files and settings in a scratch folder (through its services, so no
// process-wide path is touched), message boxes answered and alert sounds
// recorded instead of played.

#include "AppTestUtil.h"
#include "app/AudioFrm.h"
#include "app/FrmAveraging.h"
#include "app/FrmNewTest.h"
#include "modal/EstimatorFit.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/Simulation.h"
#include "platform/VirtualClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Clean strikes of half full scale: the first 500 ms after START, then one
// every two seconds.
inline TSimulation Strikes(double amplitude = 0.5) {
    TSimulation s;
    s.NoiseLevel = 0;
    s.Amplitude = amplitude;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

// The simulated hammer and structure with little noise, striking 500 ms
// after START and then every two seconds.
inline TSimulation QuietStructure() {
    TSimulation s = HammerAndStructure();
    s.NoiseLevel = 1e-5;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

struct FrmRig {
    QTemporaryDir dir;
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices{clock};
    TClockTimerService timers{clock};
    QStringList played;   // file names of the alerts sounded
    int spectrumDialogs = 0;
    TMessageLog messages; // answers OK; the window's boxes and its dialogs'
    QString wavSavePath;  // what "Save audio to wav" answers; empty = Cancel
    QString wavOpenPath;  // what "Open wav file" answers; empty = Cancel
    QString frfSavePath;  // what the FRF save dialog answers; empty = Cancel
    int frfSaveFilter = 1; // and the file type it answers (TSaveDialogs::FrfFilter...)
    int frfDialogs = 0;
    std::function<bool(TNewTestRequest&)> newTest; // "New test..." answers; null = Cancel
    bool realNewTestDialog = false;                // the dialog itself instead
    QString openTestFolder;                        // "Open test..." answers; empty = Cancel
    QString offeredTestFolder;                     // where "Open test..." started
    QStringList openFrfs;    // "Open FRFs..." answers; empty = Cancel
    QString exportModesPath; // "Export modes..." answers; empty = Cancel
    // The live fit the window runs on its worker; null: the modal fit.
    std::function<std::vector<TMode>(const TEstimatorFitInput&)> liveFit;
    TSaveAnswer saveAnswer = saDiscard; // what "save before ...?" answers
    QStringList saveQuestions;          // and what it asked
    std::unique_ptr<TAudioFrm> frm;

    explicit FrmRig(const TSimulation& sim = Strikes()) { devices.AddDevice(sim); }
    ~FrmRig() { frm.reset(); }
    QString File(const char* name) const { return dir.filePath(name); }
    // Settings as the store holds them, in section "AudioFrm".
    std::unique_ptr<QSettings> Store() const {
        auto s = std::make_unique<QSettings>(dir.filePath("harkon.ini"), QSettings::IniFormat);
        s->beginGroup("AudioFrm");
        return s;
    }

    TAudioFrm& Create() {
        TAudioFrmServices s;
        s.WaveIn = &devices;
        s.Timers = &timers;
        s.Poster = &poster;
        s.PlaySound = [this](const QString& path) { played << QFileInfo(path).fileName(); };
        s.RunSpectrumDialog = [this](QString&, int&) {
            ++spectrumDialogs;
            return false;
        };
        s.RunWavDialog = [this](QString& path) {
            path = wavSavePath;
            return !path.isEmpty();
        };
        s.RunOpenWavDialog = [this](QString& path) {
            path = wavOpenPath;
            return !path.isEmpty();
        };
        s.RunFrfDialog = [this](QString& path, int& filter) {
            ++frfDialogs;
            path = frfSavePath;
            filter = frfSaveFilter;
            return !path.isEmpty();
        };
        if (!realNewTestDialog)
            s.RunNewTestDialog = [this](TNewTestRequest& r) { return newTest && newTest(r); };
        s.RunOpenTestDialog = [this](QString& folder) {
            offeredTestFolder = folder;
            folder = openTestFolder;
            return !folder.isEmpty();
        };
        s.Simulated = &devices;
        s.RunOpenFrfsDialog = [this](QStringList& paths) {
            paths = openFrfs;
            return !paths.isEmpty();
        };
        s.RunExportModesDialog = [this](QString& path) {
            path = exportModesPath;
            return !path.isEmpty();
        };
        s.LiveFit = liveFit;
        s.DataFolder = dir.path();
        s.SettingsFile = dir.filePath("harkon.ini");
        s.Messages = messages.Handler();
        s.AskSave = [this](const QString& text) {
            saveQuestions << text;
            return saveAnswer;
        };
        frm.reset(); // one window at a time, as the program has
        frm = std::make_unique<TAudioFrm>(s);
        return *frm;
    }

    // The live fit's worker runs in real time, the rest on the virtual
    // clock: unless a test holds its fits back, each step waits for the fit
    // and takes its result, so the modes of an average are on show with it.
    bool waitForFits = true;
    void FinishFits() {
        if (!frm) return;
        frm->WaitForLiveFit();
        poster.Drain();
    }
    // Runs the clock in 10 ms steps, with the posted work after each, until
    // done() holds or maxMs have passed; returns done().
    bool AdvanceUntil(const std::function<bool()>& done, double maxMs = 6000) {
        for (double t = 0; t < maxMs && !done(); t += 10) {
            clock.Advance(10'000'000);
            poster.Drain();
            if (waitForFits) FinishFits();
        }
        QCoreApplication::processEvents();
        return done();
    }
    void Advance(double ms) {
        AdvanceUntil([] { return false; }, ms);
    }
    // Waits for the next processed capture: the count moves on, or the
    // window stops its timer to wait for the operator.
    bool NextCapture(double maxMs = 6000) {
        const uint32_t count = frm->Session.AverageCount();
        return AdvanceUntil(
            [&] { return frm->Session.AverageCount() != count || !frm->SignalTimer.Enabled(); },
            maxMs);
    }
};

// "Settings -> Averaging" filled in and confirmed, as the operator does it.
inline void ConfigureAveraging(TAudioFrm& f, TAveragingKind kind, TResetMode reset, int num,
                        TRecordingMode mode = rmCapture) {
    WhenModal<TFrmAveraging>([=](TFrmAveraging* d) {
        d->SetRecordingMode(rmCapture);
        d->SetAveragingKind(kind);
        d->SetResetMode(reset);
        d->SetNumAverages(num);
        d->SetRecordingMode(mode);
        d->Button1->click();
    });
    f.W.Averaging1->trigger();
}

// START, then the given number of strikes, re-armed by the operator after
// each; STOP.
inline void Strike(FrmRig& rig, TAudioFrm& f, int strikes) {
    f.W.BtnMonitor->click();
    for (int n = 0; n < strikes; ++n) {
        ASSERT_TRUE(rig.NextCapture()) << "strike " << n + 1;
        if (n + 1 < strikes) f.W.BtnReset->click();
    }
    f.W.BtnMonitor->click();
}
