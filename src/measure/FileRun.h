#pragma once
// TFileRun: feeds a recording through a session's own capture path. The file
// becomes the line input of a simulated device on a virtual clock, so
// trigger, clip test, force window, analyser and averaging are the very code
// a live strike goes through, only as fast as the machine allows. The
// session's settings apply, with the file's sample rate and the given bit
// depth; every trigger is used (the reset mode acts as automatic and a
// capture left waiting for the operator is re-armed at once). After the end
// of the file the input carries on with silence long enough for a strike near
// the end to complete its capture. Alerts are silent during the run.
//
//   TFileRun run(session);
//   run.OnCapture = [](const TCaptureResult& c) { ... };
//   TFileRun::TResult r = run.Run({path, rate, frames}, bits);
//
// Afterwards the session is stopped, on its own devices, timers, reset mode,
// recording mode and alerts again, with the file's average on show.

#include "measure/SessionObserver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMeasureSession;

class TFileRun {
public:
    struct TFile {
        std::string Path;
        int SampleRate = 0;
        int64_t Frames = 0;
        int Channels = 0; // 0: not known (then not checked)
        double Seconds() const { return SampleRate > 0 ? double(Frames) / SampleRate : 0.0; }
    };
    struct TResult {
        std::vector<TCaptureResult> Captures;
        uint32_t Averages = 0; // the session's count at the end
        bool Cancelled = false;
    };

    explicit TFileRun(TMeasureSession& session) : FSession(session) {}

    // Each capture as soon as the session has processed it.
    std::function<void(const TCaptureResult&)> OnCapture;
    // Fraction of the run done (0..1), now and then; returning false cancels.
    std::function<bool(double fraction)> OnProgress;

    // bits: the recording's bit depth (16, 24 or 32). Stops a recording the
    // session has running first. Throws std::runtime_error when the device
    // cannot replay the file, and, before anything runs, on what Check
    // refuses.
    TResult Run(const TFile& file, int bits);

    // What Run refuses before it changes anything: an FRF of a file with one
    // channel (it would be the force against itself), or of a file with
    // fewer channels than the session's channel table reads (named by its
    // row). Throws std::runtime_error with the reason.
    static void Check(const TMeasureSession& session, const TFile& file);

private:
    TMeasureSession& FSession;
};
