/*
 * Resolves the data, settings and sound locations from the program's folder, with run-time
 * overrides kept in function-local statics that win when non-empty. Installed tells a build tree
 * from an install by which sound folder exists, and the default audio and data folders follow that
 * choice. The getters recompute on each call, so a value read before ApplyCommandLine or a setter
 * does not reflect it.
 */
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

// The build passes the way from the installed program to its shared data
// folder; a build without install rules uses the usual layout.
#ifndef HARKON_BIN_TO_DATA
#define HARKON_BIN_TO_DATA "../share/harkon3"
#endif

namespace {
// Empty means that no override is in place.
QString& DataFolderOverride() {
    static QString s;
    return s;
}
QString& SettingsFileOverride() {
    static QString s;
    return s;
}
QString& AudioPathOverride() {
    static QString s;
    return s;
}
QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}
bool HasFolder(const QString& path) {
    return QFileInfo(path).isDir();
}
constexpr const char* SharedSoundsFolder = "sounds";
} // namespace

QString TAppPaths::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString TAppPaths::SharedDataFolder(const QString& programFolder) {
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(HARKON_BIN_TO_DATA)));
}

bool TAppPaths::Installed(const QString& programFolder) {
    // A sound folder beside the program wins: a build tree that also has an install's shared data
    // next to it counts as not installed.
    return !HasFolder(QDir(programFolder).filePath(BuildAudioFolder)) &&
           HasFolder(QDir(SharedDataFolder(programFolder)).filePath(SharedSoundsFolder));
}

QString TAppPaths::DefaultAudioPath(const QString& programFolder) {
    const QString beside = QDir(programFolder).filePath(BuildAudioFolder);
    if (HasFolder(beside)) return WithSlash(beside);
    const QString shared = QDir(SharedDataFolder(programFolder)).filePath(SharedSoundsFolder);
    if (HasFolder(shared)) return WithSlash(shared);
    // A program started through a link elsewhere still finds an install
    // on the usual data path.
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                 QStringLiteral("harkon3/") + SharedSoundsFolder,
                                                 QStandardPaths::LocateDirectory);
    // With nothing found, the path beside the program is returned anyway, so the result always
    // ends in a separator and the alerts then find no files.
    return WithSlash(found.isEmpty() ? beside : found);
}

QString TAppPaths::DefaultDataFolder(const QString& programFolder) {
    // An installed program's folder is shared by every user (and writable
    // by root): never the place for one user's lists.
    if (!Installed(programFolder) && QFileInfo(programFolder).isWritable()) return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString TAppPaths::DataFolder() {
    return DataFolderOverride().isEmpty() ? DefaultDataFolder(ProgramFolder())
                                          : DataFolderOverride();
}

void TAppPaths::SetDataFolder(const QString& folder) { DataFolderOverride() = folder; }

QString TAppPaths::DataFile(const char* name) {
    return QDir(DataFolder()).filePath(QString::fromLatin1(name));
}

QString TAppPaths::SettingsFile() { return SettingsFileOverride(); }

void TAppPaths::SetSettingsFile(const QString& file) { SettingsFileOverride() = file; }

QString TAppPaths::AudioPath() {
    // An override gets the separator appended too, since alert paths are built by concatenation.
    if (!AudioPathOverride().isEmpty()) return WithSlash(AudioPathOverride());
    return DefaultAudioPath(ProgramFolder());
}

void TAppPaths::SetAudioPath(const QString& folder) { AudioPathOverride() = folder; }

QStringList TAppPaths::ApplyCommandLine(const QStringList& args) {
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        void (*setter)(const QString&) = nullptr;
        if (a == "--data-dir") setter = &SetDataFolder;
        else if (a == "--settings") setter = &SetSettingsFile;
        else if (a == "--audio-dir") setter = &SetAudioPath;
        if (!setter) {
            rest << a;
            continue;
        }
        // An option given as the last argument has no value and throws.
        if (i + 1 >= args.size())
            throw std::runtime_error(("Missing value for " + a).toStdString());
        // Consumes the value even if it looks like an option: {"--data-dir", "/tmp/x", "run"} sets
        // the data folder and returns {"run"}.
        setter(args[++i]);
    }
    return rest;
}
