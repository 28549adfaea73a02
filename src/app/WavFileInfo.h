#pragma once
// TWavFileInfo: what a recording to be analysed holds, read and checked before
// anything is run or written. A file that is missing, unreadable, not a WAV
// file, empty or cut short is refused with a one-line message, so a batch run
// or the window never works on half a recording.
//
//   const TWavFileInfo info = TWavFileInfo::Read(path); // throws
//   frm.SetBitsPerSample(info.CaptureBits());

#include "measure/FileRun.h"

#include <QString>
#include <cstdint>

class TWavFileInfo {
public:
    QString Path;
    int SampleRate = 0; // frames per second
    int Channels = 0;
    int64_t Frames = 0;    // frames per channel
    int BitsPerSample = 0; // of the stored samples (32 for float, 64 for double)
    bool FloatingPoint = false;

    // The bit depth a run records at: the file's own when it is 16, 24 or
    // 32-bit integer PCM, otherwise 32.
    int CaptureBits() const;
    double Seconds() const { return SampleRate > 0 ? double(Frames) / SampleRate : 0.0; }
    // The file as a file run takes it (path, rate, length, channels): the
    // window and the batch hand the same description over.
    TFileRun::TFile RunFile() const;

    // Throws std::runtime_error with a one-line message naming the file.
    static TWavFileInfo Read(const QString& path);
};
