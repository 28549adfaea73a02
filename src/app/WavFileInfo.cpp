#include "app/WavFileInfo.h"

#include <QFile>
#include <QFileInfo>
#include "files/WavReader.h"

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// Walks the RIFF chunks up to the audio data. libsndfile opens a file whose
// data chunk runs past its end and quietly reads what is there; a recording
// cut short by a crash or a full disk must be refused instead.
void CheckChunks(QFile& f, const QString& name) {
    const qint64 size = f.size();
    char head[12];
    if (f.read(head, 12) != 12) Fail(name + " is not a WAV file");
    const QByteArray id(head, 4), form(head + 8, 4);
    if (form != "WAVE" || (id != "RIFF" && id != "RF64")) Fail(name + " is not a WAV file");
    if (id == "RF64") return; // 64-bit sizes live in the ds64 chunk; libsndfile checks them
    bool haveFormat = false;
    qint64 pos = 12;
    for (;;) {
        char chunk[8];
        if (!f.seek(pos) || f.read(chunk, 8) != 8) {
            Fail(haveFormat ? name + " is truncated: it ends before its audio data"
                            : name + " is truncated: it ends before its format chunk");
        }
        const QByteArray cid(chunk, 4);
        const qint64 len = Le32(chunk + 4);
        const qint64 body = pos + 8;
        if (cid == "fmt ") haveFormat = true;
        if (cid == "data") {
            if (!haveFormat) Fail(name + " is not a valid WAV file: audio data before the format");
            if (len > size - body)
                Fail(QString("%1 is truncated: its audio data should take %2 bytes, %3 are there")
                         .arg(name)
                         .arg(len)
                         .arg(size - body));
            return;
        }
        pos = body + len + (len & 1);
    }
}

} // namespace

int TWavFileInfo::CaptureBits() const {
    if (!FloatingPoint && (BitsPerSample == 16 || BitsPerSample == 24 || BitsPerSample == 32))
        return BitsPerSample;
    return 32;
}

TWavFileInfo TWavFileInfo::Read(const QString& path) {
    const QFileInfo fi(path);
    const QString name = "\"" + path + "\"";
    if (!fi.exists()) Fail("Cannot open " + name + ": no such file");
    if (fi.isDir()) Fail("Cannot open " + name + ": it is a folder");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) Fail("Cannot read " + name + ": " + f.errorString());
    if (f.size() == 0) Fail(name + " is empty");
    CheckChunks(f, name);
    f.close();

    // The header is checked for what no recording can be (a rate beyond
    // what the recorder holds, no channels, a block alignment that does not
    // match) before anything is sized from it.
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
