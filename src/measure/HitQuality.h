#pragma once
// Screening of one hammer capture: a bounce of the hammer (double hit), a
// response that overloads the input, a hammer tip too soft for the band shown
// and a response cut off before it died away. Plain functions over sample
// arrays in percent of full scale (or any unit with `fullScale` to match), so
// the session, the batch run and the tests call the same code. A capture of
// several channels is screened by its channel table: the force's checks on
// the force, the overload check on every channel, named in the warning.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TChannelTable;

// The quality record of one capture: flags and the figures behind them. It
// is kept for every capture of a long run, so the warnings' texts are made
// on demand rather than stored.
struct THitQuality {
    bool DoubleHit = false;
    bool ResponseOverload = false;
    bool ResponseTruncated = false;
    // The force's -20 dB point lies below the top of the range shown.
    bool SoftTip = false;
    // Where the force autospectrum lies 10 and 20 dB below its level at 0 Hz;
    // NaN when it does not fall that far below the Nyquist frequency or no
    // force pulse was found.
    double RollOff10Hz = 0;
    double RollOff20Hz = 0;
    double ShownTopHz = 0;       // the top of the range shown when it was judged
    double SecondHitRatio = 0;   // a double hit's height relative to the first
    double SecondHitDelayS = 0;  // and its delay after it
    // The channels that overloaded, bit c - 1 for channel c, when the capture
    // was screened channel by channel; the two-channel screening leaves it 0
    // (its response's overload says "response overloaded").
    uint32_t OverloadedChannels = 0;
    // One line per finding, without a leading "warning:". An overloaded
    // channel is named by its row of the table when one is given
    // ("channel 3 (node 4 +Y) clipped"), else by its number ("channel 3
    // clipped").
    std::vector<std::string> Warnings(const TChannelTable* table = nullptr) const;
};

// The double-hit test in detail (see HitQuality.cpp for the rule).
struct TDoubleHitCheck {
    bool Found = false;      // Strength > Threshold
    bool PulseFound = false; // a main pulse stands out of the noise
    double Peak = 0;         // main pulse height above the baseline (input units)
    double WidthS = 0;       // main pulse width at half height, seconds
    double NoiseRms = 0;     // noise estimated from the capture (input units)
    double Threshold = 0;    // excursion a second hit must exceed (input units)
    // Largest height that a later excursion above the tracked baseline holds
    // for the required duration (input units); Strength / Threshold is the
    // margin of the decision.
    double Strength = 0;
    double SecondPeak = 0; // height of that excursion, unsmoothed (input units)
    double DelayS = 0;     // from the main peak to that excursion's peak
};

// Looks for a second excursion after the largest pulse of `force`, and, when
// there is none, for a strike before it (then Peak is that strike's height,
// SecondPeak the largest pulse's and DelayS the time between them).
// Raises on a null pointer, n < 1 or a sample rate that is not positive.
TDoubleHitCheck CheckDoubleHit(const double* force, int n, double sampleRate);

// Two or more consecutive samples at 99.9% of full scale or beyond on the
// same side (positive or negative). Raises on a null pointer with n > 0 or fullScale <= 0.
bool IsOverloaded(const double* x, int n, double fullScale);

struct TRollOff {
    double Minus10Hz; // NaN when not reached below Nyquist
    double Minus20Hz;
};
// The -10 dB and -20 dB points of the energy spectrum of the force pulse
// (the largest excursion and its surroundings down to 2% of its height),
// relative to its level at 0 Hz. Both NaN when there is no pulse.
TRollOff ForceRollOff(const double* force, int n, double sampleRate);

// The response's tail (last 5% of the record, at least 32 samples) is
// still above 1% of its peak and above twice the noise of the pre-trigger
// part (the samples before `forceStart`, when there are 32 or more).
bool IsResponseTruncated(const double* response, int n, int forceStart);

// All checks of one capture. `response` may be null (spectrum mode).
// `shownTopHz` is the top of the frequency range shown. Raises on bad input
// (null force, n < 1, sampleRate or fullScale not positive).
THitQuality AssessHit(const double* force, const double* response, int n, double sampleRate,
                      double fullScale, double shownTopHz);

// All checks of one capture of several channels: channels[c - 1] holds the
// n samples of channel c (null for a channel the table leaves unused). The
// table's force gets AssessHit's force checks (double hit, tip); every force
// and response channel gets the overload check, ResponseOverload telling
// whether a response overloaded; ResponseTruncated whether any response was
// cut off. Raises on a table without a force, a force or response channel
// without samples, and the bad input AssessHit refuses.
THitQuality AssessHit(const TChannelTable& table, std::span<const double* const> channels, int n,
                      double sampleRate, double fullScale, double shownTopHz);
