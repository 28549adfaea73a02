#pragma once
// TSpectrumPeaksAnalyzer: the peaks analysis of a spectrum analyser. This
// system never switches it on; the analyser tells it the current axis, and
// an update with Active set raises an error naming the missing analysis.

#include <stdexcept>

class TSpectrumPeaksAnalyzer {
public:
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    double SamplingFrequency() const { return FSamplingFrequency; }
    double HzRes() const { return FHzRes; }
    void SetAxis(double samplingFrequency, double hzRes) {
        FSamplingFrequency = samplingFrequency;
        FHzRes = hzRes;
    }
    // Peak interpolation is never selected here, so AmpltAt and PhaseAt
    // always return the nearest line.
    bool InterpolationSelected() const { return false; }

    void Update() {
        if (FActive) throw std::runtime_error("Peaks analysis is not implemented");
    }

private:
    bool FActive = false;
    double FSamplingFrequency = 0;
    double FHzRes = 0;
};
