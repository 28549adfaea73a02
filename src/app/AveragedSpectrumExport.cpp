/*
 * Builds the averaged-spectrum CSV in memory and writes it through QSaveFile. The one-curve
 * CsvBytes writes a frequency,amplitude row for each finite line. The several-curve CsvBytes
 * writes a column per curve and leaves a cell empty where that curve has no finite value. Both
 * Save overloads only hand the bytes to SaveBytes. So a complex input, mismatched names or a
 * failed write all reach the caller as exceptions.
 */
#include "app/AveragedSpectrumExport.h"

#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

void Append(QByteArray& out, double v) {
    char buf[32];
    // Shortest round-trip form, never localised.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, int(r.ptr - buf));
}

} // namespace

QByteArray TAveragedSpectrumExport::CsvBytes(const TVec& amplt, double startFrequency, double hzRes,
                                             bool logarithmic) {
    if (amplt.Complex()) throw std::runtime_error("The averaged spectrum is not real");
    QByteArray out;
    // This is only a size estimate: rows longer than 40 bytes make the buffer grow.
    out.reserve(amplt.Length() * 40 + 32);
    out.append(logarithmic ? HeaderDb : HeaderLinear);
    out.append("\r\n");
    for (int k = 0; k < amplt.Length(); ++k) {
        const double a = amplt[k];
        if (!std::isfinite(a)) continue;
        Append(out, startFrequency + k * hzRes);
        out.append(',');
        Append(out, a);
        out.append("\r\n");
    }
    return out;
}

QByteArray TAveragedSpectrumExport::CsvBytes(const std::vector<TVec>& amplts,
                                             const std::vector<QString>& names,
                                             double startFrequency, double hzRes,
                                             bool logarithmic) {
    if (amplts.empty() || names.size() != amplts.size())
        throw std::invalid_argument("CsvBytes: one name per curve");
    QByteArray out;
    out.append("frequency_Hz");
    for (const QString& name : names)
        out.append(QByteArray(",") + (logarithmic ? "amplitude_dB_" : "amplitude_") +
                   name.toUtf8());
    out.append("\r\n");
    // The row count follows the first curve. A later curve that is longer loses its extra lines,
    // and one that is shorter gives empty cells past its end.
    const int lines = amplts.front().Length();
    for (int k = 0; k < lines; ++k) {
        bool any = false;
        for (const TVec& a : amplts)
            any = any || (k < a.Length() && std::isfinite(a[k]));
        if (!any) continue;
        Append(out, startFrequency + k * hzRes);
        for (const TVec& a : amplts) {
            out.append(',');
            if (k < a.Length() && std::isfinite(a[k])) Append(out, a[k]);
        }
        out.append("\r\n");
    }
    return out;
}

namespace {

void SaveBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // Any failure throws: a failed open, a short write or a failed commit. Without a commit,
    // QSaveFile discards its temporary file, so the target stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(("Cannot write " + path + ": " + f.errorString()).toStdString());
}

} // namespace

void TAveragedSpectrumExport::Save(const QString& path, const TVec& amplt, double startFrequency,
                                   double hzRes, bool logarithmic) {
    SaveBytes(path, CsvBytes(amplt, startFrequency, hzRes, logarithmic));
}

void TAveragedSpectrumExport::Save(const QString& path, const std::vector<TVec>& amplts,
                                   const std::vector<QString>& names, double startFrequency,
                                   double hzRes, bool logarithmic) {
    SaveBytes(path, CsvBytes(amplts, names, startFrequency, hzRes, logarithmic));
}
