#pragma once
// TSpectrumExport: saves a complex spectrum as a complex-average file
// (".avC": a binary header, the vector in stream form, then text lines) or as
// comma-separated text (".csv": frequency, real part, imaginary part).
//
// Files are written through a temporary file beside the target, so a failed
// save leaves an existing file as it was; failures throw std::runtime_error.

#include "vec/Vec.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TSpectrumExport {
public:
    // The save dialog's filters; index 1 is ".avC", index 2 ".csv".
    static constexpr const char* DialogTitle = "Save spectrum";
    static constexpr const char* Filters = "Complex average (*.avC);;Comma separated text(*.csv)";
    static constexpr int FilterAvC = 1;
    static constexpr int FilterCsv = 2;
    // The number pattern of every ".csv" field.
    static constexpr const char* CsvPattern = " 0.######;-0.#######";

    // What is saved: the complex spectrum (line k at k * HzRes) and the
    // acquisition values the ".avC" header records.
    struct TData {
        const TVec* Spectrum = nullptr;
        double HzRes = 0.0;
        int32_t SamplesPerSec = 0;
        uint32_t AverageCount = 0;
    };

    // dateText: the "Created" date; empty means today in the short date form.
    static QByteArray AvCBytes(const TData& d, const QString& dateText = QString());
    static QByteArray CsvBytes(const TData& d);

    static void SaveSpectrumAvC(const QString& path, const TData& d,
                                const QString& dateText = QString());
    static void SaveSpectrumCsv(const QString& path, const TData& d);
    // The format follows the filter, whatever the name's extension.
    // Throws for a filter index other than 1 or 2.
    static void SaveSpectrum(const QString& path, int filterIndex, const TData& d);

    static QString TodayText();
};
