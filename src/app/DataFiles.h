#pragma once
// TDataFiles: the three small binary files beside the program that hold the
// sample-rate list, the signal-length list and the trigger settings.
//
// Every file starts with a 33-byte header: a length byte of 16, the 16-char
// version text, 16 bytes of padding. All numbers are little-endian.
//
// Reading never fails loudly: a file that is missing, carries another version,
// ends early or holds values no menu could produce is reported as not read
// (false), and the caller falls back to its built-in defaults.
// Writing goes to a temporary file beside the target that replaces it only
// when complete, so a failed write leaves the old file as it was; failures
// throw std::runtime_error with the file layer's message.

#include "app/MenuList.h"
#include "measure/TriggerSettings.h"

#include <QByteArray>
#include <QString>

class TDataFiles {
public:
    static constexpr int HeaderSize = 33;
    static constexpr const char* ListVersion = "FILE VERSION 1.0";
    static constexpr const char* TriggerVersion = "FILE VERSION 1.1";

    // More entries than any menu could show mark a list file as damaged.
    static constexpr int MaxListEntries = 1000;

    // Appends the stored values, each with its standard caption, to list.
    // On false the list is left as it was.
    static bool LoadList(const QString& path, TListKind kind, TMenuList& list);
    static void SaveList(const QString& path, const TMenuList& list);

    // Accepts versions 1.1 and 1.0. On false s is left as it was.
    static bool LoadTriggerSettings(const QString& path, TTriggerSettings& s);

    // What LoadList and LoadTriggerSettings make of a file's bytes.
    static bool ParseList(const QByteArray& bytes, TListKind kind, TMenuList& list);
    static bool ParseTriggerSettings(const QByteArray& bytes, TTriggerSettings& s);
    static void SaveTriggerSettings(const QString& path, const TTriggerSettings& s);

    // The exact bytes SaveList / SaveTriggerSettings write.
    static QByteArray ListBytes(const TMenuList& list);
    static QByteArray TriggerBytes(const TTriggerSettings& s);

    // Writes bytes through a temporary file beside path; throws on failure
    // with the message "Cannot write <path>: <reason>".
    static void WriteFileSafely(const QString& path, const QByteArray& bytes);
};
