#pragma once
// TSimulation: what a simulated input device produces. Levels are fractions
// of full scale; an amplitude above 1 clips at full scale, as an overdriven
// input would.

#include <cstdint>
#include <string>
#include <vector>

// One mode of a simulated structure. Its accelerance is
// -w^2 Participation / (Mass (w0^2 - w^2 + 2j Zeta w0 w)), w0 = 2 pi
// FrequencyHz, in full scale of response per full scale of force (Mass in
// force FS per response FS). Participation is the product of the mode's
// shape at the response and at the strike: 1 for a structure measured at one
// point, negative or 0 where a shape changes sign or has a node.
struct TSimulatedMode {
    double FrequencyHz = 0;
    double Zeta = 0.01;
    double Mass = 1;
    double Participation = 1;
    bool operator==(const TSimulatedMode&) const = default;
};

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
    double StopAfterMs = 0.0;       // > 0: the device delivers nothing more this long after Start
    int Channels = 2;               // input channels the device offers; a wider format fails to open
    // When not empty, channels after the first carry the acceleration of a
    // structure with these modes, struck by every pulse of the first channel
    // (and OtherChannelsGain is not used): a hammer and an accelerometer.
    std::vector<TSimulatedMode> Modes;
    // When not empty, channel c (from 2) carries its own structure response,
    // ChannelModes[c - 2] (the last for any channel beyond): accelerometers
    // at several places and in several directions. Modes is then not used.
    std::vector<std::vector<TSimulatedMode>> ChannelModes;
};

// A hammer and a structure with three lightly damped modes between 100 Hz
// and 2 kHz (180 Hz at 2 %, 650 Hz at 1 %, 1450 Hz at 0.8 %), struck with
// 0.5 ms pulses that excite them all, for two-channel (FRF) measurement
// without hardware.
inline TSimulation HammerAndStructure() {
    TSimulation s;
    s.Name = "Simulated hammer and structure";
    s.WidthMs = 0.5;
    s.Amplitude = 0.5;
    s.Modes = {{180, 0.02, 4.0}, {650, 0.01, 6.0}, {1450, 0.008, 12.0}};
    return s;
}
