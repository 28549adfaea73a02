/*
 * Turns a session into a plain description of the samples to save and writes it as WAV. WriteWav
 * picks either the channel table or a single vector. SaveAudio writes into a temporary file in the
 * target's folder, sets its permissions and renames it over the target.
 */
#include "app/AudioExport.h"

#include "files/CaptureWav.h"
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
    // The table is used only in capture mode. Null entries become silence as long as the longest
    // channel, e.g. 4096 and 2048 samples plus a null give a 4096-sample silent channel.
    if (!d.Channels.empty() && d.RecordingMode == rmCapture) {
        int length = 0;
        for (const TVec* c : d.Channels)
            if (c) length = std::max(length, c->Length());
        TVec silence;
        silence.SetLength(length); // zeros
        std::vector<const TVec*> channels;
        for (const TVec* c : d.Channels)
            channels.push_back(c ? c : &silence);
        WriteCaptureWav(file, channels, d.ScaleFactor, d.BitsPerSample, d.SamplesPerSec);
        return;
    }
    // Capture mode writes the uncut raw capture and continuous mode the signal data; a null source
    // is written as an empty vector.
    const TVec* source = d.RecordingMode == rmCapture ? d.RawSignal : d.SignalData;
    const TVec none;
    WriteCaptureWav(file, {source ? source : &none}, d.ScaleFactor, d.BitsPerSample,
                    d.SamplesPerSec);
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
        // The options' two channels are a table of their own.
        std::vector<const TVec*> responses;
        for (int r = 0; r < s.ResponseCount(); ++r)
            responses.push_back(&s.RawResponse(r));
        d.Channels = s.ChannelTable().ByInput(&s.RawSignal(), responses, nullptr);
    }
    return d;
}

void TAudioExport::SaveAudio(const QString& path, const TData& d) {
    const QFileInfo target(path);
    // The temporary file lies in the target's folder, so the final rename stays on one file
    // system; its name is hidden and gets a unique suffix.
    QTemporaryFile temp(target.absoluteDir().filePath("." + target.fileName() + ".XXXXXX"));
    if (!temp.open()) Fail(path, temp.errorString());
    const std::string tempName = QFile::encodeName(temp.fileName()).toStdString();
    // Closed so the writer can open it by name; temp still owns the file and removes it if a later
    // step throws.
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
