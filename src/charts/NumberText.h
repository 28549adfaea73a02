#pragma once
// Pattern formatting for chart texts ("0.00#": 0 = always shown digit,
// # = digit shown unless a trailing zero of the fraction).

#include <QString>
#include <string>

QString FormatPattern(const std::string& pattern, double value);
