/*
 * Formats the fixed-width fields of universal files with std::to_chars instead of printf, so the
 * output does not depend on the locale. It also converts direction text to and from signed axis
 * codes 1 to 3. Int, Text and Real each append one padded field to out; callers chain them into a
 * record line and add the newline themselves.
 */
#include "files/UffFields.h"

#include "files/FileTime.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

int UffDirection(const std::string& text) {
    std::string t = text;
    int sign = 1;
    // The sign is optional and defaults to positive, and case is ignored. So "z" gives 3 and "-y"
    // gives -2.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        sign = t[0] == '-' ? -1 : 1;
        t = t.substr(1);
    }
    if (t.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        if (c == 'X') return sign * 1;
        if (c == 'Y') return sign * 2;
        if (c == 'Z') return sign * 3;
    }
    throw std::runtime_error("Unknown direction '" + text + "': use +X, -X, +Y, -Y, +Z or -Z");
}

std::string DirectionText(int direction) {
    static const char* const axes[] = {"X", "Y", "Z"};
    if (direction == 0 || direction < -3 || direction > 3) return "?";
    // abs(direction) - 1 indexes the axis: -3 gives "-Z".
    return std::string(direction < 0 ? "-" : "+") + axes[std::abs(direction) - 1];
}

namespace uff {

void Int(std::string& out, long long v, int width) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const int n = static_cast<int>(r.ptr - buf);
    // A number wider than the field is written in full, so the field grows instead of being cut.
    if (n < width) out.append(width - n, ' ');
    out.append(buf, static_cast<std::size_t>(n));
}

void Text(std::string& out, const std::string& s, int width) {
    std::string t = s.substr(0, width);
    out += t;
    // Longer text is cut and shorter text is padded with spaces, so the field is always width
    // characters.
    out.append(width - t.size(), ' ');
}

void Real(std::string& out, double v, int width, int decimals, char exponent) {
    char buf[48];
    // 1234.5 with 5 decimals becomes 1.23450e+03, then 1.23450E+03.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    std::string s(buf, r.ptr);
    std::replace(s.begin(), s.end(), 'e', exponent);
    if (static_cast<int>(s.size()) < width) out.append(width - s.size(), ' ');
    out += s;
}

void ExactReal(std::string& out, double v, int width, int decimals) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    // The shortest round-trip mantissa is padded with zeros. If it needs more decimals than
    // allowed, the rounded Real with D is used instead. Example: 273.15 gives 2.7315e+02, which
    // has four decimals, so with 5 decimals it becomes 2.73150D+02.
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    const int have = static_cast<int>(mantissa.size() - mantissa.find('.') - 1);
    if (have > decimals) {
        Real(out, v, width, decimals, 'D');
        return;
    }
    mantissa.append(decimals - have, '0');
    s = mantissa + "D" + exponent;
    if (static_cast<int>(s.size()) < width) out.append(width - s.size(), ' ');
    out += s;
}

void Line(std::string& out, const std::string& s) {
    out += s.substr(0, 80);
    out += '\n';
}

TDateTime DateTimeOf(std::time_t t) {
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A value of 0 takes the current time from FileTime. The % 100 on each field keeps every
    // number to two digits, within the 16-byte buffers.
    if (t == 0) t = FileTime();
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[16], time[16];
    // Digits only through snprintf; the month name comes from our own table,
    // so no locale enters.
    std::snprintf(date, sizeof date, "%02d-%s-%02d", tm.tm_mday % 100, months[tm.tm_mon % 12],
                  tm.tm_year % 100);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100,
                  tm.tm_sec % 100);
    return {date, time};
}

} // namespace uff
