/*
 * Builds the header datasets written at the head of each file, and reads back the length factor of
 * a dataset 164.
 */
#include "files/UffHeader.h"

#include "files/UffFields.h"
#include "files/UffScan.h"

#include <cmath>
#include <vector>

std::string UffHeaderText(const TUffHeader& h) {
    using namespace uff;
    // Computed once, so all three date and time stamps in the 151 agree.
    const TDateTime when = DateTimeOf(h.Created);
    std::string out;
    out += kDelimiter;
    out += "   151\n";
    Line(out, h.Title);
    Line(out, h.Description.empty() ? "NONE" : h.Description);
    Line(out, "Harkon3");
    Text(out, when.Date, 10);
    Text(out, when.Time, 10);
    Int(out, 0, 10);
    Int(out, 0, 10);
    Int(out, 0, 10);
    out += '\n';
    Text(out, when.Date, 10);
    Text(out, when.Time, 10);
    out += '\n';
    Line(out, "Harkon3");
    Text(out, when.Date, 10);
    Text(out, when.Time, 10);
    out += '\n';
    out += kDelimiter;
    // When the values are uncalibrated, the 164 is left out entirely.
    if (!h.SiUnits) return out;
    out += kDelimiter;
    out += "   164\n";
    Int(out, 1, 10);
    Text(out, "SI: Meter (newton)", 20);
    Int(out, 2, 10);
    out += '\n';
    // Length, force and temperature factors, all 1, then the temperature offset on its own line.
    for (int i = 0; i < 3; ++i)
        ExactReal(out, 1.0, 25, 17);
    out += '\n';
    ExactReal(out, 273.15, 25, 17);
    out += '\n';
    out += kDelimiter;
    return out;
}

namespace uff {

double ReadLengthUnit(std::istream& in) {
    const std::string what = "dataset 164";
    Next(in, what, "its header");
    std::vector<double> factors;
    // Lines that yield no number are passed over; only the first factor is used.
    while (factors.empty()) {
        const std::string line = Next(in, what, "its unit factors");
        LineNumbers(line, {25}, factors, 3, what, "more than three unit factors on a line");
    }
    // Written negated so that a NaN also fails.
    if (!(factors[0] > 0) || !std::isfinite(factors[0]))
        Fail(what + ": the length factor must be a positive number");
    std::string line;
    // Reads past the rest of the dataset to its delimiter, so the scan resumes at the next
    // dataset.
    while (GetLine(in, line))
        if (IsDelimiter(line)) return factors[0];
    Fail(what + ": the file ends inside the dataset");
}

} // namespace uff
