#pragma once
// What every writer of universal files shares: the fixed-width fields of the
// format (Fortran I, A, E and D edit descriptors), the "    -1" line around
// each dataset, the date and time of ID lines and headers, and the direction
// code of a nodal degree of freedom. Built without the C library's
// locale-dependent printf, so a file reads the same whatever locale wrote it.
// The readers' side is UffScan.h.

#include <ctime>
#include <string>

// "+X", "X", "-Y", "+z" ... as the direction code of a universal file.
// Raises "Unknown direction '<text>': use +X, -X, +Y, -Y, +Z or -Z".
int UffDirection(const std::string& text);
// The other way: "+X" for 1 ... "-Z" for -3; "?" for a code that is none.
std::string DirectionText(int direction);

namespace uff {

// The line around every dataset.
inline constexpr const char* kDelimiter = "    -1\n";

// Iw: right-justified.
void Int(std::string& out, long long v, int width);
// wA: left-justified, cut at width.
void Text(std::string& out, const std::string& s, int width);
// Ew.d: mantissa with d decimals and a capital E (or D), right-justified.
void Real(std::string& out, double v, int width, int decimals, char exponent = 'E');
// Dw.d for a value known to few digits (a unit factor): its shortest
// digits, the decimals filled with zeros, so 273.15 is not written as the
// binary neighbour 2.73149999999999977D+02.
void ExactReal(std::string& out, double v, int width, int decimals);
// An ID or header line: at most 80 characters.
void Line(std::string& out, const std::string& s);

struct TDateTime {
    std::string Date; // DD-MMM-YY
    std::string Time; // HH:MM:SS
};
// Local date and time of t; 0 is now.
TDateTime DateTimeOf(std::time_t t);

} // namespace uff
