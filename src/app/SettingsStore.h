#pragma once
// TSettingsStore: reads and writes the main window's section "AudioFrm" of the
// per-user settings store (organisation "Tarvell Software", application
// "Harkon"; the operating system's native store unless TAppPaths names an
// INI file instead).
//
// Value types: integers as numbers, Booleans as the text "0" or "1", floats as
// the 8 raw bytes of a little-endian double. A key that is missing or holds a
// value of another type counts as missing and leaves the field as it was, so
// the caller's defaults apply.

#include "app/AudioSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QSettings;

class TSettingsStore {
public:
    static constexpr const char* Organisation = "Tarvell Software";
    static constexpr const char* Application = "Harkon";
    static constexpr const char* Section = "AudioFrm";

    // iniFile empty: the native per-user store.
    explicit TSettingsStore(const QString& iniFile);
    // The store TAppPaths::SettingsFile() selects.
    TSettingsStore();
    // A store held in memory, key (without the section) to value, as the
    // settings layer would hand them over: for tests and fuzzing of the
    // loader with values of any type.
    explicit TSettingsStore(const QVariantMap& values);
    ~TSettingsStore();

    // Where the store keeps its values (a file or a registry-like path).
    QString FileName() const;

    // Reads every key into s; missing or mistyped keys keep s's value.
    // Values no menu produces are then put back to their first-start values.
    void LoadSettings(TAudioSettings& s);
    // Writes every key. With Peak hold the "Averaging" key keeps what it held.
    // Throws std::runtime_error when the store cannot be written.
    void SaveSettings(const TAudioSettings& s);

    // Typed access, exposed for tests and tools.
    bool ReadInteger(const char* key, int32_t& v);
    bool ReadBool(const char* key, bool& v);
    bool ReadFloat(const char* key, double& v);
    void WriteInteger(const char* key, int32_t v);
    void WriteBool(const char* key, bool v);
    void WriteFloat(const char* key, double v);

    // The values of a store held in memory.
    const QVariantMap& Values() const { return FValues; }

private:
    void LoadFrfSettings(TAudioSettings& s);
    void SaveFrfSettings(const TAudioSettings& s);
    QVariant Value(const char* key);
    void SetValue(const char* key, const QVariant& v);

    std::unique_ptr<QSettings> FSettings; // none: the values live in FValues
    QVariantMap FValues;
};
