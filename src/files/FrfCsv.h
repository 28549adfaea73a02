#pragma once
// Text files of an FRF measurement, for spreadsheets and scripts: "."
// decimals whatever the locale, the shortest digits that read back to the
// same double, "\n" line ends. Written whole and atomically; a failure raises
// with the path in the message.

#include "spectrum/FrfEstimator.h"
#include "spectrum/ModeFinder.h"

#include <string>
#include <vector>

// Header "frequency_Hz,real,imag,coherence", then one row per line of the
// estimator's H from 0 Hz. With several responses one file still, a group
// of three columns per response named after it: names[r] = "4+Y" gives
// "real_4+Y,imag_4+Y,coherence_4+Y" (as many names as responses).
void WriteFrfCsv(const std::string& path, const TFrfEstimator& frf,
                 const std::vector<std::string>& names = {});
// Header "frequency_Hz,damping_ratio,magnitude,mpc", then one row per mode
// (damping as a ratio: 0.01 is 1 %; mpc empty for a picked peak).
void WriteModesCsv(const std::string& path, const std::vector<TMode>& modes);

// The shortest text that reads back as exactly v, with "." decimals.
std::string ShortestText(double v);
