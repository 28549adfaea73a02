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

void TAveragedSpectrumExport::Save(const QString& path, const TVec& amplt, double startFrequency,
                                   double hzRes, bool logarithmic) {
    const QByteArray bytes = CsvBytes(amplt, startFrequency, hzRes, logarithmic);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(("Cannot write " + path + ": " + f.errorString()).toStdString());
}
