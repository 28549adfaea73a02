/*
 * Implements FormatNumber. The pattern is split at ';' into a positive and a negative section, and
 * ParseSection turns each into a prefix, a suffix and digit counts. FormatAbs renders the
 * magnitude from the 15 significant decimal digits that Digits produces, rounding on those digits
 * as a string, so the result follows the printed decimal value rather than the binary one. An
 * empty positive section goes to General instead. FormatNumber alone decides the sign, using the
 * isZero flag FormatAbs returns.
 */
#include "vec/NumberPattern.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// MinInt counts the '0's before the point. MaxFrac counts every digit character after it, and
// MinFrac is the position of the last '0' after it. For "0.0#": MinInt 1, MaxFrac 2, MinFrac 1.
struct TSection {
    std::string Prefix, Suffix;
    int MinInt = 0;
    int MinFrac = 0;
    int MaxFrac = 0;
    bool HasDigits = false;
};

bool IsNumberChar(char c) {
    return c == '0' || c == '#' || c == '.';
}

// The digit span runs from the first to the last of '0', '#' or '.'. Text before the span becomes
// the prefix and text after it the suffix, so " 0.######" has the prefix " ". A section with no
// such character is all prefix, with HasDigits false.
TSection ParseSection(std::string_view text) {
    TSection s;
    std::size_t first = std::string_view::npos, last = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsNumberChar(text[i])) continue;
        if (first == std::string_view::npos) first = i;
        last = i;
    }
    if (first == std::string_view::npos) {
        s.Prefix = std::string(text);
        return s;
    }
    s.Prefix = std::string(text.substr(0, first));
    s.Suffix = std::string(text.substr(last + 1));
    bool inFraction = false;
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        if (c == '.') {
            inFraction = true;
        } else if (c == '0' || c == '#') {
            s.HasDigits = true;
            if (inFraction) {
                ++s.MaxFrac;
                // Because MinFrac jumps to the position of the latest '0', a '#' before a '0' is
                // shown too: "0.#0" gives MinFrac 2.
                if (c == '0') s.MinFrac = s.MaxFrac;
            } else if (c == '0') {
                ++s.MinInt;
            }
        }
        // ',' and anything else between the digits is dropped.
    }
    return s;
}

// Decimal digits of a >= 0 reduced to 15 significant digits; the value is
// 0.<digits> * 10^point.
void Digits(double a, std::string& digits, int& point) {
    digits.clear();
    point = 0;
    if (a == 0.0) return;
    char buf[64];
    // %.14e writes one digit before the point and 14 after, which makes 15 significant digits. For
    // 1234.5 that gives the digits "123450000000000" and an exponent of 3, so point = 4.
    std::snprintf(buf, sizeof buf, "%.14e", a);
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    point = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
}

// Formats a >= 0 with section s; isZero tells whether every shown digit is 0.
std::string FormatAbs(double a, const TSection& s, std::string_view sep, bool& isZero) {
    isZero = true;
    if (!s.HasDigits) return s.Prefix + s.Suffix;

    std::string d;
    int point;
    Digits(a, d, point);
    // A negative point means leading zeros. For 0.00123, point is -2; two '0's are put in front
    // and point becomes 0, giving "00123…".
    if (point < 0) {
        d.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    // Keeps point + MaxFrac digits and rounds half up on the first dropped one. For 1.0005 with
    // "0.###": keep = 4, the dropped digit is '5', and "1000" becomes "1001", which is shown as
    // "1.001". For 9.9996, all the 9s carry, a '1' is put in front, and point becomes 2, which
    // gives "10".
    const int keep = point + s.MaxFrac;
    if (keep < static_cast<int>(d.size())) {
        const bool up = d[keep] >= '5';
        d.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i < 0) {
                d.insert(0, 1, '1');
                ++point;
            } else {
                ++d[i];
            }
        }
    }
    // Zeros are padded on when the digits run out before the last allowed place, for example 5
    // with "0.00".
    if (static_cast<int>(d.size()) < point + s.MaxFrac) d.append(point + s.MaxFrac - d.size(), '0');
    if (static_cast<int>(d.size()) < point) d.append(point - d.size(), '0');

    for (char c : d)
        if (c != '0') isZero = false;

    // Leading zeros are stripped, then the integer part is padded back to MinInt, or to 1 when the
    // pattern has no '0' before the point.
    std::string intPart = d.substr(0, point);
    std::size_t nz = intPart.find_first_not_of('0');
    intPart.erase(0, nz == std::string::npos ? intPart.size() : nz);
    const std::size_t minInt = s.MinInt > 0 ? s.MinInt : 1;
    if (intPart.size() < minInt) intPart.insert(0, minInt - intPart.size(), '0');

    // Trailing fraction zeros are dropped down to MinFrac. When nothing is left, the separator is
    // left out as well.
    std::string frac = d.substr(point, s.MaxFrac);
    while (static_cast<int>(frac.size()) > s.MinFrac && frac.back() == '0')
        frac.pop_back();

    std::string out = s.Prefix + intPart;
    if (!frac.empty()) {
        out += sep;
        out += frac;
    }
    return out + s.Suffix;
}

// std::to_chars writes the value without using the locale, with 15 significant digits, and each
// '.' is then swapped for the caller's separator. One byte of the buffer is kept for the
// terminator.
std::string General(double value, std::string_view sep) {
    if (value == 0.0) return "0"; // also -0
    // %.15g in the "C" locale: the process runs in the user's locale, whose
    // decimal comma printf would put in.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general, 15);
    *r.ptr = '\0';
    std::string out;
    for (const char* p = buf; *p; ++p) {
        if (*p == '.')
            out += sep;
        else
            out += *p;
    }
    return out;
}

} // namespace

std::string FormatNumber(double value, std::string_view pattern, std::string_view sep) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

    const std::size_t semi = pattern.find(';');
    const std::string_view posText = pattern.substr(0, semi);
    std::string_view negText;
    if (semi != std::string_view::npos) {
        negText = pattern.substr(semi + 1);
        negText = negText.substr(0, negText.find(';')); // a third section is ignored
    }
    // An empty positive section sends every value to the general format, negative ones included,
    // and any negative section is ignored.
    if (posText.empty()) return General(value, sep);

    const TSection pos = ParseSection(posText);
    bool isZero;
    // -0.0 compares >= 0, so it is formatted with the positive section and shows no sign.
    if (value >= 0) return FormatAbs(value, pos, sep, isZero);

    // A negative section carries its own sign text. When it rounds to all zeros, the positive
    // section's zero is shown instead.
    if (!negText.empty()) {
        std::string r = FormatAbs(-value, ParseSection(negText), sep, isZero);
        if (!isZero) return r;
        return FormatAbs(0.0, pos, sep, isZero);
    }
    // Without a negative section, the "-" goes before the positive section's prefix, and only when
    // a nonzero digit is shown.
    std::string r = FormatAbs(-value, pos, sep, isZero);
    return isZero ? r : "-" + r;
}
