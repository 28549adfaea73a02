#pragma once
// TAudioExport: "Save audio to wav". Writes the last capture (capture mode) or
// the latest block (continuous mode) as a mono PCM WAV file (two channels
// for an FRF capture: force and response; every channel of a channel
// table's capture) in raw sample units at the recording's bit depth.
//
// The writer fills a temporary file beside the target, which replaces the
// target only when complete; failures throw std::runtime_error and leave an
// existing file as it was.

#include "app/AppTypes.h"
#include "vec/Vec.h"

#include <QString>
#include <vector>

class TMeasureSession;

class TAudioExport {
public:
    static constexpr const char* DialogTitle = "Save as PCM wav";
    static constexpr const char* Filters = "PCM wav (*.wav)";

    struct TData {
        TRecordingMode RecordingMode = rmCapture;
        const TVec* RawSignal = nullptr;   // uncut last capture, percent of full scale
        const TVec* SignalData = nullptr;  // the signal's data, percent of full scale
        double ScaleFactor = 100.0 / 32767.0;  // raw units -> percent
        int BitsPerSample = 16;
        int SamplesPerSec = 44100;
        // Two channels (capture mode): the response's uncut capture, percent
        // of full scale, written beside the force on the other channel.
        const TVec* RawResponse = nullptr;
        int ForceChannel = 0; // 0 left, 1 right
        // A channel table's capture (capture mode): every input up to the
        // highest the table uses, in order, null for one it leaves unused
        // (written silent), so the file reads back with the same table.
        // Empty: the two-channel form above.
        std::vector<const TVec*> Channels{};
    };

    // The session's last capture (or latest block) as it is to be saved:
    // both channels when it measures an FRF. The window and the batch save
    // from the same description.
    static TData FromSession(const TMeasureSession& session);

    static void SaveAudio(const QString& path, const TData& d);
};
