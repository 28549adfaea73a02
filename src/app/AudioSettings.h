#pragma once
// TAudioSettings: the main window's fields that live in the per-user settings
// store. The member initialisers are the values a first start uses.

#include "app/AppTypes.h"

#include <cstdint>

struct TAudioSettings {
    // window
    bool Maximized = true;
    int32_t Width = 955;
    int32_t Height = 550;
    int32_t Left = 24;
    int32_t Top = 96;
    int32_t PanelMainHeight = 670;  // stored, never applied
    int32_t PanelMainWidth = 955;   // stored, never applied
    int32_t SignalChartForce = 0;   // written at close, never read
    int32_t SpectrumChartAve = 243; // height of the spectrum chart (splitter)

    // acquisition
    int32_t RecordingDevice = -1;
    int32_t BitsPerSample = 16;
    int32_t SamplesPerSec = 44100;
    int32_t SigLenSamples = 32768;
    bool Logarithmic = true;
    int32_t ZeroPadding = 1;
    double StartFrequency = 0.0;
    double EndFrequency = 22050.0;           // 16384 lines x 44100 / 32768
    double ForcePos = 32768.0 / 44100.0;     // seconds, whatever the key says

    // averaging and alerts
    TAveragingKind AveragingKind = akLinearFinite;
    int32_t MaxAverages = 10;
    TResetMode ResetMode = rsManual;
    bool AudioAlerts = false;
    bool AutoReject = false;

    // Largest sample rate accepted from the store.
    static constexpr int32_t MaxSamplesPerSec = 768000;
    // The recorder's ring holds twelve one-second buffers; a capture of more
    // than eight seconds would leave too little room for the pre-trigger delay
    // and the buffers the device is filling.
    static constexpr int32_t MaxCaptureSeconds = 8;

    // Puts every value the menus and dialogs could never produce back to its
    // first-start value, so a hand-edited or damaged store cannot start the
    // acquisition in a state it cannot handle.
    void Sanitize();

    bool operator==(const TAudioSettings&) const = default;
};
