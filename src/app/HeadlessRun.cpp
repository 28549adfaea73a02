#include "app/HeadlessRun.h"

#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "app/MessageBox.h"
#include "app/SaveDialogs.h"
#include "charts/FrfChartStack.h"
#include "charts/ModalPictures.h"
#include "files/FrfCsv.h"
#include "measure/SimulatedRig.h"
#include "modal/ModalFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

THeadlessRun::TResult THeadlessRun::Run(const QString& outDir, int captures, bool frf) {
    if (!QDir().mkpath(outDir))
        throw std::runtime_error("Cannot create the folder " + outDir.toStdString());
    const QDir dir(outDir);

    TSimulatedRig rig;
    rig.Devices.AddDevice(frf ? HammerAndStructure() : TSimulation{});
    TAudioFrmServices services;
    services.WaveIn = &rig.Devices;
    services.Timers = &rig.Timers;
    services.Poster = &rig.Poster;
    services.PlaySound = [](const QString&) {}; // nobody listens
    // Nobody answers either: messages go to the error stream, questions
    // (the close confirmation) are confirmed without a word.
    services.Messages = [](TMessageKind kind, const QString& text) {
        if (kind != mkQuestion) std::fprintf(stderr, "harkon3: %s\n", qPrintable(text));
        return true;
    };
    // Without a settings file of its own the run starts from the first-start
    // settings and leaves the user's store alone.
    QTemporaryDir scratch;
    services.SettingsFile = TAppPaths::SettingsFile();
    if (services.SettingsFile.isEmpty()) services.SettingsFile = scratch.filePath("harkon3.ini");

    // Whoever reads the results must know they are no measurement.
    std::fprintf(stderr, frf ? "input: simulated hammer and structure\n" : "input: simulated hammer\n");
    TResult result;
    {
        TAudioFrm frm(services);
        frm.setWindowState(Qt::WindowNoState); // the picture has a size of its own
        frm.resize(1280, 800);
        frm.show();
        TMeasureSession& session = frm.Session;
        // The measurement asked for, whatever the store kept.
        frm.SelectMeasurement(frf ? mtFrf : mtSpectrum);

        session.Start();
        // Each simulated strike comes two seconds after the last; allow
        // plenty of virtual time before giving up. The operator re-arms
        // after every capture.
        rig.AdvanceUntil([&] { return int(session.AverageCount()) >= captures; },
                         double(captures + 5) * 4000, [&] {
                             QCoreApplication::processEvents();
                             if (session.State() == ssWaitingForReset) session.Rearm();
                         });
        result.Captures = int(session.AverageCount());
        if (result.Captures < captures)
            throw std::runtime_error("Only " + std::to_string(result.Captures) + " of " +
                                     std::to_string(captures) + " captures arrived");
        session.Stop();
        rig.Poster.Drain();
        // The modes of the last average come from the live fit's worker.
        frm.WaitForLiveFit();
        rig.Poster.Drain();
        QCoreApplication::processEvents();

        const TVec& amplt = session.SpectrumAnalyzerForce.Amplt();
        int k = 0;
        result.PeakLevel = amplt.Length() > 0 ? amplt.MaxIdx(k) : 0.0;
        result.PeakFrequency = k * session.SpectrumAnalyzerForce.HzRes();
        result.Logarithmic = session.Logarithmic();

        const QString png = dir.filePath("window.png");
        if (frf) {
            result.Modes = frm.Modes();
            result.Unit = session.Frf.Unit();
            const QString csv = dir.filePath("frf.csv"), uff = dir.filePath("frf.uff");
            const QString modes = dir.filePath("modes.csv");
            frm.SaveFrfTo(csv, TSaveDialogs::FrfFilterCsv);
            frm.SaveFrfTo(uff, TSaveDialogs::FrfFilterUff);
            WriteModesCsv(modes.toStdString(), result.Modes);
            // The charts show the band the hammer excited, where the modes are.
            frm.W.FrfCharts->Draw();
            if (!frm.grab().save(png, "PNG")) throw std::runtime_error("Cannot write " + png.toStdString());
            // The stabilisation diagram of the FRF as saved, fitted as harkon3 fit fits it.
            const QString stability = dir.filePath("stability.png");
            const TFrfSet set = TFrfSet::Load({QFile::encodeName(uff).toStdString()});
            const TModalFit fit(set, FitSettingsFor(TFitSettings{}, set));
            if (!TModalPictures::Stability(set, fit).save(stability, "PNG"))
                throw std::runtime_error("Cannot write " + stability.toStdString());
            result.Files << csv << uff << modes << png << stability;
            frm.close();
            return result;
        }
        const QString csv = dir.filePath("spectrum.csv"), avc = dir.filePath("spectrum.avC");
        const QString wav = dir.filePath("capture.wav");
        frm.SaveSpectrumTo(csv, 2);
        frm.SaveSpectrumTo(avc, 1);
        frm.SaveAudioTo(wav);
        if (!frm.grab().save(png, "PNG")) throw std::runtime_error("Cannot write " + png.toStdString());
        result.Files << csv << avc << wav << png;
        frm.close();
    }
    return result;
}
