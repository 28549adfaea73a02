#pragma once
// TWavFileRun: feeds a recording through a main window's own capture path.
// The file becomes the line input of a simulated device on a virtual clock,
// so trigger, clip test, force window, analyser and averaging are the very
// code a live strike goes through, only as fast as the machine allows. The
// window's current settings apply, with the file's sample rate and the given
// bit depth; every trigger is used (the reset mode acts as automatic and a
// capture left waiting for the operator is re-armed at once). After the end
// of the file the input carries on with silence long enough for a strike near
// the end to complete its capture. Alerts are silent during the run.
//
//   TWavFileRun run(frm);
//   run.OnCapture = [](const TCaptureReport& c) { ... };
//   TWavFileRun::TResult r = run.Run(TWavFileInfo::Read(path), bits);
//
// The window is idle afterwards, recording again through its own device,
// timer and reset mode, with the last average on screen.

#include "app/WavFileInfo.h"

#include <cstdint>
#include <functional>
#include <vector>

class TAudioFrm;

struct TCaptureReport {
    int Index = 0;          // from 1
    double StartTime = 0;   // s from the start of the file to the block's first sample
    double PeakPercent = 0; // largest magnitude of the uncut capture, % of full scale
    bool Clipped = false;
    bool Counted = false; // went into the spectrum (not rejected, not past a finished average)
};

class TWavFileRun {
public:
    struct TResult {
        std::vector<TCaptureReport> Captures;
        uint32_t Averages = 0; // the window's count at the end
        bool Cancelled = false;
    };

    explicit TWavFileRun(TAudioFrm& frm) : FFrm(frm) {}

    // Each capture as soon as the window has processed it.
    std::function<void(const TCaptureReport&)> OnCapture;
    // Fraction of the run done (0..1), now and then; returning false cancels.
    std::function<bool(double fraction)> OnProgress;

    // bits: the recording's bit depth (16, 24 or 32). Stops a recording the
    // window has running first. Throws std::runtime_error when the device
    // cannot replay the file.
    TResult Run(const TWavFileInfo& file, int bits);

private:
    TAudioFrm& FFrm;
};
