#pragma once
// A path the user gave, in the file system's own encoding, for the core's
// std::string file names.

#include <QFile>
#include <QString>
#include <string>

inline std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
