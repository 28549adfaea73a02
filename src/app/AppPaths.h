#pragma once
// TAppPaths: where the program finds its data files, its settings store and
// its alert sounds.
//
// Run from where it was built, the program keeps the data files and the
// "Audio files" folder beside itself. Installed, its sounds lie in the shared
// data folder (<prefix>/share/harkon3/sounds, found relative to the program
// so that a staged or relocated install works too), and the data files go to
// the user's data folder, as they do whenever the program's own folder
// cannot be written. The settings live in the user's native store. A run (or
// a test) may point the data files, the store and the sounds elsewhere so the
// user's own are never touched.

#include <QString>
#include <QStringList>

class TAppPaths {
public:
    static constexpr const char* SignalLengthFile = "HKSignalLength.dat";
    static constexpr const char* SampleRateFile = "HKSampleRate.dat";
    static constexpr const char* TriggerSettingsFile = "HKTriggerSettings.dat";
    // The sounds' folder beside a program run from its build folder.
    static constexpr const char* BuildAudioFolder = "Audio files";

    // Folder of the program file.
    static QString ProgramFolder();
    // Folder of the three data files: chosen by the layout unless overridden.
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

    // The defaults for a program in programFolder, without the overrides.
    // The shared data folder of an install: <programFolder>/../share/harkon3
    // for the layout the build was configured with.
    static QString SharedDataFolder(const QString& programFolder);
    // True when programFolder holds no sounds of its own but an install's
    // shared data folder does.
    static bool Installed(const QString& programFolder);
    static QString DefaultAudioPath(const QString& programFolder);
    static QString DefaultDataFolder(const QString& programFolder);

    // Takes "--data-dir <folder>", "--settings <file>" and "--audio-dir <folder>"
    // out of args and applies them; the remaining arguments are returned.
    // Throws std::runtime_error("Missing value for <option>") when an option
    // has no value.
    static QStringList ApplyCommandLine(const QStringList& args);
};
