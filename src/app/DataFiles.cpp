#include "app/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <stdexcept>

namespace {

void PutHeader(QByteArray& b, const char* version) {
    b.append(char(16));
    b.append(version, 16);
    b.append(QByteArray(16, '\0'));
}

void PutInt32(QByteArray& b, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.append(char((u >> (8 * i)) & 0xFF));
}

void PutDouble(QByteArray& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.append(char((u >> (8 * i)) & 0xFF));
}

// Sequential little-endian reader over a byte array that remembers running
// past the end instead of reading garbage.
class TReader {
public:
    explicit TReader(const QByteArray& b) : FBytes(b) {}
    bool Ok() const { return FOk; }
    qsizetype Remaining() const { return FBytes.size() - FPos; }
    bool Header(const char* version) {
        if (!Need(TDataFiles::HeaderSize)) return false;
        const bool match = uint8_t(FBytes[FPos]) == 16 &&
                           std::memcmp(FBytes.constData() + FPos + 1, version, 16) == 0;
        FPos += TDataFiles::HeaderSize;
        return match;
    }
    int32_t Int32() {
        if (!Need(4)) return 0;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(FBytes[FPos + i])) << (8 * i);
        FPos += 4;
        return static_cast<int32_t>(u);
    }
    double Double() {
        if (!Need(8)) return 0.0;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= uint64_t(uint8_t(FBytes[FPos + i])) << (8 * i);
        FPos += 8;
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }

private:
    bool Need(qsizetype n) {
        if (Remaining() < n) FOk = false;
        return FOk;
    }
    const QByteArray& FBytes;
    qsizetype FPos = 0;
    bool FOk = true;
};

// The largest list file is 37 + 4 x MaxListEntries bytes; anything far
// bigger is not one of ours and is not read into memory.
constexpr qint64 kMaxFileSize = 65536;

// Reads the whole file, which is tiny; false when it cannot be opened or is
// too big to be a data file.
bool ReadAll(const QString& path, QByteArray& bytes) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    bytes = f.read(kMaxFileSize + 1);
    return bytes.size() <= kMaxFileSize;
}

} // namespace

QByteArray TDataFiles::ListBytes(const TMenuList& list) {
    QByteArray b;
    PutHeader(b, ListVersion);
    PutInt32(b, list.Count());
    for (int i = 0; i < list.Count(); ++i) PutInt32(b, list[i].Value);
    return b;
}

QByteArray TDataFiles::TriggerBytes(const TTriggerSettings& s) {
    QByteArray b;
    PutHeader(b, TriggerVersion);
    PutInt32(b, s.DelaySamples);
    PutDouble(b, s.DelayMs);
    PutInt32(b, s.AboveLevel);
    PutInt32(b, s.BelowLevel);
    PutInt32(b, s.LevelPos);
    PutInt32(b, s.LevelNeg);
    return b;
}

bool TDataFiles::LoadList(const QString& path, TListKind kind, TMenuList& list) {
    QByteArray bytes;
    return ReadAll(path, bytes) && ParseList(bytes, kind, list);
}

bool TDataFiles::ParseList(const QByteArray& bytes, TListKind kind, TMenuList& list) {
    TReader r(bytes);
    if (!r.Header(ListVersion)) return false;
    int32_t n = r.Int32();
    if (!r.Ok()) return false;
    if (n < 0) n = 0;
    if (n > MaxListEntries) return false;
    // A count the file cannot hold marks it as damaged before anything is read.
    if (r.Remaining() < qsizetype(n) * 4) return false;
    TMenuList read;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = r.Int32();
        // No menu produces a rate or length of zero or less.
        if (v <= 0) return false;
        read.Add(v, TMenuList::StandardCaption(v, kind));
    }
    for (int i = 0; i < read.Count(); ++i) list.Add(read[i].Value, read[i].Caption);
    return true;
}

bool TDataFiles::LoadTriggerSettings(const QString& path, TTriggerSettings& s) {
    QByteArray bytes;
    return ReadAll(path, bytes) && ParseTriggerSettings(bytes, s);
}

bool TDataFiles::ParseTriggerSettings(const QByteArray& bytes, TTriggerSettings& s) {
    TReader r(bytes);
    if (!r.Header(TriggerVersion)) {
        TReader r0(bytes);
        if (!r0.Header(ListVersion)) return false;
    }
    TTriggerSettings t;
    t.DelaySamples = r.Int32();
    t.DelayMs = r.Double();
    t.AboveLevel = r.Int32();
    t.BelowLevel = r.Int32();
    t.LevelPos = r.Int32();
    t.LevelNeg = r.Int32();
    if (!r.Ok()) return false;
    // Levels beyond full scale are no dialog's doing: the file is damaged.
    if (t.LevelPos < -100 || t.LevelPos > 100 || t.LevelNeg < -100 || t.LevelNeg > 100)
        return false;
    s = t;
    return true;
}

void TDataFiles::SaveList(const QString& path, const TMenuList& list) {
    WriteFileSafely(path, ListBytes(list));
}

void TDataFiles::SaveTriggerSettings(const QString& path, const TTriggerSettings& s) {
    WriteFileSafely(path, TriggerBytes(s));
}

void TDataFiles::WriteFileSafely(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // Without this a folder that refuses the temporary file would be written
    // in place, which a failure could leave half done.
    f.setDirectWriteFallback(false);
    auto fail = [&](const QString& why) {
        f.cancelWriting();
        throw std::runtime_error(QString("Cannot write %1: %2").arg(path, why).toStdString());
    };
    // The user's data folder of an installed program may not exist yet.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) fail("cannot create the folder " + folder);
    if (!f.open(QIODevice::WriteOnly)) fail(f.errorString());
    if (f.write(bytes) != bytes.size()) fail(f.errorString());
    if (!f.commit()) fail(f.errorString());
}
