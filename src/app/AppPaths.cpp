#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

namespace {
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
} // namespace

QString TAppPaths::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString TAppPaths::DataFolder() {
    return DataFolderOverride().isEmpty() ? ProgramFolder() : DataFolderOverride();
}

void TAppPaths::SetDataFolder(const QString& folder) { DataFolderOverride() = folder; }

QString TAppPaths::DataFile(const char* name) {
    return QDir(DataFolder()).filePath(QString::fromLatin1(name));
}

QString TAppPaths::SettingsFile() { return SettingsFileOverride(); }

void TAppPaths::SetSettingsFile(const QString& file) { SettingsFileOverride() = file; }

QString TAppPaths::AudioPath() {
    if (!AudioPathOverride().isEmpty()) return WithSlash(AudioPathOverride());
    return WithSlash(ProgramFolder()) + "Audio files/";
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
        if (i + 1 >= args.size())
            throw std::runtime_error(("Missing value for " + a).toStdString());
        setter(args[++i]);
    }
    return rest;
}
