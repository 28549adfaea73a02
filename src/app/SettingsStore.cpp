/*
 * Maps the window's settings to keys of one section, held either in a QSettings store or, with the
 * map constructor, in a plain QVariantMap without the section prefix. Value and SetValue choose
 * the backend. The typed Read functions accept only their own value types and otherwise leave the
 * target as it was, and the Write functions produce those same types. LoadSettings reads the
 * general keys, then the FRF keys, then sanitises. SaveSettings writes both groups, then flushes
 * and checks the file store.
 */
#include "app/SettingsStore.h"

#include <initializer_list>
#include <type_traits>

#include "app/AppPaths.h"

#include <QSettings>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {
// Builds "section/key", the path QSettings uses for a key inside a group.
QString Key(const char* key) { return QString(TSettingsStore::Section) + '/' + key; }
} // namespace

TSettingsStore::TSettingsStore(const QString& iniFile) {
    // An empty name chooses the native per-user store named by the organisation and application
    // constants; any other name is opened as an INI file.
    if (iniFile.isEmpty())
        FSettings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                Organisation, Application);
    else
        FSettings = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

TSettingsStore::TSettingsStore() : TSettingsStore(TAppPaths::SettingsFile()) {}

// FSettings stays empty here, so every access goes to FValues and SaveSettings skips the sync.
TSettingsStore::TSettingsStore(const QVariantMap& values) : FValues(values) {}

TSettingsStore::~TSettingsStore() = default;

QString TSettingsStore::FileName() const {
    return FSettings ? FSettings->fileName() : QString();
}

QVariant TSettingsStore::Value(const char* key) {
    // The map is keyed by the bare key, the QSettings store by Key(key).
    return FSettings ? FSettings->value(Key(key)) : FValues.value(key);
}

void TSettingsStore::SetValue(const char* key, const QVariant& v) {
    if (FSettings)
        FSettings->setValue(Key(key), v);
    else
        FValues.insert(key, v);
}

bool TSettingsStore::ReadInteger(const char* key, int32_t& v) {
    const QVariant q = Value(key);
    bool ok = false;
    int32_t r = 0;
    switch (q.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong x = q.toLongLong(&ok);
        // Numbers outside 32 bits are refused: a stored 3000000000 reads as not an integer, and v
        // keeps its value.
        ok = ok && x >= INT32_MIN && x <= INT32_MAX;
        r = static_cast<int32_t>(x);
        break;
    }
    case QMetaType::QString:
        // Text is read as a decimal number, as when a person typed it in.
        r = q.toString().trimmed().toInt(&ok, 10);
        break;
    default: // missing, binary data, lists: not an integer
        break;
    }
    // v is written only on success, which lets LoadSettings pass fields that already hold their
    // defaults.
    if (ok) v = r;
    return ok;
}

bool TSettingsStore::ReadBool(const char* key, bool& v) {
    int32_t i;
    if (!ReadInteger(key, i)) return false;
    // Any nonzero integer, stored as a number or as text, reads as true; "1" and "0" are what
    // WriteBool stores.
    v = i != 0;
    return true;
}

bool TSettingsStore::ReadFloat(const char* key, double& v) {
    const QVariant q = Value(key);
    if (q.typeId() != QMetaType::QByteArray) return false;
    const QByteArray b = q.toByteArray();
    if (b.size() != 8) return false;
    uint64_t u = 0;
    // Byte 0 is least significant, so 1.0 (bits 3FF0000000000000 hex) is stored with 0x3F last,
    // whatever the machine's byte order.
    for (int i = 0; i < 8; ++i) u |= uint64_t(uint8_t(b[i])) << (8 * i);
    std::memcpy(&v, &u, 8);
    return true;
}

// A missing key or a numeric one gets a number; ReadInteger reads either form back.
void TSettingsStore::WriteInteger(const char* key, int32_t v) {
    // A key that holds text keeps holding text.
    if (Value(key).typeId() == QMetaType::QString)
        SetValue(key, QString::number(v));
    else
        SetValue(key, v);
}

void TSettingsStore::WriteBool(const char* key, bool v) {
    SetValue(key, QString(v ? "1" : "0"));
}

// The inverse of ReadFloat: the double's bits go out least significant byte first into an 8-byte
// array.
void TSettingsStore::WriteFloat(const char* key, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = char((u >> (8 * i)) & 0xFF);
    SetValue(key, b);
}

