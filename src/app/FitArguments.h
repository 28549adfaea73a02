#pragma once
// The arguments of "harkon3 fit": inputs, fit settings and output files,
// checked for what can be checked before any file is read. Mistakes raise
// TUsageError (exit status 2).

#include "app/UsageError.h"
#include "modal/ModalFit.h"

#include <cstddef>
#include <string>
#include <vector>

struct TFitRequest {
    bool Help = false;
    std::vector<std::string> Inputs;
    TFitSettings Settings;
    TRovingKind Roving = rkNone; // --roving; rkNone: the set guesses
    std::string ModesCsv, ShapesCsv, StabilityCsv, SynthCsv, ModesUff; // empty: not written
    std::string Pictures; // folder of the pictures; empty: none
};

// args without "harkon3 fit".
TFitRequest ParseFitArguments(const std::vector<std::string>& args);
// The same without asking for an input: for a command that names the FRFs
// to fit in its own way (its words are left in Inputs).
TFitRequest ParseFitOptions(const std::vector<std::string>& args);
// One option of the fit's at args[i], read into r and checked as the fit
// command checks it, i left on its last value: for a command that takes
// some of the fit's options among its own. False when args[i] is none.
bool ReadFitOption(const std::vector<std::string>& args, std::size_t& i, TFitRequest& r);
std::string FitUsage();
