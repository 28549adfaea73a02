#pragma once
// "harkon3 fit": reads the FRF files, fits, prints the modes and writes the
// files asked for. Needs no window and no Qt.

#include "modal/ModalFit.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The pictures of a fit (--pictures), drawn by a layer above this one: each
// file's name and bytes. Raises when they cannot be drawn.
using TFitPictures = std::function<std::vector<std::pair<std::string, std::string>>(
    const TFrfSet& set, const TModalFit& fit)>;

// args without "harkon3 fit". Returns the exit status: 0 done, 1 a file
// that cannot be read or written or holds nothing to fit, 2 bad usage.
// pictures draws what --pictures asks for; without it --pictures fails.
int RunFitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const TFitPictures& pictures = {});

// With no band given (0 to infinity): the band the hammer excited when the
// files hold a force autospectrum (above it the FRF is noise over too
// little force), as the batch command fits; else every line.
void TakeExcitedBand(TFitSettings& settings, const TFrfSet& set);

// The band must overlap the data and hold more lines than the highest
// order: else raises TFitUsageError saying which.
void CheckFitBand(const TFitSettings& settings, const TFrfSet& set);
