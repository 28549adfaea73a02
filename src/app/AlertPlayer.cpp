/*
 * Maps each alert kind to a file name and plays that file from the audio folder through the
 * replaceable Play callback, which the constructor points at the WAV player.
 */
#include "app/AlertPlayer.h"

#include "app/WavPlayer.h"

#include <QFileInfo>

TAlertPlayer::TAlertPlayer(const QString& audioPath) : FAudioPath(audioPath) {
    Play = [](const QString& path) { TWavPlayer::PlayFile(path.toStdString()); };
}

QString TAlertPlayer::FileName(int kind) {
    switch (kind) {
    case alSuccessfulCapture: return "Successful capture.wav";
    case alCaptureProblem: return "Capture problem.wav";
    case alAveragesDone: return "Averages done.wav";
    case alLastPoint: return "Last point.wav";
    case alWarning: return "Warning.wav";
    default: return QString();
    }
}

void TAlertPlayer::PlayAlert(TAlertKind kind) {
    if (!FEnabled) return;
    const QString name = FileName(kind);
    if (name.isEmpty()) return;
    // This is plain concatenation, so the folder must end in a separator.
    const QString path = FAudioPath + name;
    if (!QFileInfo(path).isFile()) return;
    if (Play) Play(path);
}
