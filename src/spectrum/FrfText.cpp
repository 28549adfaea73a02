/*
 * Turns the option words of a command line into the response-unit, FRF-type and estimator enums,
 * raising std::runtime_error that names the accepted words for anything else, and builds the
 * printed line of a mode. Numbers go through std::to_chars, which ignores the C locale, so the
 * decimal separator is always a point.
 */
#include "spectrum/FrfText.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Format(double v, std::chars_format how, int precision) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, how, precision);
    return std::string(buf, r.ptr);
}

} // namespace

// Matched exactly and case-sensitively, unlike the FRF type and the estimator, so "G" or "pa"
// raise.
TResponseUnit ResponseUnitFromText(const std::string& text) {
    if (text == "g") return ruG;
    if (text == "m/s2" || text == "m/s^2") return ruMetrePerSecond2;
    if (text == "Pa") return ruPascal;
    throw std::runtime_error("Unknown response unit '" + text + "': use g, m/s2 or Pa");
}

TFrfType FrfTypeFromText(const std::string& text) {
    // Compared lower-cased, so "Mobility" passes, while the message quotes the text as it was
    // given.
    const std::string t = Lower(text);
    if (t == "accelerance") return ftAccelerance;
    if (t == "mobility") return ftMobility;
    if (t == "receptance") return ftReceptance;
    throw std::runtime_error("Unknown FRF type '" + text +
                             "': use accelerance, mobility or receptance");
}

TFrfEstimate FrfEstimateFromText(const std::string& text) {
    const std::string t = Lower(text);
    if (t == "h1") return feH1;
    if (t == "h2") return feH2;
    throw std::runtime_error("Unknown estimator '" + text + "': use h1 or h2");
}

std::string ModeEstimateLine(int number, const TModeEstimate& mode) {
    // Example: frequency 180.0234 and damping ratio 0.01003 give "mode 1  f 180.02 Hz  damping
    // 1.003 %".
    return "mode " + std::to_string(number) + "  f " +
           Format(mode.Frequency, std::chars_format::fixed, 2) + " Hz  damping " +
           Format(100 * mode.DampingRatio, std::chars_format::fixed, 3) + " %";
}

std::string ModeLine(int number, const TMode& mode, const std::string& unit) {
    // TMode is a TModeEstimate, so it opens the same way; |H| 12.3456 prints as 12.35.
    return ModeEstimateLine(number, mode) + "  |H| " +
           Format(mode.Magnitude, std::chars_format::general, 4) + " " + unit;
}
