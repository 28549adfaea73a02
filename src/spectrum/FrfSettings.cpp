/*
 * Validates FRF settings and turns calibrations into engineering units and unit text.
 * CheckFrfSettings checks the scalar settings in turn, then the main calibration through
 * CheckCalibration, then each per-response calibration through the same check, with the response
 * number added to any message. Each check raises std::runtime_error on the first failure. The unit
 * helpers choose on Calibrated() alone, and FrfUnitText also chooses on the response unit and the
 * FRF type.
 */
#include "spectrum/FrfSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// std::to_chars with no format gives the shortest text that reads back as exactly v, and 32
// characters hold any double in that form.
std::string Number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The checks of one force and response calibration, by the FRF type.
void CheckCalibration(const TFrfCalibration& c, TFrfType type) {
    // Zero is accepted, since it marks an uncalibrated channel. The test !(v >= 0) also rejects
    // NaN, and isfinite rejects infinity.
    auto positive = [](double v, const std::string& what) {
        if (!(v >= 0) || !std::isfinite(v))
            throw std::runtime_error(what + " must be above 0, not " + Number(v));
    };
    positive(c.ForceSensitivity, "The force sensitivity (mV/N)");
    positive(c.ResponseSensitivity, "The response sensitivity");
    // For example, a force sensitivity of 10 with a response sensitivity of 0 raises here.
    if ((c.ForceSensitivity > 0) != (c.ResponseSensitivity > 0))
        throw std::runtime_error("Calibrate both channels or neither: give the force and the "
                                 "response sensitivity together");
    if (!(c.ForceVoltsFullScale > 0) || !std::isfinite(c.ForceVoltsFullScale))
        throw std::runtime_error("The force input's volts at full scale must be above 0, not " +
                                 Number(c.ForceVoltsFullScale));
    if (!(c.ResponseVoltsFullScale > 0) || !std::isfinite(c.ResponseVoltsFullScale))
        throw std::runtime_error("The response input's volts at full scale must be above 0, not " +
                                 Number(c.ResponseVoltsFullScale));
    // The enumerations have a fixed underlying type, so a stored value outside the list can reach
    // this check.
    if (c.ResponseUnit != ruG && c.ResponseUnit != ruMetrePerSecond2 && c.ResponseUnit != ruPascal)
        throw std::runtime_error("Unknown response unit");
    // Pressure has no velocity or displacement to integrate to, so Pa only pairs with accelerance.
    if (c.ResponseUnit == ruPascal && type != ftAccelerance)
        throw std::runtime_error(
            std::string(type == ftMobility ? "Mobility" : "Receptance") +
            " needs an acceleration response; a pressure response gives Pa/N only");
}

} // namespace

// For example, at 10 V full scale and 100 mV/N, 1 % is 0.1 V, or 100 mV, which is 1 N: 10 * 10 /
// 100 = 1. The callers in this file reach this only when Calibrated() holds, so sensitivity is
// above 0 there.
double UnitsPerPercent(double sensitivity, double voltsFullScale) {
    // volts = percent / 100 * full scale; units = volts / (mV per unit / 1000).
    return 10.0 * voltsFullScale / sensitivity;
}

double TFrfCalibration::ForceUnitsPerPercent() const {
    if (!Calibrated()) return 1.0;
    return UnitsPerPercent(ForceSensitivity, ForceVoltsFullScale);
}

double TFrfCalibration::ResponseUnitsPerPercent() const {
    if (!Calibrated()) return 1.0;
    double units = UnitsPerPercent(ResponseSensitivity, ResponseVoltsFullScale);
    // A sensor in mV/g gives g per percent; multiplying by standard gravity reports it in m/s^2.
    return ResponseUnit == ruG ? units * kStandardGravity : units;
}

void CheckFrfSettings(const TFrfSettings& s) {
    // A length of 2 is the smallest the power-of-two transform length can hold.
    if (s.Length < 2)
        throw std::runtime_error("An FRF capture needs at least 2 samples, not " +
                                 std::to_string(s.Length));
    if (s.ZeroPadding < 1)
        throw std::runtime_error("Zero padding must be 1 or more, not " +
                                 std::to_string(s.ZeroPadding));
    if (!(s.SampleRate > 0) || !std::isfinite(s.SampleRate))
        throw std::runtime_error("The sample rate must be above 0 Hz, not " + Number(s.SampleRate));
    switch (s.Averaging) {
    case avLinear:
        if (s.Averages < 1)
            throw std::runtime_error("A finite average needs at least 1 capture, not " +
                                     std::to_string(s.Averages));
        break;
    case avLinearInf:
    case avNone:
        break;
    case avPeakHold:
    case avPeakHoldInf:
    case avPeakAndDecay:
        throw std::runtime_error("Peak hold does not apply to an FRF");
    default:
        throw std::runtime_error("An FRF is averaged linearly (finite or infinite) or not at all");
    }
    CheckCalibration(s.Calibration, s.Type);
    if (s.Type != ftAccelerance && s.Type != ftMobility && s.Type != ftReceptance)
        throw std::runtime_error("Unknown FRF type");
    if (s.Estimate != feH1 && s.Estimate != feH2) throw std::runtime_error("Unknown FRF estimator");
    if (s.ExpWindowEnd) {
        double e = *s.ExpWindowEnd;
        // Written as a negated range, the test also rejects NaN.
        if (!(e > 0 && e < 100))
            throw std::runtime_error(
                "The exponential window's end value must lie between 0 and 100 %, not " +
                Number(e));
    }
    if (s.Responses.size() > size_t(kMaxFrfResponses))
        throw std::runtime_error("An FRF capture holds at most " +
                                 std::to_string(kMaxFrfResponses) + " responses, not " +
                                 std::to_string(s.Responses.size()));
    for (size_t r = 0; r < s.Responses.size(); ++r) {
        const TFrfCalibration& c = s.Responses[r];
        const std::string which = "Response " + std::to_string(r + 1) + ": ";
        // One force for every response: its calibration is Calibration's.
        if (c.ForceSensitivity != s.Calibration.ForceSensitivity ||
            c.ForceVoltsFullScale != s.Calibration.ForceVoltsFullScale)
            throw std::runtime_error(which + "its force calibration differs from the force's");
        try {
            CheckCalibration(c, s.Type);
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            // The message is reused with a prefix and a lower-case first letter, for example
            // "Response 2: the force sensitivity (mV/N) must be above 0, not -1".
            if (!m.empty()) m[0] = char(std::tolower(static_cast<unsigned char>(m[0])));
            throw std::runtime_error(which + m);
        }
    }
}

std::string ResponseUnitText(const TFrfCalibration& c) {
    if (!c.Calibrated()) return "%FS";
    return c.ResponseUnit == ruPascal ? "Pa" : "m/s^2";
}

std::string ForceUnitText(const TFrfCalibration& c) {
    return c.Calibrated() ? "N" : "%FS";
}

std::string FrfUnitText(const TFrfSettings& s, int response) {
    // With Responses empty, any response number gives Calibration. Otherwise ResponseCalibration
    // uses at(), so a number out of range raises std::out_of_range.
    const TFrfCalibration& c = s.ResponseCalibration(response);
    if (!c.Calibrated()) return "FS/FS";
    // Validated settings pair Pa only with accelerance, so the FRF type is not consulted here.
    if (c.ResponseUnit == ruPascal) return "Pa/N";
    switch (s.Type) {
    case ftMobility:
        return "(m/s)/N";
    case ftReceptance:
        return "m/N";
    default:
        return "(m/s^2)/N";
    }
}
