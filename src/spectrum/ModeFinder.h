#pragma once
// TModeFinder: the modes of a frequency response function, each a peak of |H|
// with its natural frequency and its damping ratio from the half-power
// (-3 dB) bandwidth.
//
// Which peaks count. A local maximum of |H| inside the search band is a mode
// only when all of these hold:
//  1. A well-formed half-power band: walking from the peak each way, |H|^2
//     falls to half the peak's before any line rises above the peak and
//     before the spectrum ends (its top line, or line 1: a band reaching
//     down to 0 Hz is no mode's). A shoulder on the flank of a bigger peak
//     or of an anti-resonance, a ripple inside a mode's own band, a peak cut
//     by the end of the spectrum and the rise of mobility or receptance
//     towards 0 Hz all fail here.
//  2. Prominence: on each side, the lowest |H| met before a line higher than
//     the peak (or the end of the spectrum) lies at least MinProminenceDb
//     below the peak; the higher of the two lows counts. Small bumps in a
//     slope or in the floor between modes fail here.
//  3. Width: the half-power bandwidth is at least MinBandwidth times the
//     narrowest feature the record itself can make: fs/L for the rectangular
//     window (whose main lobe is 0.89 fs/L wide at -3 dB), or 1/(pi tau) with
//     the exponential window of time constant tau (the width it gives a
//     tone that never decays), whichever is wider. Side-lobes, noise ripples
//     and tones that outlast the record are that narrow at most; a mode that
//     decays six time constants within the record is 1.9 fs/L wide or more.
//  4. Coherence (when given, i.e. from two or more averages): its mean over
//     the half-power band is at least MinCoherence, which rejects peaks made
//     by noise where the hammer put little force in.
// The caller restricts the band to where the hammer excited the structure
// (TFrfEstimator::ExcitedBandLimit), since above that H is noise over noise.
//
// Natural frequency: the vertex of the parabola through 1/|H|^2 at the peak
// line and its neighbours (exact for a single lightly damped mode, whose
// 1/|H|^2 is quadratic near resonance). Half-power crossings: the same
// parabola through the three lines around each crossing. Damping ratio:
// (f2 - f1) / (2 fn), less the damping the exponential window adds,
// 1 / (tau 2 pi fn).

#include "spectrum/FrfEstimator.h"
#include "spectrum/ModeEstimate.h"
#include "vec/Vec.h"

#include <limits>
#include <optional>
#include <vector>

// A mode shown on an FRF: where it peaks, besides the estimate itself.
struct TMode : TModeEstimate {
    double Magnitude = 0; // |H| at the peak, interpolated
    int Line = 0;         // line of the peak
    int Response = 0;     // of a measurement with several: whose peak Magnitude is
};

struct TModeSearch {
    double MinFrequency = 0; // Hz
    double MaxFrequency = std::numeric_limits<double>::infinity();
    double MinProminenceDb = 6;
    double MinBandwidth = 1.2; // in units of the record's narrowest feature (rule 3)
    double MinCoherence = 0.8;
};

// What the finder needs to know about a spectrum besides H.
struct TModeSpectrum {
    const TVec* H = nullptr;         // complex or real (magnitudes), line k at k * HzRes
    const TVec* Coherence = nullptr; // optional, one value per line
    double HzRes = 0;
    double RecordResolution = 0; // fs / L in Hz
    double ExpWindowTau = 0;     // s; 0 without the exponential window
};

class TModeFinder {
public:
    TModeSearch& Search() { return FSearch; }
    const TModeSearch& Search() const { return FSearch; }
    void SetSearch(const TModeSearch& value) { FSearch = value; }

    // Modes in order of frequency.
    std::vector<TMode> Find(const TModeSpectrum& spectrum) const;
    // The estimator's H, its coherence when it has two or more averages,
    // and the band up to where Gff has fallen 10 dB (and MaxFrequency).
    std::vector<TMode> Find(const TFrfEstimator& frf) const;

private:
    TModeSearch FSearch;
};
