#include "modal/ModalFiles.h"

#include "files/FileTime.h"
#include "files/UffFields.h"
#include "files/UffHeader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>

namespace {

void Append(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

void Int(std::string& out, long long v, int width) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const int n = static_cast<int>(r.ptr - buf);
    if (n < width) out.append(width - n, ' ');
    out.append(buf, r.ptr);
}

// Ew.d with a capital E, right-justified, without printf's locale.
void Real(std::string& out, double v, int width, int decimals) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    std::string s(buf, r.ptr);
    std::replace(s.begin(), s.end(), 'e', 'E');
    if (static_cast<int>(s.size()) < width) out.append(width - s.size(), ' ');
    out += s;
}

void Line(std::string& out, const std::string& s) {
    out += s.substr(0, 80);
    out += '\n';
}

} // namespace

std::string FittedModeLine(int number, const TFittedMode& mode) {
    return "mode " + std::to_string(number) + "  f " + Fixed(mode.Frequency, 2) + " Hz  damping " +
           Fixed(100 * mode.DampingRatio, 3) + " %  MPC " + Fixed(mode.Mpc, 3);
}

std::string ModesCsvText(const TModalFit& fit) {
    std::string t = "mode,frequency_Hz,damping_ratio,mpc\n";
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        t += std::to_string(++n) + ',';
        Append(t, m.Frequency);
        t += ',';
        Append(t, m.DampingRatio);
        t += ',';
        Append(t, m.Mpc);
        t += '\n';
    }
    return t;
}

std::string ShapesCsvText(const TModalFit& fit) {
    std::string t = "mode,node,direction,real,imag\n";
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        ++n;
        for (std::size_t o = 0; o < m.ComplexShape.size(); ++o) {
            const TShapePoint& p = fit.Points()[o];
            t += std::to_string(n) + ',' + std::to_string(p.Node) + ',' +
                 std::to_string(p.Direction) + ',';
            Append(t, m.ComplexShape[o].real());
            t += ',';
            Append(t, m.ComplexShape[o].imag());
            t += '\n';
        }
    }
    return t;
}

std::string StabilityCsvText(const TModalFit& fit) {
    std::string t = "order,frequency_Hz,damping_ratio,stable\n";
    for (const TStabilityPole& p : fit.Stability().Poles()) {
        t += std::to_string(p.Order) + ',';
        Append(t, p.Frequency);
        t += ',';
        Append(t, p.DampingRatio);
        t += ',' + std::to_string(p.Stable) + '\n';
    }
    return t;
}

std::string SynthCsvText(const TModalFit& fit, const TFrfSet& set, int o) {
    std::string t = "frequency_Hz,real,imag\n";
    t.reserve(t.size() + static_cast<std::size_t>(fit.Lines()) * 60);
    for (int k = fit.FirstLine(); k < fit.FirstLine() + fit.Lines(); ++k) {
        const double f = set.Frequency()[k];
        const std::complex<double> h = fit.Synthesis(o, f);
        Append(t, f);
        t += ',';
        Append(t, h.real());
        t += ',';
        Append(t, h.imag());
        t += '\n';
    }
    return t;
}

std::string ModesUffText(const TModalFit& fit, std::time_t created, const std::string& scaling) {
    const std::time_t when = created ? created : FileTime();
    const uff::TDateTime at = uff::DateTimeOf(when);
    const std::string stamp = at.Date + " " + at.Time;
    TUffHeader header;
    header.Title = "Harkon3 modal fit";
    header.Created = when;
    std::string out = UffHeaderText(header);

    // Nodes in the order the FRFs first name them; three translations each.
    std::vector<int> nodes;
    for (const TShapePoint& p : fit.Points())
        if (std::find(nodes.begin(), nodes.end(), p.Node) == nodes.end()) nodes.push_back(p.Node);
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        ++n;
        std::map<int, std::array<double, 3>> values;
        for (int node : nodes)
            values[node] = {0, 0, 0};
        for (std::size_t o = 0; o < m.Shape.size(); ++o) {
            const TShapePoint& p = fit.Points()[o];
            const int axis = std::abs(p.Direction);
            if (axis < 1 || axis > 3) continue;
            values[p.Node][axis - 1] = p.Direction < 0 ? -m.Shape[o] : m.Shape[o];
        }
        out += "    -1\n    55\n";
        Line(out, "Mode " + std::to_string(n) + "  f " + Fixed(m.Frequency, 3) + " Hz  damping " +
                      Fixed(100 * m.DampingRatio, 4) + " %");
        Line(out, !scaling.empty()        ? scaling
                  : fit.UnitModalMass() ? "Scaled to unit modal mass"
                                        : "Scaled to unit maximum");
        Line(out, stamp);
        Line(out, "NONE");
        Line(out, "NONE");
        // Record 6: structural model, normal mode, 3 DOF translation,
        // displacement, real data, 3 values per node.
        for (int v : {1, 2, 2, 8, 2, 3})
            Int(out, v, 10);
        out += '\n';
        // Record 7: 2 integers, 4 reals, load case, mode number.
        for (int v : {2, 4, 1, n})
            Int(out, v, 10);
        out += '\n';
        // Record 8: frequency, modal mass, viscous and hysteretic damping.
        Real(out, m.Frequency, 13, 5);
        Real(out, fit.UnitModalMass() ? 1.0 : 0.0, 13, 5);
        Real(out, m.DampingRatio, 13, 5);
        Real(out, 0.0, 13, 5);
        out += '\n';
        for (int node : nodes) {
            Int(out, node, 10);
            out += '\n';
            for (double v : values[node])
                Real(out, v, 13, 5);
            out += '\n';
        }
        out += "    -1\n";
    }
    return out;
}
