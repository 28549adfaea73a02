#pragma once
// TAcquisitionSettings: the one home of the measurement's start-up values and
// limits. The member initialisers are what a first start uses; the session
// takes the record, the window's stored settings extend it, and the batch
// help text quotes it.

#include "measure/MeasureTypes.h"

#include <cstdint>

struct TAcquisitionSettings {
    int32_t RecordingDevice = -1; // -1: the system's default device
    int32_t BitsPerSample = 16;
    int32_t SamplesPerSec = 44100;
    int32_t SigLenSamples = 32768;
    bool Logarithmic = true;
    int32_t ZeroPadding = 1;
    double StartFrequency = 0.0;
    double EndFrequency = 22050.0;       // 16384 lines x 44100 / 32768
    double ForcePos = 32768.0 / 44100.0; // seconds: the end of the capture

    TAveragingKind AveragingKind = akLinearFinite;
    int32_t MaxAverages = 10;
    // The captures a finite average may take: one rule for the averaging
    // dialog, the batch command and a stored setting.
    static constexpr int32_t FewestAverages = 2, MostAverages = 100;
    TResetMode ResetMode = rsManual;
    bool AudioAlerts = false;
    bool AutoReject = false;
    // A capture whose force shows a second hit is not averaged.
    bool RejectDoubleHits = false;

    // The trigger a start without a usable trigger file uses.
    static constexpr int32_t TriggerDelaySamples = 20;
    static constexpr int32_t TriggerLevelPos = 10;   // % of full scale
    static constexpr int32_t TriggerLevelNeg = -100; // % of full scale

    // Largest sample rate a recording may have.
    static constexpr int32_t MaxSamplesPerSec = 768000;
    // The recorder's ring holds twelve one-second buffers; a capture of more
    // than eight seconds would leave too little room for the pre-trigger delay
    // and the buffers the device is filling.
    static constexpr int32_t MaxCaptureSeconds = 8;
    // The menus offer zero padding 1 to 4.
    static constexpr int32_t MaxZeroPadding = 4;

    bool operator==(const TAcquisitionSettings&) const = default;
};
