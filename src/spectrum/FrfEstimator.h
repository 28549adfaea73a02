#pragma once
// TFrfEstimator: the frequency response functions of an impact test, from
// captures of one force and N responses taken on one trigger (N =
// Settings().ResponseCount(), 1 to 31; the two-channel FRF is N = 1).
//
//   TFrfSettings s;                 // length, padding, rate, calibration ...
//   TFrfEstimator frf(s);           // raises on settings that make no FRF
//   frf.Add(force, response, win);  // percent of full scale, win = force window
//   frf.Add(force, responses, win); // N responses: a span of N channels
//   frf.H(r); frf.Coherence(r); frf.HzRes(); frf.Averaged(); ...
//
// Each capture: the force samples from the force window on are zeroed, all
// channels get the optional exponential window, are zero padded as the
// spectrum mode pads (transform length N = Length rounded up to a power of
// two, times ZeroPadding; N/2 lines, the Nyquist line dropped) and are
// transformed with the spectrum mode's amplitude scale (2/Length, so a sine
// on a line reads its amplitude) times the channel's calibration (each
// response its own, Settings().ResponseCalibration(r)). No window gain and no
// mean removal: an impact record is a transient, and its mean is part of its
// spectrum.
//
// Over the counted captures one force sum Gff = sum |F|^2 and, per response
// X, the sums Gxx = sum |X|^2 and Gfx = sum conj(F) X are kept, and H1 =
// Gfx/Gff, H2 = Gxx/conj(Gfx) and the coherence |Gfx|^2/(Gff Gxx) are formed
// from the sums alone after every capture. A line whose denominator is 0
// reads 0. Mobility and receptance divide H1 and H2 by j*omega and -omega^2;
// their line 0 is 0. Response r's results are those of a one-response
// estimator given the force and that response, bit for bit.
//
// Once the settings are stable an Add allocates nothing: the work vectors
// are sized by Configure and the transform plans are cached by the vector
// layer.

#include "spectrum/ExcitedBand.h"
#include "spectrum/FrfCapture.h"
#include "spectrum/FrfSettings.h"
#include "vec/Vec.h"

#include <climits>
#include <span>
#include <string>
#include <vector>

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

    // Responses per capture.
    int ResponseCount() const { return int(FResponses.size()); }

    // --- averaging -------------------------------------------------------------
    // Forgets every capture.
    void Reset();
    // Adds one capture of Length() samples per channel, each in percent of
    // full scale: the force and ResponseCount() responses in order. Force
    // samples from forceWindow on are zeroed (clamped to 0..Length). Returns
    // false, changing nothing, when a finite average is already complete.
    // With avNone the capture replaces the previous one. Raises, changing
    // nothing, on a missing channel, a count of responses other than
    // ResponseCount(), a channel of another length (the vector forms) or a
    // non-finite sample.
    bool Add(const double* force, std::span<const double* const> responses,
             int forceWindow = INT_MAX);
    bool Add(const TVec& force, std::span<const TVec> responses, int forceWindow = INT_MAX);
    // One response.
    bool Add(const double* force, const double* response, int forceWindow = INT_MAX);
    bool Add(const TVec& force, const TVec& response, int forceWindow = INT_MAX);
    bool Add(const TFrfCapture& capture) {
        return Add(capture.Force, capture.Responses, capture.ForceWindow);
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
    // Those of response r (0 .. ResponseCount() - 1; another r raises
    // std::out_of_range).
    // The chosen estimator (Settings().Estimate), of the chosen FRF type.
    const TVec& H(int r = 0) const {
        return FSettings.Estimate == feH2 ? Response(r).H2 : Response(r).H1;
    }
    const TVec& H1(int r = 0) const { return Response(r).H1; }               // complex
    const TVec& H2(int r = 0) const { return Response(r).H2; }               // complex
    const TVec& Coherence(int r = 0) const { return Response(r).Coherence; } // real, 0..1
    // The sums, in engineering units squared (see the calibration).
    const TVec& Gff() const { return FGff; }                     // real
    const TVec& Gxx(int r = 0) const { return Response(r).Gxx; } // real
    const TVec& Gfx(int r = 0) const { return Response(r).Gfx; } // complex
    // Averaged autospectra, Gff / Averaged and Gxx / Averaged: each line the
    // square of the spectrum mode's amplitude, averaged, in EU^2 (N^2, and
    // (m/s^2)^2 or Pa^2; (%FS)^2 uncalibrated). Empty before the first capture.
    void ForceAutoSpectrum(TVec& dst) const;
    void ResponseAutoSpectrum(TVec& dst, int r = 0) const;

    // Frequency of the first line above the force spectrum's maximum where
    // Gff has fallen dropDb below that maximum: the top of the band the
    // hammer excited. The top line's frequency when it never falls that far;
    // 0 before the first capture.
    double ExcitedBandLimit(double dropDb = ExcitedBandDropDb) const;
    // Time constant (s) of the decay the exponential window adds; 0 without it.
    double ExpWindowTau() const;
    // Unit of response r's H: "(m/s^2)/N", "(m/s)/N", "m/N", "Pa/N" or
    // "FS/FS".
    std::string Unit(int r = 0) const {
        Response(r); // raises on an r out of range
        return FrfUnitText(FSettings, r);
    }

private:
    // One response channel: its scale, its work vectors and its sums.
    struct TResponse {
        double Scale = 0; // transform value -> EU amplitude
        TVec Work;        // zero-padded input
        int Written = 0;
        TVec Spectrum; // its transform
        TVec Gxx, Gfx, H1, H2, Coherence;
    };
    const TResponse& Response(int r) const { return FResponses.at(size_t(r)); }
    // Copies count samples (windowed) into work and zeroes what an earlier
    // capture left beyond them; written is how far the last one reached.
    void Load(TVec& work, const double* src, int count, int& written);
    // Raises unless every capture has the force and ResponseCount() real
    // responses of Length() samples.
    void CheckShape(const TVec& force, std::span<const TVec> responses) const;

    TFrfSettings FSettings;
    int FFFTLength = 0;
    int FAveraged = 0;
    double FForceScale = 0; // transform value -> EU amplitude
    TVec FWindow;           // exponential window, empty without it
    TVec FForceWork;        // zero-padded input
    int FForceWritten = 0;
    TVec FForceSpectrum; // its transform
    TVec FGff;
    std::vector<TResponse> FResponses;
};
