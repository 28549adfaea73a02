#pragma once
// TFrfSettings: how an impact measurement turns the captures of one force
// and one or more responses into frequency response functions (FRFs). One
// plain record, so a session, the batch command and the window share one set
// of defaults and one validation (CheckFrfSettings).

#include "spectrum/SpectrumStats.h"

#include <optional>
#include <string>
#include <vector>

// (The enumerations have a fixed underlying type, so a stored value outside
// the list is still a value, which CheckFrfSettings refuses.)
//
// What the response is divided into: accelerance as measured by an
// accelerometer, or integrated once (mobility) or twice (receptance).
enum TFrfType : int { ftAccelerance, ftMobility, ftReceptance };
// H1 = Gfx/Gff (noise on the response averages out), H2 = Gxx/conj(Gfx)
// (noise on the force averages out).
enum TFrfEstimate : int { feH1, feH2 };
enum TResponseUnit : int { ruG, ruMetrePerSecond2, ruPascal };

// Standard gravity: a response calibrated in mV/g is reported in m/s².
constexpr double kStandardGravity = 9.80665;

// Engineering units per percent of full scale of an input whose sensor
// gives sensitivity mV per unit, the input reaching full scale at
// voltsFullScale volts. The one place this conversion is made, for the
// two-channel calibration and for every row of a channel table.
double UnitsPerPercent(double sensitivity, double voltsFullScale);

// Per-channel calibration. A sensitivity of 0 means "not calibrated"; both
// channels are calibrated or neither (an FRF in N on one side and full scale
// on the other means nothing). Uncalibrated values are in percent of full
// scale, so an uncalibrated FRF is in FS/FS.
struct TFrfCalibration {
    double ForceSensitivity = 0;    // mV/N
    double ResponseSensitivity = 0; // mV per ResponseUnit
    TResponseUnit ResponseUnit = ruG;
    double ForceVoltsFullScale = 1; // input volts at full scale
    double ResponseVoltsFullScale = 1;

    bool Calibrated() const { return ForceSensitivity > 0 && ResponseSensitivity > 0; }
    // Engineering units per percent of full scale: N, and m/s² or Pa.
    // 1 for an uncalibrated channel.
    double ForceUnitsPerPercent() const;
    double ResponseUnitsPerPercent() const;

    bool operator==(const TFrfCalibration&) const = default;
};

// The most responses one capture may hold: a 32-channel input with one force.
constexpr int kMaxFrfResponses = 31;

struct TFrfSettings {
    int Length = 8192;         // samples per capture (per channel)
    int ZeroPadding = 1;       // transform length = (Length rounded up to 2^k) * ZeroPadding
    double SampleRate = 48000; // Hz
    TFrfCalibration Calibration;
    TFrfType Type = ftAccelerance;
    TFrfEstimate Estimate = feH1;
    // avLinear (finite, Averages captures), avLinearInf, or avNone (the
    // last capture only). Peak hold and the exponential and complex kinds
    // are refused.
    TAveraging Averaging = avLinearInf;
    int Averages = 10;
    // End value in percent of the exponential window on both channels,
    // 0 < E < 100; none when empty.
    std::optional<double> ExpWindowEnd;
    // One calibration per response when a capture holds several: entry r is
    // the calibration of the force and response r as two channels (what a
    // channel table gives for that row), so its force half must equal
    // Calibration's. Empty: one response, calibrated by Calibration.
    std::vector<TFrfCalibration> Responses;

    int ResponseCount() const { return Responses.empty() ? 1 : int(Responses.size()); }
    // The calibration of response r (0 .. ResponseCount() - 1).
    const TFrfCalibration& ResponseCalibration(int r) const {
        return Responses.empty() ? Calibration : Responses.at(size_t(r));
    }
};

// Raises with a message a person can act on when the settings cannot make an
// FRF; returns quietly otherwise.
void CheckFrfSettings(const TFrfSettings& settings);

// Unit of H (of response r) as printed after a number: "(m/s^2)/N",
// "(m/s)/N", "m/N", "Pa/N", or "FS/FS" when uncalibrated.
std::string FrfUnitText(const TFrfSettings& settings, int response = 0);
// Unit of the response autospectrum's amplitude ("m/s^2", "Pa" or "%FS") and
// of the force's ("N" or "%FS").
std::string ResponseUnitText(const TFrfCalibration& calibration);
std::string ForceUnitText(const TFrfCalibration& calibration);
