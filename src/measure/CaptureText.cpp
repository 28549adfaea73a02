/*
 * Builds the command line's text for one processed capture, with fixed decimals that ignore the
 * locale, then one indented line for each warning of the hit.
 */
#include "measure/CaptureText.h"

#include <charconv>

namespace {

// std::to_chars never consults the locale, so the decimal point stays a dot whatever the user's
// settings.
std::string Fixed(double v, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

const char* YesNo(bool b) {
    return b ? "yes" : "no";
}

} // namespace

std::string CaptureText(const TCaptureResult& c) {
    std::string s = "capture " + std::to_string(c.Index) + "  start " + Fixed(c.StartTime, 6) +
                    " s  peak " + Fixed(c.PeakPercent, 3) + " %FS  clipped " + YesNo(c.Clipped) +
                    "  double-hit " + YesNo(c.Quality.DoubleHit) + "  counted " + YesNo(c.Counted) +
                    "\n";
    for (const std::string& w : c.Quality.Warnings())
        s += "  warning: " + w + "\n";
    return s;
}
