#include "app/AudioSettings.h"

#include <cmath>
#include <cstdint>

void TAudioSettings::Sanitize() {
    const TAudioSettings d;
    auto positive = [](int32_t& v, int32_t def) {
        if (v <= 0) v = def;
    };
    auto finite = [](double& v, double def) {
        if (!std::isfinite(v)) v = def;
    };
    positive(Width, d.Width);
    positive(Height, d.Height);
    positive(SpectrumChartAve, d.SpectrumChartAve);
    if (RecordingDevice < -1) RecordingDevice = d.RecordingDevice;
    if (BitsPerSample != 16 && BitsPerSample != 24 && BitsPerSample != 32)
        BitsPerSample = d.BitsPerSample;
    if (SamplesPerSec <= 0 || SamplesPerSec > MaxSamplesPerSec) SamplesPerSec = d.SamplesPerSec;
    const int64_t longest = int64_t(MaxCaptureSeconds) * SamplesPerSec;
    if (SigLenSamples <= 0 || SigLenSamples > longest) {
        // At a low rate the first-start length itself is too long to record:
        // then the longest power of two that fits.
        SigLenSamples = d.SigLenSamples;
        while (SigLenSamples > longest) SigLenSamples /= 2;
    }
    if (ZeroPadding < 1 || ZeroPadding > 4) ZeroPadding = d.ZeroPadding;
    finite(StartFrequency, d.StartFrequency);
    finite(EndFrequency, d.EndFrequency);
    finite(ForcePos, d.ForcePos);
    if (MaxAverages < 2 || MaxAverages > 100) MaxAverages = d.MaxAverages;
}
