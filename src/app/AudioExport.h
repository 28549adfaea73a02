#pragma once
// TAudioExport: "Save audio to wav". Writes the last capture (capture mode) or
// the latest block (continuous mode) as a mono PCM WAV file (every channel
// of an FRF capture, where its channel table reads them) in raw sample units
// at the recording's bit depth.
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
        // An FRF capture (capture mode): every input up to the highest the
        // channel table reads, in order (the force and each response uncut,
        // percent of full scale), null for one it leaves unused (written
        // silent), so the file reads back with the same table. Empty: the
        // signal alone.
        std::vector<const TVec*> Channels{};
    };

    // The session's last capture (or latest block) as it is to be saved:
    // both channels when it measures an FRF. The window and the batch save
    // from the same description.
    static TData FromSession(const TMeasureSession& session);

    static void SaveAudio(const QString& path, const TData& d);
};
