#pragma once
// Datasets 151 (header: the model's name and description, the program and
// the date and time it was written) and 164 (units): written at the head of
// every universal file we make, and the unit read from a file's 164, which
// the geometry datasets that follow are given in.

#include <ctime>
#include <istream>
#include <string>

struct TUffHeader {
    std::string Title = "Harkon3 impact test"; // record 1, the model's name
    std::string Description;                   // record 2; "NONE" when empty
    std::time_t Created = 0;                   // local date and time written; 0 = now
    // Dataset 164 (SI: metre, newton, kelvin, factors 1) after the 151;
    // false for values in no system of units (not calibrated), which then
    // say their units themselves.
    bool SiUnits = true;
};

// Dataset 151, then 164 unless header.SiUnits is false.
std::string UffHeaderText(const TUffHeader& header);

namespace uff {

// Dataset 164 from the line after its number to its closing delimiter:
// record 2's first factor, the length unit per metre. Raises "Universal
// file: dataset 164: ..." when it is not a positive number or the dataset is
// cut short.
double ReadLengthUnit(std::istream& in);

} // namespace uff
