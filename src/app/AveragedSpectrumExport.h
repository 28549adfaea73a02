#pragma once
// TAveragedSpectrumExport: "Save averaged spectrum" and --spectrum-csv. The
// amplitudes as the spectrum chart shows them (dB with the logarithmic
// scale): a header naming the columns and their units,
// "frequency_Hz,amplitude_dB" (or "frequency_Hz,amplitude" when linear), then
// one row per spectral line, CR LF after each.
// Numbers use "." whatever the locale and the shortest digits that read back
// to the same double, so nothing is lost. Lines the chart leaves out (an
// infinite or undefined level) are left out here too.
//
// Written through a temporary file beside the target: a failed save leaves
// an existing file as it was. Failures throw std::runtime_error.

#include "vec/Vec.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TAveragedSpectrumExport {
public:
    static constexpr const char* DialogTitle = "Save averaged spectrum";
    static constexpr const char* Filters = "Comma separated text (*.csv)";

    static constexpr const char* HeaderDb = "frequency_Hz,amplitude_dB";
    static constexpr const char* HeaderLinear = "frequency_Hz,amplitude";

    // Line k of amplt lies at startFrequency + k * hzRes; logarithmic: the
    // amplitudes are in dB.
    static QByteArray CsvBytes(const TVec& amplt, double startFrequency, double hzRes,
                               bool logarithmic);
    static void Save(const QString& path, const TVec& amplt, double startFrequency, double hzRes,
                     bool logarithmic);
    // Several curves on one axis (the |H| of each response): a column each,
    // named "amplitude_dB_<name>" (or "amplitude_<name>"); a line a curve
    // leaves out is an empty cell, a line every curve leaves out no row.
    static QByteArray CsvBytes(const std::vector<TVec>& amplts, const std::vector<QString>& names,
                               double startFrequency, double hzRes, bool logarithmic);
    static void Save(const QString& path, const std::vector<TVec>& amplts,
                     const std::vector<QString>& names, double startFrequency, double hzRes,
                     bool logarithmic);
};
