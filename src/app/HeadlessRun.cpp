#include "app/HeadlessRun.h"

#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "app/MessageBox.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <stdexcept>

THeadlessRun::TResult THeadlessRun::Run(const QString& outDir, int captures) {
    if (!QDir().mkpath(outDir))
        throw std::runtime_error("Cannot create the folder " + outDir.toStdString());
    const QDir dir(outDir);

    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices(clock);
    devices.AddDevice(TSimulation{});
    TClockTimerService timers(clock);
    TAudioFrmServices services;
    services.WaveIn = &devices;
    services.Timers = &timers;
    services.Poster = &poster;
    services.PlaySound = [](const QString&) {}; // nobody listens

    // Nobody answers either: messages go to the error stream, questions
    // (the close confirmation) are confirmed without a word.
    struct TAnswerMessages {
        TAnswerMessages() {
            TMessageBox::SetHandler([](TMessageKind kind, const QString& text) {
                if (kind != mkQuestion) std::fprintf(stderr, "harkon3: %s\n", qPrintable(text));
                return true;
            });
        }
        ~TAnswerMessages() { TMessageBox::SetHandler(nullptr); }
    } answer;
    // Without a settings file of its own the run starts from the first-start
    // settings and leaves the user's store alone.
    QTemporaryDir scratch;
    const QString oldSettings = TAppPaths::SettingsFile();
    struct TRestoreSettings {
        QString File;
        ~TRestoreSettings() { TAppPaths::SetSettingsFile(File); }
    } restore{oldSettings};
    if (oldSettings.isEmpty()) TAppPaths::SetSettingsFile(scratch.filePath("harkon3.ini"));

    TResult result;
    {
        TAudioFrm frm(services);
        frm.resize(1280, 800);
        frm.show();

        frm.BtnMonitor->click();
        if (!frm.BtnMonitor->isChecked()) throw std::runtime_error("The recorder did not start");
        // Each simulated strike comes two seconds after the last; allow
        // plenty of virtual time before giving up.
        const int64_t stepNs = 10'000'000;
        for (int64_t t = 0; t < int64_t(captures + 5) * 4'000'000'000 &&
                            int(frm.AverageCount()) < captures;
             t += stepNs) {
            clock.Advance(stepNs);
            poster.Drain();
            QCoreApplication::processEvents();
            if (frm.BtnReset->isEnabled() && frm.BtnReset->text() == "RESET") frm.BtnReset->click();
        }
        result.Captures = int(frm.AverageCount());
        if (result.Captures < captures)
            throw std::runtime_error("Only " + std::to_string(result.Captures) + " of " +
                                     std::to_string(captures) + " captures arrived");
        frm.BtnMonitor->click();
        poster.Drain();
        QCoreApplication::processEvents();

        const TVec& amplt = frm.SpectrumAnalyzerForce.Amplt();
        int k = 0;
        result.PeakLevel = amplt.Length() > 0 ? amplt.MaxIdx(k) : 0.0;
        result.PeakFrequency = k * frm.SpectrumAnalyzerForce.HzRes();
        result.Logarithmic = frm.Logarithmic();

        const QString csv = dir.filePath("spectrum.csv"), avc = dir.filePath("spectrum.avC");
        const QString wav = dir.filePath("capture.wav"), png = dir.filePath("window.png");
        frm.SaveSpectrumTo(csv, 2);
        frm.SaveSpectrumTo(avc, 1);
        frm.SaveAudioTo(wav);
        if (!frm.grab().save(png, "PNG")) throw std::runtime_error("Cannot write " + png.toStdString());
        result.Files << csv << avc << wav << png;
        frm.close();
    }
    return result;
}
