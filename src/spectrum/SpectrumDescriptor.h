#pragma once
// TSpectrumDescriptor: a snapshot of a spectrum's axis and result statistics
// taken after every analyser update, for reports. Plain values only, so
// taking it allocates nothing.

#include "spectrum/Spectrum.h"

class TSpectrumDescriptor {
public:
    void Take(const TSpectrum& s) {
        SamplingFrequency = s.SamplingFrequency();
        HzRes = s.HzRes();
        StartFrequency = s.StartFrequency();
        BandWidth = s.BandWidth();
        Length = s.Length();
        ZeroPadding = s.ZeroPadding();
        Complex = s.Complex();
    }

    double SamplingFrequency = 0;
    double HzRes = 0;
    double StartFrequency = 0;
    double BandWidth = 0;
    int Length = 0;
    int ZeroPadding = 1;
    bool Complex = false;
};
