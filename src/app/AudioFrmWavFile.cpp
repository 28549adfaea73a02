// TAudioFrm: "Open wav file" and "Save averaged spectrum".
#include "app/AudioFrm.h"

#include "app/AveragedSpectrumExport.h"
#include "app/MessageBox.h"
#include "app/WavFileInfo.h"
#include "measure/FileRun.h"
#include "measure/ModalTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

void TAudioFrm::SelectSampleRate(int rate) {
    SelectOrAdd(false, rate);
    Session.SetSampleRate(rate);
}

void TAudioFrm::OpenWavFile() {
    QString path;
    const bool ok =
        FServices.RunOpenWavDialog
            ? FServices.RunOpenWavDialog(path)
            : !(path = QFileDialog::getOpenFileName(this, "Open wav file", QString(),
                                                    "WAV files (*.wav *.WAV);;All files (*)"))
                   .isEmpty();
    if (!ok || path.isEmpty()) return;
    const TWavFileInfo info = TWavFileInfo::Read(path);
    const TFileRun::TFile file = info.RunFile();
    // Refused before anything changes: average, hit list, charts, settings.
    TFileRun::Check(Session, file);
    const QString name = QFileInfo(path).fileName();
    if (FTest) FTest->CheckRate(info.SampleRate, name.toStdString());

    QProgressDialog progress("Analysing " + name, "Cancel", 0, 1000, this);
    progress.setWindowTitle("Open wav file");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500); // short files finish before it shows
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer sinceEvents;
    sinceEvents.start();

    TFileRun run(Session);
    run.OnCapture = [&](const TCaptureResult& c) {
        progress.setLabelText(QString("Analysing %1\nCapture %2 at %3 s%4")
                                  .arg(name)
                                  .arg(c.Index)
                                  .arg(c.StartTime, 0, 'f', 3)
                                  .arg(c.Clipped ? " (clipped)" : ""));
        // Each capture goes on screen as it is processed.
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };
    run.OnProgress = [&](double fraction) {
        if (sinceEvents.elapsed() >= 40) {
            progress.setValue(int(fraction * 1000));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    };
    // The file's own depth when it is one the recorder has; else the current.
    const bool ownDepth =
        !info.FloatingPoint &&
        (info.BitsPerSample == 16 || info.BitsPerSample == 24 || info.BitsPerSample == 32);
    // The file's rate and depth hold for its result only; the window's own
    // come back at the next START, "Reset Ave" or settings change.
    const TAcquisitionSettings own = Session.Settings();
    TFileRun::TResult r;
    FFileRunning = true;
    try {
        r = run.Run(file, ownDepth ? info.BitsPerSample : own.BitsPerSample);
    } catch (...) {
        FFileRunning = false;
        Session.HoldOwnFormat(own.SamplesPerSec, own.BitsPerSample);
        throw;
    }
    FFileRunning = false;
    Session.HoldOwnFormat(own.SamplesPerSec, own.BitsPerSample);
    // The file's average with the fit's modes.
    ShowFrf();
    progress.close();
    if (r.Captures.empty() && !r.Cancelled)
        ShowMessage("No capture found in " + name + ": nothing crosses the trigger level");
}

void TAudioFrm::SaveAveragedSpectrum() {
    if (Session.Measurement() == mtFrf) {
        SaveFrf();
        return;
    }
    QString path;
    const bool ok =
        FServices.RunAveragedSpectrumDialog
            ? FServices.RunAveragedSpectrumDialog(path)
            : !(path = QFileDialog::getSaveFileName(this, TAveragedSpectrumExport::DialogTitle,
                                                    QString(), TAveragedSpectrumExport::Filters))
                   .isEmpty();
    if (!ok || path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    SaveAveragedSpectrumTo(path);
}

void TAudioFrm::SaveAveragedSpectrumTo(const QString& path) {
    TAveragedSpectrumExport::Save(path, SpectrumAnalyzerForce.Amplt(),
                                  SpectrumAnalyzerForce.StartFrequency(),
                                  SpectrumAnalyzerForce.HzRes(), Session.Logarithmic());
}
