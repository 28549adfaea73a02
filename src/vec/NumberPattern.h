#pragma once
// Formatting doubles with display patterns such as "0.###" or " 0.######;-0.#######".
//
// Pattern rules:
//   0   a digit that is always shown (padding with zeros);
//   #   a digit shown unless it is a trailing zero of the fraction;
//   .   the place of the decimal separator (the caller's, "." by default);
//   ,   ignored: no thousands separator is ever written;
//   ;   separates the pattern for positive values (and zero) from the one for
//       negative values. The negative pattern carries its own sign, e.g. "-0.0";
//       without it (or when it is empty) a "-" is put in front of the positive
//       pattern's result.
// Any other characters before or after the digits are copied as they stand.
// The value is rounded, half away from zero, at the last digit the pattern allows,
// after being reduced to 15 significant decimal digits (so 1.0005 with "0.###"
// gives "1.001", as a reader of the decimal value expects). The integer part is
// shown in full, with at least one digit, and never in exponent form. A negative
// value that rounds to zero is shown as zero, without a sign.
//
// An empty pattern (or empty positive section) means the general format: the
// shortest of 15 significant digits, switching to an exponent ("1.5e+20") only
// for very large or very small magnitudes.
//
// Infinities and NaN are written "INF", "-INF" and "NAN" whatever the pattern.

#include <string>
#include <string_view>

std::string FormatNumber(double value, std::string_view pattern,
                         std::string_view decimalSeparator = ".");
