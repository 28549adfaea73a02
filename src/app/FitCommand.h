#pragma once
// "harkon3 fit": reads the FRF files, fits, prints the modes and writes the
// files asked for. Needs no window and no Qt. Its steps after the FRFs are
// read are here too, for the other commands that fit ("harkon3 test fit",
// "harkon3 test plot").

#include "app/FitArguments.h"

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

// FitSettingsFor, its refusal a TUsageError that names the option to
// change: --band for the band the hammer excited, else --max-order. Files
// that give different FRF types, without --frf-type, raise a runtime error
// that names it.
TFitSettings CommandFitSettings(const TFitSettings& asked, const TFrfSet& set);

// The result files the request names, and the pictures (name and bytes)
// into its picture folder, made when missing. Every text is made and every
// folder found before the first file is written, so an error writes none.
void WriteFitFiles(const TFitRequest& request, const TModalFit& fit, const TFrfSet& set,
                   std::vector<std::pair<std::string, std::string>> pictures = {});

// For a poly-reference fit, which references it used (FitKindLine); then
// one line per mode to out ("mode 1  f 810.18 Hz ..."); none found:
// "<prefix>: no stable mode in the band" to err, and when the highest orders
// still add modes, "<prefix>: " and TopOrdersWarning.
void PrintFitModes(const TModalFit& fit, std::ostream& out, std::ostream& err,
                   const std::string& prefix);

// What a command says of a fit whose highest orders still add modes: raise
// --max-order, or, when the fit chose its order (as high as it could) or
// had the highest, fit narrower bands.
std::string TopOrdersWarning(const TModalFit& fit);
