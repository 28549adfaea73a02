#pragma once
// TSimulation: what a simulated input device produces. Levels are fractions
// of full scale; an amplitude above 1 clips at full scale, as an overdriven
// input would.

#include <cstdint>
#include <string>

struct TSimulation {
    std::string Name = "Simulated hammer";
    // When set, the file's samples are replayed as line input (at the
    // device's rate, without resampling) instead of the strike generator.
    std::string WavFile;
    bool Loop = true;               // replay the file again after its end
    double NoiseLevel = 1e-4;       // peak of uniform noise added to every sample
    double Amplitude = 0.5;         // strike peak
    double WidthMs = 2.0;           // half-sine pulse width
    double IntervalMs = 2000.0;     // strike period; 0 = one strike only
    double FirstStrikeMs = 500.0;   // time of the first strike after Start
    double DoubleHitDelayMs = 0.0;  // > 0: a second, weaker hit this long after each strike
    double DoubleHitRatio = 0.5;    // its amplitude relative to the strike
    double OtherChannelsGain = 0.5; // channels after the first carry the strike times this
    uint32_t Seed = 1;              // noise is reproducible for a given seed
};
