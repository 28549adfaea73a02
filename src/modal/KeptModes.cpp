/*
 * Moves fitted modes into TKeptMode records and reads such records back from two CSV texts.
 * KeptModes copies each mode's estimate and pairs shape coefficient o with the fit's point o for
 * its node and direction. ParseKeptModes reads the modes text first, whose rows must be numbered
 * 1, 2, 3 in order, and then the shapes text, whose rows join the mode whose number they give; the
 * shapes cannot be read before their modes exist. Any malformed row raises runtime_error naming
 * the text and its line.
 */
#include "modal/KeptModes.h"

#include "modal/ModalFit.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

// The comma-separated fields of one row, which must be `count`.
std::vector<std::string> Row(const std::string& line, std::size_t count, const std::string& where) {
    // Splits on every comma with no quoting, keeping empty fields: "1,,2" gives three fields, the
    // middle one empty.
    std::vector<std::string> f;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = line.find(',', at);
        f.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (f.size() != count)
        throw std::runtime_error(where + ": " + std::to_string(f.size()) + " fields where " +
                                 std::to_string(count) + " belong");
    return f;
}

double Real(const std::string& s, const std::string& where) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars takes no leading '+' or space; isfinite turns away the "inf" and "nan" it does
    // accept.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw std::runtime_error(where + ": \"" + s + "\" is not a finite number");
    return v;
}

int Whole(const std::string& s, const std::string& where) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for int sets result_out_of_range and is refused like text.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw std::runtime_error(where + ": \"" + s + "\" is not a whole number");
    return v;
}

// Each data row with its line number, after the header, which must be
// `header`.
template <class F>
void Rows(const std::string& text, const std::string& name, const std::string& header, F row) {
    // Line numbers count the header and blank lines, so they match the text's own lines; blank
    // lines are skipped.
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == 1) {
            if (line != header)
                throw std::runtime_error(name + " line 1: the header " + header + " is missing");
            continue;
        }
        if (!line.empty()) row(line, name + " line " + std::to_string(n));
    }
    // Text with no line at all lacks its header too, and is refused the same way.
    if (n == 0) throw std::runtime_error(name + " is empty: the header " + header + " is missing");
}

} // namespace

std::vector<TKeptMode> KeptModes(const TModalFit& fit) {
    std::vector<TKeptMode> out;
    for (const TFittedMode& m : fit.Modes()) {
        TKeptMode k;
        static_cast<TModeEstimate&>(k) = m;
        for (std::size_t o = 0; o < m.ComplexShape.size(); ++o)
            k.Shape.push_back({fit.Points()[o].Node, fit.Points()[o].Direction, m.ComplexShape[o]});
        out.push_back(std::move(k));
    }
    return out;
}

std::vector<TKeptMode> ParseKeptModes(const std::string& modesCsv, const std::string& modesName,
                                      const std::string& shapesCsv, const std::string& shapesName) {
    std::vector<TKeptMode> modes;
    Rows(modesCsv, modesName, "mode,frequency_Hz,damping_ratio,mpc",
         [&](const std::string& line, const std::string& where) {
             const auto f = Row(line, 4, where);
             // Each row's number must be one more than the modes read so far: 1, 2, 3 with none
             // missing or repeated.
             if (Whole(f[0], where) != int(modes.size()) + 1)
                 throw std::runtime_error(where + ": mode " + f[0] + " out of order");
             // Only frequency, damping ratio and MPC come from the file; the rest of the estimate
             // keeps its defaults.
             TKeptMode m;
             m.Frequency = Real(f[1], where);
             m.DampingRatio = Real(f[2], where);
             m.Mpc = Real(f[3], where);
             modes.push_back(std::move(m));
         });
    Rows(shapesCsv, shapesName, "mode,node,direction,real,imag",
         [&](const std::string& line, const std::string& where) {
             const auto f = Row(line, 5, where);
             const int mode = Whole(f[0], where);
             // Shape rows may come in any order of modes; within a mode they are kept in the order
             // read.
             if (mode < 1 || mode > int(modes.size()))
                 throw std::runtime_error(where + ": mode " + f[0] + " is not in " + modesName);
             modes[mode - 1].Shape.push_back(
                 {Whole(f[1], where), Whole(f[2], where), {Real(f[3], where), Real(f[4], where)}});
         });
    // A mode with no shape rows comes back with an empty Shape.
    return modes;
}
