#pragma once
// TFrfEstimator: the frequency response function of an impact test, from
// pairs of force and response captures taken on one trigger.
//
//   TFrfSettings s;                 // length, padding, rate, calibration ...
//   TFrfEstimator frf(s);           // raises on settings that make no FRF
//   frf.Add(force, response, win);  // percent of full scale, win = force window
//   frf.H(); frf.Coherence(); frf.HzRes(); frf.Averaged(); ...
//
// Each capture: the force samples from the force window on are zeroed, both
// channels get the optional exponential window, are zero padded as the
// spectrum mode pads (transform length N = Length rounded up to a power of
// two, times ZeroPadding; N/2 lines, the Nyquist line dropped) and are
// transformed with the spectrum mode's amplitude scale (2/Length, so a sine
// on a line reads its amplitude) times the channel's calibration. No window
// gain and no mean removal: an impact record is a transient, and its mean is
// part of its spectrum.
//
// Over the counted captures the sums Gff = sum |F|^2, Gxx = sum |X|^2 and
// Gfx = sum conj(F) X are kept, and H1 = Gfx/Gff, H2 = Gxx/conj(Gfx) and the
// coherence |Gfx|^2/(Gff Gxx) are formed from the sums alone after every
// capture. A line whose denominator is 0 reads 0. Mobility and receptance
// divide H1 and H2 by j*omega and -omega^2; their line 0 is 0.
//
// Once the settings are stable an Add allocates nothing: the work vectors
// are sized by Configure and the transform plans are cached by the vector
// layer.

#include "spectrum/FrfCapture.h"
#include "spectrum/FrfSettings.h"
#include "vec/Vec.h"

#include <climits>
#include <span>
#include <string>

class TFrfEstimator {
public:
    TFrfEstimator();
    explicit TFrfEstimator(const TFrfSettings& settings);

    // Checks (CheckFrfSettings) and applies the settings, sizes the work
    // vectors and restarts averaging. On an error nothing changes.
    void Configure(const TFrfSettings& settings);
    const TFrfSettings& Settings() const { return FSettings; }

    // --- frequency axis -----------------------------------------------------
    int Length() const { return FSettings.Length; }
    int FFTLength() const { return FFFTLength; }
    int Lines() const { return FFFTLength / 2; }
    double HzRes() const { return FSettings.SampleRate / FFFTLength; }
    double Frequency(int line) const { return line * HzRes(); }

    // --- averaging -------------------------------------------------------------
    // Forgets every capture.
    void Reset();
    // Adds one capture of Length() samples per channel, each in percent of
    // full scale; force samples from forceWindow on are zeroed (clamped to
    // 0..Length). Returns false, changing nothing, when a finite average is
    // already complete. With avNone the capture replaces the previous one.
    // Raises, changing nothing, on a non-finite sample.
    bool Add(const double* force, const double* response, int forceWindow = INT_MAX);
    bool Add(const TVec& force, const TVec& response, int forceWindow = INT_MAX);
    bool Add(const TFrfCapture& capture) {
        return Add(capture.Force, capture.Response, capture.ForceWindow);
    }
    // Reset, then Add each capture in order: the result equals, bit for bit,
    // an estimator that was only ever given these captures. This is how a
    // capture is removed or replaced exactly.
    void Rebuild(std::span<const TFrfCapture> captures);
    // Captures counted in the sums.
    int Averaged() const { return FAveraged; }
    // A finite average has all its captures.
    bool Finished() const {
        return FSettings.Averaging == avLinear && FAveraged >= FSettings.Averages;
    }

    // --- results (Lines() values each) ------------------------------------------
    // The chosen estimator (Settings().Estimate), of the chosen FRF type.
    const TVec& H() const { return FSettings.Estimate == feH2 ? FH2 : FH1; }
    const TVec& H1() const { return FH1; }               // complex
    const TVec& H2() const { return FH2; }               // complex
    const TVec& Coherence() const { return FCoherence; } // real, 0..1
    // The sums, in engineering units squared (see the calibration).
    const TVec& Gff() const { return FGff; } // real
    const TVec& Gxx() const { return FGxx; } // real
    const TVec& Gfx() const { return FGfx; } // complex
    // Averaged autospectra, Gff / Averaged and Gxx / Averaged: each line the
    // square of the spectrum mode's amplitude, averaged, in EU^2 (N^2, and
    // (m/s^2)^2 or Pa^2; (%FS)^2 uncalibrated). Empty before the first capture.
    void ForceAutoSpectrum(TVec& dst) const;
    void ResponseAutoSpectrum(TVec& dst) const;

    // Frequency of the first line above the force spectrum's maximum where
    // Gff has fallen dropDb below that maximum: the top of the band the
    // hammer excited. The top line's frequency when it never falls that far;
    // 0 before the first capture.
    double ExcitedBandLimit(double dropDb = 10) const;
    // Time constant (s) of the decay the exponential window adds; 0 without it.
    double ExpWindowTau() const;
    // Unit of H: "(m/s^2)/N", "(m/s)/N", "m/N", "Pa/N" or "FS/FS".
    std::string Unit() const { return FrfUnitText(FSettings); }

private:
    // Copies count samples (windowed) into work and zeroes what an earlier
    // capture left beyond them; written is how far the last one reached.
    void Load(TVec& work, const double* src, int count, int& written);

    TFrfSettings FSettings;
    int FFFTLength = 0;
    int FAveraged = 0;
    double FForceScale = 0; // transform value -> EU amplitude
    double FResponseScale = 0;
    TVec FWindow;                   // exponential window, empty without it
    TVec FForceWork, FResponseWork; // zero-padded inputs
    int FForceWritten = 0, FResponseWritten = 0;
    TVec FForceSpectrum, FResponseSpectrum; // their transforms
    TVec FGff, FGxx, FGfx, FH1, FH2, FCoherence;
};
