#include "app/AudioExport.h"

#include "files/SignalWrite.h"
#include "measure/MeasureSession.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void Fail(const QString& path, const QString& why) {
    throw std::runtime_error(QString("Cannot write %1: %2").arg(path, why).toStdString());
}

void WriteWav(const std::string& file, const TAudioExport::TData& d) {
    TSignalWrite w;
    w.SetInput(&w);
    // Off first: while it is on the format follows the name, and the
    // temporary name has no ".wav".
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Acquisition");
    switch (d.BitsPerSample) {
    case 16: w.SetPrecision(prSmallInt); break;
    case 24: w.SetPrecision(prInt24); break;
    case 32: w.SetPrecision(prInteger); break;
    default: break;  // the writer keeps its precision
    }
    const TVec* source = d.RecordingMode == rmCapture ? d.RawSignal : d.SignalData;
    const bool stereo = d.RecordingMode == rmCapture && d.RawResponse && source;
    w.SetChannelCount(stereo ? 2 : 1);
    w.SetSamplingFrequency(d.SamplesPerSec);
    TVec samples;
    if (stereo) {
        // Interleaved frames, each channel where the recording had it.
        const int n = std::min(source->Length(), d.RawResponse->Length());
        samples.SetLength(2 * n);
        const double* force = source->Values();
        const double* response = d.RawResponse->Values();
        double* out = samples.Values();
        const int f = d.ForceChannel == 1 ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            out[2 * i + f] = force[i];
            out[2 * i + 1 - f] = response[i];
        }
    } else if (source) {
        samples.Copy(*source);
    }
    samples.Scale(1.0 / d.ScaleFactor);  // percent of full scale -> raw units
    w.SetData(&samples);
    w.SetFileName(file);
    w.OpenFile();
    w.WriteData();
    w.CloseFile();
}

} // namespace

TAudioExport::TData TAudioExport::FromSession(const TMeasureSession& s) {
    TData d;
    d.RecordingMode = s.RecordingMode();
    d.RawSignal = &s.RawSignal();
    d.SignalData = &s.SignalForce.Data();
    d.ScaleFactor = s.ScaleFactor();
    d.BitsPerSample = s.BitsPerSample();
    d.SamplesPerSec = s.SamplesPerSec();
    if (s.Measurement() == mtFrf) {
        d.RawResponse = &s.RawResponse();
        d.ForceChannel = s.FrfOptions().ForceChannel == chRight ? 1 : 0;
    }
    return d;
}

void TAudioExport::SaveAudio(const QString& path, const TData& d) {
    const QFileInfo target(path);
    QTemporaryFile temp(target.absoluteDir().filePath("." + target.fileName() + ".XXXXXX"));
    if (!temp.open()) Fail(path, temp.errorString());
    const std::string tempName = QFile::encodeName(temp.fileName()).toStdString();
    temp.close();
    try {
        WriteWav(tempName, d);
    } catch (const std::exception& e) {
        Fail(path, QString::fromStdString(e.what()));
    }
    // The temporary file is private to its owner; the saved file should carry
    // the permissions a replaced file had, or those of an ordinary new file.
    const auto perms = target.exists() ? QFile::permissions(path)
                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                             QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temp.fileName(), perms);
    std::error_code ec;
    std::filesystem::rename(tempName, QFile::encodeName(target.absoluteFilePath()).toStdString(),
                            ec);
    if (ec) Fail(path, QString::fromStdString(ec.message()));
    temp.setAutoRemove(false);  // it is the target now
}
