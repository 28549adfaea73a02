#include "app/SpectrumExport.h"

#include "app/DataFiles.h"
#include "files/FileTime.h"
#include "vec/NumberPattern.h"

#include <QDateTime>
#include <QLocale>
#include <cstring>
#include <stdexcept>

namespace {

template <typename T> void PutRaw(QByteArray& b, T v) {
    // Little-endian on every platform we build for; spelled out byte by byte
    // so the layout does not depend on it.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    uint64_t u = 0;
    std::memcpy(&u, bytes, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) b.append(char((u >> (8 * i)) & 0xFF));
}

void PutLine(QByteArray& b, const QString& line) {
    b.append(line.toUtf8());
    b.append("\r\n");
}

// Element k of the spectrum; a real vector counts as having no imaginary part.
TCplx Line(const TVec& s, int k) { return s.Complex() ? s.C(k) : TCplx(s[k], 0.0); }

const TVec& Spectrum(const TSpectrumExport::TData& d) {
    static const TVec empty;
    return d.Spectrum ? *d.Spectrum : empty;
}

} // namespace

QString TSpectrumExport::TodayText() {
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(FileTime()).date(),
                                      QLocale::ShortFormat);
}

QByteArray TSpectrumExport::AvCBytes(const TData& d, const QString& dateText) {
    const TVec& s = Spectrum(d);
    const int n = s.Length();
    QByteArray b;
    b.reserve(86 + 16 * n + 160);
    PutRaw<uint8_t>(b, 3);
    PutRaw<double>(b, d.HzRes);
    PutRaw<double>(b, 0.0);
    PutRaw<double>(b, double(d.SamplesPerSec / 2));  // integer division first
    PutRaw<double>(b, 1.0);
    PutRaw<uint32_t>(b, d.AverageCount);
    PutRaw<uint8_t>(b, 2);
    // Vector stream header: complex flag, length, 0, condition check on,
    // 64-bit precision code, two format constants, tag, stream marker, 0, 0.
    for (float f : {1.0f, float(n), 0.0f, 1.0f, 0.0f, 350.0f, 8.0f, 0.0f, 64019.0f, 0.0f, 0.0f})
        PutRaw<float>(b, f);
    PutRaw<int32_t>(b, 0);  // caption length; no caption follows
    for (int k = 0; k < n; ++k) {
        const TCplx z = Line(s, k);
        PutRaw<double>(b, z.real());
        PutRaw<double>(b, z.imag());
    }
    PutLine(b, "Created " + (dateText.isEmpty() ? TodayText() : dateText));
    PutLine(b, "");
    PutLine(b, "Scale factor: 1");
    PutLine(b, "");
    PutLine(b, "Data is complex");
    PutLine(b, "");
    PutLine(b, "Number of captures " + QString::number(d.AverageCount));
    PutLine(b, "");
    PutLine(b, "File was created in Harkon3");
    return b;
}

QByteArray TSpectrumExport::CsvBytes(const TData& d) {
    const TVec& s = Spectrum(d);
    QByteArray b;
    std::string row;
    for (int k = 0; k < s.Length(); ++k) {
        const TCplx z = Line(s, k);
        // Always "." as the decimal separator: "," already separates the fields.
        row = FormatNumber(k * d.HzRes, CsvPattern, ".");
        row += ',';
        row += FormatNumber(z.real(), CsvPattern, ".");
        row += ',';
        row += FormatNumber(z.imag(), CsvPattern, ".");
        row += "\r\n";
        b.append(row.data(), qsizetype(row.size()));
    }
    return b;
}

void TSpectrumExport::SaveSpectrumAvC(const QString& path, const TData& d,
                                      const QString& dateText) {
    TDataFiles::WriteFileSafely(path, AvCBytes(d, dateText));
}

void TSpectrumExport::SaveSpectrumCsv(const QString& path, const TData& d) {
    TDataFiles::WriteFileSafely(path, CsvBytes(d));
}

void TSpectrumExport::SaveSpectrum(const QString& path, int filterIndex, const TData& d) {
    switch (filterIndex) {
    case FilterAvC: SaveSpectrumAvC(path, d); break;
    case FilterCsv: SaveSpectrumCsv(path, d); break;
    default:
        throw std::runtime_error("Unknown spectrum file type " + std::to_string(filterIndex));
    }
}