void TSettingsStore::LoadSettings(TAudioSettings& s) {
    // Each call leaves its field unchanged when the key is missing or mistyped, so s must hold the
    // defaults before the call.
    ReadBool("Maximized", s.Maximized);
    ReadInteger("width", s.Width);
    ReadInteger("height", s.Height);
    ReadInteger("left", s.Left);
    ReadInteger("top", s.Top);
    ReadInteger("PanelMainHeight", s.PanelMainHeight);
    ReadInteger("PanelMainWidth", s.PanelMainWidth);
    ReadInteger("SpectrumChartAve", s.SpectrumChartAve);
    ReadInteger("Recording Device", s.RecordingDevice);
    // Only text is taken, and it is cut to 256 characters.
    if (Value("Recording Device Name").typeId() == QMetaType::QString)
        s.RecordingDeviceName = Value("Recording Device Name").toString().left(256);
    ReadInteger("FBitsPerSample", s.BitsPerSample);
    ReadInteger("FSamplesPerSec", s.SamplesPerSec);
    ReadInteger("FSigLenSamples", s.SigLenSamples);
    ReadBool("logarithmic", s.Logarithmic);
    ReadInteger("Zero padding", s.ZeroPadding);
    ReadFloat("StartFrequency", s.StartFrequency);
    ReadFloat("EndFrequency", s.EndFrequency);
    ReadFloat("ForcePosMs", s.ForcePos);  // seconds, despite the name
    int32_t averaging;
    // Any stored integer other than 0 and 2 selects finite averaging, so 1 and out-of-range codes
    // alike become akLinearFinite.
    if (ReadInteger("Averaging", averaging)) {
        // The stored codes are 0, 1 and 2 for infinite, finite and none.
        switch (averaging) {
        case 0: s.AveragingKind = akLinearInfinite; break;
        case 2: s.AveragingKind = akNone; break;
        default: s.AveragingKind = akLinearFinite; break;
        }
    }
    ReadInteger("Num averages", s.MaxAverages);
    bool autoReset;
    // A missing or mistyped key keeps the existing ResetMode rather than choosing manual.
    if (ReadBool("Auto reset", autoReset)) s.ResetMode = autoReset ? rsAuto : rsManual;
    ReadBool("Audio alerts", s.AudioAlerts);
    ReadBool("Auto reject", s.AutoReject);
    ReadBool("Auto reject double hits", s.RejectDoubleHits);
    ReadBool("Show hit list", s.ShowHitList);
    ReadInteger("Hit list area", s.HitListArea);
    ReadInteger("Hit list size", s.HitListSize);
    // The FRF keys are read before Sanitize, so their values pass through it as well.
    LoadFrfSettings(s);
    s.Sanitize();
}

// The measurement and the FRF have keys of their own, all new: a store
// written before they existed reads as the spectrum measurement, and the
// spectrum's keys mean what they always meant.
void TSettingsStore::LoadFrfSettings(TAudioSettings& s) {
    // A stored code becomes an enumeration only when it names one of its
    // values: anything else keeps the value there is.
    auto readCode = [this](const char* key, auto& target, std::initializer_list<int> valid) {
        int32_t v;
        if (!ReadInteger(key, v)) return;
        // The cast turns the int into the target's own enumeration type, deduced from the
        // reference.
        for (int ok : valid)
            if (v == ok) target = static_cast<std::remove_reference_t<decltype(target)>>(v);
    };
    readCode("Measurement", s.Measurement, {mtSpectrum, mtFrf});
    TFrfOptions& o = s.Frf;
    readCode("FRF force channel", o.ForceChannel, {chLeft, chRight});
    ReadFloat("FRF force sensitivity mV per N", o.Calibration.ForceSensitivity);
    ReadFloat("FRF response sensitivity", o.Calibration.ResponseSensitivity);
    readCode("FRF response unit", o.Calibration.ResponseUnit, {ruG, ruMetrePerSecond2, ruPascal});
    ReadFloat("FRF force volts full scale", o.Calibration.ForceVoltsFullScale);
    ReadFloat("FRF response volts full scale", o.Calibration.ResponseVoltsFullScale);
    readCode("FRF type", o.Type, {ftAccelerance, ftMobility, ftReceptance});
    readCode("FRF estimator", o.Estimate, {feH1, feH2});
    bool exp = false;
    double end = 0;
    // Both keys must read for the window to change; the flag then chooses between the stored
    // percentage and no window, and the percentage is ignored when the flag is off.
    if (ReadBool("FRF exponential window", exp) && ReadFloat("FRF exponential window end percent", end))
        o.ExpWindowEnd = exp ? std::optional<double>(end) : std::nullopt;
    ReadInteger("FRF response node", o.ResponseNode);
    ReadInteger("FRF response direction", o.ResponseDirection);
    ReadInteger("FRF reference node", o.ReferenceNode);
    ReadInteger("FRF reference direction", o.ReferenceDirection);
    // A table is a few lines; anything longer was never written by us.
    const QVariant table = Value("FRF channel table");
    // Values of any other type are ignored as well.
    if (table.typeId() == QMetaType::QString && table.toString().size() <= 16384)
        s.ChannelTable = table.toString();
    const QVariant folder = Value("Last test folder");
    // Any stored value counts here, not only text; it is converted to text and cut to 4096
    // characters.
    if (folder.isValid()) s.LastTestFolder = folder.toString().left(4096);
    const QVariant points = Value("Last test points"), lines = Value("Last test lines");
    if (points.isValid()) s.LastTestPoints = points.toString().left(4096);
    if (lines.isValid()) s.LastTestLines = lines.toString().left(4096);
}

