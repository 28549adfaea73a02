#pragma once
// TSessionObserver: what a measurement session tells whoever shows it. Every
// call comes on the session's own thread, from inside the operation or tick
// that caused it; the defaults ignore the event.

#include "measure/HitQuality.h"
#include "measure/MeasureTypes.h"

#include <cstdint>
#include <string>

// One processed capture.
struct TCaptureResult {
    int Index = 0;          // from 1 since the session started
    int64_t StartFrame = 0; // the block's first frame, counted from the recorder's start
    double StartTime = 0;   // the same in seconds
    double PeakPercent = 0; // largest magnitude of the uncut capture, % of full scale
    // The force clipped (the clip test on the raw values) or, in the FRF
    // mode, a response overloaded (Quality.OverloadedChannels names it when
    // the capture has several).
    bool Clipped = false;
    bool ForceClipped = false;
    bool Counted = false; // went into the average (not rejected, not past a finished average)
    // Double hit, overload, roll-off and truncation, with the warnings.
    THitQuality Quality;
};

class TSessionObserver {
public:
    virtual ~TSessionObserver() = default;
    // Recording, the re-arm offer, what can be saved or reset, the recorder
    // running: anything a control shows changed.
    virtual void StateChanged() {}
    // A new averaging kind: the count display starts over.
    virtual void AveragingKindChanged(TAveragingKind) {}
    // The count of the average, as the analyser reports it.
    virtual void AverageCountChanged(uint32_t) {}
    // Rate, length, zero padding, resolution, frequency range, force window,
    // recording mode or amplitude unit changed.
    virtual void SettingsChanged() {}
    // The force window was applied to the capture on show: the part after it
    // was zeroed for the analysis and may be drawn again from the raw capture.
    virtual void ForceWindowApplied() {}
    // A capture was processed (after its analysis and count, before re-arming).
    virtual void CaptureProcessed(const TCaptureResult&) {}
    // A hit was rejected or accepted again and the average rebuilt, or the
    // list of hits was cleared with the average.
    virtual void HitsChanged() {}
    // Text for the operator.
    virtual void Message(const std::string&) {}
    // An alert sound is due (only while alerts are on).
    virtual void Alert(TAlertKind) {}
};
