#pragma once
// Texts of an FRF measurement for people and command lines: the option words
// of the settings and the line printed per mode. Locale-free ("." decimals).

#include "spectrum/FrfSettings.h"
#include "spectrum/ModeFinder.h"

#include <string>

// "g", "m/s2" (or "m/s^2") and "Pa"; raises
// "Unknown response unit '<text>': use g, m/s2 or Pa".
TResponseUnit ResponseUnitFromText(const std::string& text);
// "accelerance", "mobility", "receptance"; raises
// "Unknown FRF type '<text>': use accelerance, mobility or receptance".
TFrfType FrfTypeFromText(const std::string& text);
// "h1", "h2" (either case); raises "Unknown estimator '<text>': use h1 or h2".
TFrfEstimate FrfEstimateFromText(const std::string& text);

// One mode as a person reads it:
//   "mode 1  f 180.02 Hz  damping 1.003 %  |H| 12.34 (m/s^2)/N"
// frequency with two decimals, damping in percent with three, |H| with four
// significant digits, then the unit of H (FrfUnitText).
std::string ModeLine(int number, const TMode& mode, const std::string& unit);
// What every printed mode line opens with, whatever found the mode:
//   "mode 1  f 180.02 Hz  damping 1.003 %"
std::string ModeEstimateLine(int number, const TModeEstimate& mode);
