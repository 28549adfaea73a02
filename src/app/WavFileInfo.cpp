#include "app/WavFileInfo.h"

#include <QFile>
#include "files/WavReader.h"

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

int TWavFileInfo::CaptureBits() const {
    if (!FloatingPoint && (BitsPerSample == 16 || BitsPerSample == 24 || BitsPerSample == 32))
        return BitsPerSample;
    return 32;
}

TFileRun::TFile TWavFileInfo::RunFile() const {
    return {QFile::encodeName(Path).toStdString(), SampleRate, Frames, Channels};
}

TWavFileInfo TWavFileInfo::Read(const QString& path) {
    const QString name = "\"" + path + "\"";
    // The reader walks the chunks (a bounded number of them) and refuses a
    // missing, empty or cut-short file, and a header that no recording can
    // have, before anything is sized from it.
    TWavReader reader;
    reader.Open(QFile::encodeName(path).toStdString());
    TWavFileInfo info;
    info.Path = path;
    info.SampleRate = reader.SampleRate();
    info.Channels = reader.Channels();
    info.Frames = reader.Frames();
    info.BitsPerSample = reader.BitsPerSample();
    info.FloatingPoint = reader.FloatingPoint();
    if (info.SampleRate < 1 || info.Channels < 1) Fail(name + " is not a valid WAV file");
    if (info.Frames < 1) Fail(name + " holds no audio");
    return info;
}
