#pragma once
// TAppPaths: where the program finds its data files, its settings store and
// its alert sounds. By default the data files and "Audio files" lie beside the
// program and the settings live in the user's native store; a run (or a test)
// may point the data files and the store elsewhere so the user's own are never
// touched.

#include <QString>
#include <QStringList>

class TAppPaths {
public:
    static constexpr const char* SignalLengthFile = "HKSignalLength.dat";
    static constexpr const char* SampleRateFile = "HKSampleRate.dat";
    static constexpr const char* TriggerSettingsFile = "HKTriggerSettings.dat";

    // Folder of the program file.
    static QString ProgramFolder();
    // Folder of the three data files: the program folder unless overridden.
    static QString DataFolder();
    static void SetDataFolder(const QString& folder);  // empty: the default
    // Full path of one data file in the data folder.
    static QString DataFile(const char* name);
    // INI file standing in for the native store; empty means the native store.
    static QString SettingsFile();
    static void SetSettingsFile(const QString& file);
    // Folder of the alert sounds, with a trailing separator.
    static QString AudioPath();
    static void SetAudioPath(const QString& folder);  // empty: the default

    // Takes "--data-dir <folder>", "--settings <file>" and "--audio-dir <folder>"
    // out of args and applies them; the remaining arguments are returned.
    // Throws std::runtime_error("Missing value for <option>") when an option
    // has no value.
    static QStringList ApplyCommandLine(const QStringList& args);
};
