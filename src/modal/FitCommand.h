#pragma once
// "harkon3 fit": reads the FRF files, fits, prints the modes and writes the
// files asked for. Needs no window and no Qt. Its steps after the FRFs are
// read are here too, for the other command that fits ("harkon3 test fit").

#include "modal/FitArguments.h"

#include <ostream>
#include <string>
#include <vector>

// args without "harkon3 fit". Returns the exit status: 0 done, 1 a file
// that cannot be read or written or holds nothing to fit, 2 bad usage.
int RunFitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The settings a fit of set runs with: without a band, the band the hammer
// excited when the files hold a force autospectrum (above it the FRF is
// noise over too little force). Raises TFitUsageError when the band lies
// outside the data or holds too few lines for the model order.
TFitSettings FitSettingsFor(const TFitSettings& asked, const TFrfSet& set);

// The result files the request names. Every text is made and every folder
// found before the first file is written, so an error writes none.
void WriteFitFiles(const TFitRequest& request, const TModalFit& fit, const TFrfSet& set);

// One line per mode to out ("mode 1  f 810.18 Hz ..."); none found:
// "<prefix>: no stable mode in the band" to err.
void PrintFitModes(const TModalFit& fit, std::ostream& out, std::ostream& err,
                   const std::string& prefix);
