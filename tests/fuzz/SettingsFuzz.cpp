// The settings loader fed typed values, as the settings layer hands them
// over after it has parsed a store: every key missing, or an integer, a
// number of another width, a floating-point number, a Boolean, text (digits,
// signs, spaces, junk, a quarter million characters of it), binary data of any size or a list,
// all chosen by the fuzz bytes. Whatever it is given, the loader must end
// with settings the window can start from, and those must survive a save
// and a load unchanged.

#include "FuzzCheck.h"
#include "app/AudioSettings.h"
#include "app/SettingsStore.h"
#include "spectrum/FrfSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

const char* const kKeys[] = {
    "Maximized",       "width",        "height",         "left",           "top",
    "PanelMainHeight", "PanelMainWidth", "SignalChartForce", "SpectrumChartAve",
    "Recording Device", "FBitsPerSample", "FSamplesPerSec", "FSigLenSamples", "logarithmic",
    "Zero padding",    "StartFrequency", "EndFrequency",   "ForcePosMs",     "Averaging",
    "Num averages",    "Auto reset",   "Audio alerts",   "Auto reject",
    // Later additions go at the end, so the corpus keeps its meaning.
    "Auto reject double hits", "Show hit list", "Measurement", "FRF force channel",
    "FRF force sensitivity mV per N", "FRF response sensitivity", "FRF response unit",
    "FRF force volts full scale", "FRF response volts full scale", "FRF type", "FRF estimator",
    "FRF exponential window", "FRF exponential window end percent", "FRF response node",
    "FRF response direction", "FRF reference node", "FRF reference direction",
};

// Takes bytes from the front of the input; zeros once it runs out.
class TBytes {
public:
    TBytes(const uint8_t* d, size_t n) : FData(d), FSize(n) {}
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    template <class T> T Take() {
        T v{};
        for (size_t i = 0; i < sizeof v; ++i) {
            const uint8_t b = Byte();
            std::memcpy(reinterpret_cast<unsigned char*>(&v) + i, &b, 1);
        }
        return v;
    }
    QByteArray Raw(size_t n) {
        QByteArray b;
        for (size_t i = 0; i < n && FPos < FSize; ++i)
            b.append(char(Byte()));
        return b;
    }

private:
    const uint8_t* FData;
    size_t FSize, FPos = 0;
};

// A number as text, the way a person or another program might write it.
QString NumberText(TBytes& in) {
    const int64_t v = in.Take<int64_t>();
    switch (in.Byte() % 6) {
    case 0: return QString::number(v);
    case 1: return " " + QString::number(int32_t(v)) + "\t";
    case 2: return "+" + QString::number(uint32_t(v));
    case 3: return QString::number(v, 16);
    case 4: return QString::number(in.Take<double>(), 'g', 17);
    default: return QString::number(int32_t(v)) + "x";
    }
}

QVariant Value(TBytes& in) {
    switch (in.Byte() % 14) {
    case 0: return {}; // missing
    case 1: return in.Take<int32_t>();
    case 2: return qlonglong(in.Take<int64_t>());
    case 3: return in.Take<uint32_t>();
    case 4: return qulonglong(in.Take<uint64_t>());
    case 5: return in.Take<double>();
    case 6: return bool(in.Byte() & 1);
    case 7: return NumberText(in);
    case 8: return QString::fromUtf8(in.Raw(in.Byte()));
    case 9: {
        // A huge string of one digit or letter, up to 256 Ki characters.
        const int n = 1 << (in.Byte() % 19);
        return QString(n, QChar(in.Byte() & 1 ? '9' : 'z'));
    }
    case 10: return in.Raw(8); // the float keys' own type, at most 8 bytes
    case 11: return in.Raw(in.Byte());
    case 12: return QStringList{NumberText(in), NumberText(in)};
    default: return float(in.Take<float>());
    }
}

void CheckStartable(const TAudioSettings& s) {
    FUZZ_CHECK(s.Width > 0 && s.Height > 0 && s.SpectrumChartAve > 0);
    FUZZ_CHECK(s.RecordingDevice >= -1);
    FUZZ_CHECK(s.BitsPerSample == 16 || s.BitsPerSample == 24 || s.BitsPerSample == 32);
    FUZZ_CHECK(s.SamplesPerSec >= 1 && s.SamplesPerSec <= TAudioSettings::MaxSamplesPerSec);
    FUZZ_CHECK(s.SigLenSamples >= 1 &&
               int64_t(s.SigLenSamples) <= int64_t(TAudioSettings::MaxCaptureSeconds) * s.SamplesPerSec);
    FUZZ_CHECK(s.ZeroPadding >= 1 && s.ZeroPadding <= 4);
    FUZZ_CHECK(std::isfinite(s.StartFrequency) && std::isfinite(s.EndFrequency) &&
               std::isfinite(s.ForcePos));
    FUZZ_CHECK(s.AveragingKind == akLinearInfinite || s.AveragingKind == akLinearFinite ||
               s.AveragingKind == akNone);
    FUZZ_CHECK(s.MaxAverages >= 2 && s.MaxAverages <= 100);
    FUZZ_CHECK(s.ResetMode == rsManual || s.ResetMode == rsAuto);
    FUZZ_CHECK(s.Measurement == mtSpectrum || s.Measurement == mtFrf);
    TFrfSettings frf;
    frf.Calibration = s.Frf.Calibration;
    frf.Type = s.Frf.Type;
    frf.Estimate = s.Frf.Estimate;
    frf.ExpWindowEnd = s.Frf.ExpWindowEnd;
    bool makesAnFrf = true;
    try {
        CheckFrfSettings(frf);
    } catch (const std::exception&) {
        makesAnFrf = false;
    }
    FUZZ_CHECK(makesAnFrf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBytes in(data, size);
    QVariantMap values;
    for (const char* key : kKeys) {
        QVariant v = Value(in);
        if (v.isValid()) values.insert(key, v);
    }
    TAudioSettings s;
    TSettingsStore(values).LoadSettings(s);
    CheckStartable(s);

    TSettingsStore saved{QVariantMap()};
    saved.SaveSettings(s);
    TAudioSettings again;
    again.Maximized = !s.Maximized; // every field must come from the store
    TSettingsStore(saved.Values()).LoadSettings(again);
    again.SignalChartForce = s.SignalChartForce; // written, never read
    FUZZ_CHECK(again == s);
    return 0;
}