void TSettingsStore::SaveFrfSettings(const TAudioSettings& s) {
    WriteInteger("Measurement", s.Measurement);
    const TFrfOptions& o = s.Frf;
    WriteInteger("FRF force channel", o.ForceChannel);
    WriteFloat("FRF force sensitivity mV per N", o.Calibration.ForceSensitivity);
    WriteFloat("FRF response sensitivity", o.Calibration.ResponseSensitivity);
    WriteInteger("FRF response unit", o.Calibration.ResponseUnit);
    WriteFloat("FRF force volts full scale", o.Calibration.ForceVoltsFullScale);
    WriteFloat("FRF response volts full scale", o.Calibration.ResponseVoltsFullScale);
    WriteInteger("FRF type", o.Type);
    WriteInteger("FRF estimator", o.Estimate);
    // With no window the percent key still gets 0, so both keys exist after a save and
    // LoadFrfSettings can read the pair.
    WriteBool("FRF exponential window", o.ExpWindowEnd.has_value());
    WriteFloat("FRF exponential window end percent", o.ExpWindowEnd.value_or(0.0));
    WriteInteger("FRF response node", o.ResponseNode);
    WriteInteger("FRF response direction", o.ResponseDirection);
    WriteInteger("FRF reference node", o.ReferenceNode);
    WriteInteger("FRF reference direction", o.ReferenceDirection);
    // The text values go in unchanged; the lengths LoadFrfSettings accepts are checked only on
    // reading.
    SetValue("FRF channel table", s.ChannelTable);
    SetValue("Last test folder", s.LastTestFolder);
    SetValue("Last test points", s.LastTestPoints);
    SetValue("Last test lines", s.LastTestLines);
}

void TSettingsStore::SaveSettings(const TAudioSettings& s) {
    WriteBool("Maximized", s.Maximized);
    WriteInteger("width", s.Width);
    WriteInteger("height", s.Height);
    WriteInteger("left", s.Left);
    WriteInteger("top", s.Top);
    WriteInteger("PanelMainHeight", s.PanelMainHeight);
    WriteInteger("PanelMainWidth", s.PanelMainWidth);
    WriteInteger("SignalChartForce", s.SignalChartForce);
    WriteInteger("SpectrumChartAve", s.SpectrumChartAve);
    WriteInteger("Recording Device", s.RecordingDevice);
    SetValue("Recording Device Name", s.RecordingDeviceName);
    WriteInteger("FBitsPerSample", s.BitsPerSample);
    WriteInteger("FSamplesPerSec", s.SamplesPerSec);
    WriteInteger("FSigLenSamples", s.SigLenSamples);
    WriteBool("logarithmic", s.Logarithmic);
    WriteInteger("Zero padding", s.ZeroPadding);
    WriteFloat("StartFrequency", s.StartFrequency);
    WriteFloat("EndFrequency", s.EndFrequency);
    WriteFloat("ForcePosMs", s.ForcePos);
    switch (s.AveragingKind) {
    // Each storable kind gets the code LoadSettings maps back: 0, 1 and 2.
    case akLinearInfinite: WriteInteger("Averaging", 0); break;
    case akLinearFinite: WriteInteger("Averaging", 1); break;
    case akNone: WriteInteger("Averaging", 2); break;
    case akPeakHold: break;  // not storable: the key keeps its previous value
    }
    WriteInteger("Num averages", s.MaxAverages);
    WriteBool("Auto reset", s.ResetMode == rsAuto);
    WriteBool("Audio alerts", s.AudioAlerts);
    WriteBool("Auto reject", s.AutoReject);
    WriteBool("Auto reject double hits", s.RejectDoubleHits);
    WriteBool("Show hit list", s.ShowHitList);
    WriteInteger("Hit list area", s.HitListArea);
    WriteInteger("Hit list size", s.HitListSize);
    SaveFrfSettings(s);
    // A memory store has nothing to flush, so only a QSettings store can make this throw.
    if (!FSettings) return;
    FSettings->sync();
    // sync writes pending changes out; status then tells whether that writing failed, for example
    // for an unwritable INI file.
    if (FSettings->status() != QSettings::NoError)
        throw std::runtime_error(
            QString("Cannot write the settings to %1").arg(FSettings->fileName()).toStdString());
}
