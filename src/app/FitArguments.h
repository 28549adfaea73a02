#pragma once
// The arguments of "harkon3 fit": inputs, fit settings and output files,
// checked for what can be checked before any file is read. Mistakes raise
// TFitUsageError (exit status 2).

#include "modal/ModalFit.h"

#include <stdexcept>
#include <string>
#include <vector>

class TFitUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TFitRequest {
    bool Help = false;
    std::vector<std::string> Inputs;
    TFitSettings Settings;
    std::string ModesCsv, ShapesCsv, StabilityCsv, SynthCsv, ModesUff; // empty: not written
    std::string Pictures; // folder of the pictures; empty: none
};

// args without "harkon3 fit".
TFitRequest ParseFitArguments(const std::vector<std::string>& args);
// The same without asking for an input: for a command that names the FRFs
// to fit in its own way (its words are left in Inputs).
TFitRequest ParseFitOptions(const std::vector<std::string>& args);
std::string FitUsage();
