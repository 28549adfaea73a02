#pragma once
// TSpectrumCZT: settings of the chirp-z method. Only stored: selecting the
// method raises an error naming it.

class TSpectrumCZT {
public:
    double StartFrequency = 0;
    double StopFrequency = 0;
    double FrequencyStep = 0;
    double StartRadius = 1;
    double StopRadius = 1;
};
