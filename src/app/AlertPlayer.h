#pragma once
// TAlertPlayer: short sounds announcing a capture. Each kind has a file in
// the "Audio files" folder beside the program. A missing folder or file
// plays nothing and reports nothing.

#include "measure/MeasureTypes.h"

#include <QString>
#include <functional>


class TAlertPlayer {
public:
    // audioPath: the folder of the sound files, with a trailing separator.
    explicit TAlertPlayer(const QString& audioPath);

    QString AudioPath() const { return FAudioPath; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { FEnabled = on; }

    // The file of a kind; empty for a value outside the table.
    static QString FileName(int kind);

    // Plays the kind's file synchronously when alerts are on and it exists.
    void PlayAlert(TAlertKind kind);

    // Sounds a file and returns when it has ended. Defaults to the PortAudio
    // player; tests and headless runs put a recorder here instead.
    std::function<void(const QString& path)> Play;

private:
    QString FAudioPath;
    bool FEnabled = false;
};
