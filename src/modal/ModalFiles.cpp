/*
 * Turns a finished TModalFit into the text of its result files: CSV tables of modes, shapes,
 * stability poles and a synthesized FRF, a universal file of mode shapes, and one-line summaries.
 * Numbers go through std::to_chars, so they come out in the same form under any locale, either as
 * shortest round-trip digits or fixed to a given count of decimals. Each function only reads the
 * fit and returns a whole string, so the files can be made in any order.
 */
#include "modal/ModalFiles.h"

#include "files/FileTime.h"
#include "files/UffFields.h"
#include "files/UffHeader.h"
#include "files/UffModeShapes.h"
#include "spectrum/FrfText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

namespace {

// Shortest digits that read back to the same double: 0.1 is written "0.1", not its full binary
// expansion.
void Append(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Rounds to the given number of decimals: Fixed(810.1849, 3) gives "810.185".
std::string Fixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

} // namespace

std::string ReferenceText(const TShapePoint& reference) {
    return std::to_string(reference.Node) + DirectionText(reference.Direction);
}

std::string FitKindLine(const TModalFit& fit) {
    const auto& refs = fit.References();
    if (refs.empty()) return {};
    // Only a poly-reference fit has references; the first is set off by a space and each later one
    // by a comma.
    std::string t = "poly-reference fit, " + std::to_string(refs.size()) + " references:";
    for (std::size_t a = 0; a < refs.size(); ++a)
        t += std::string(a ? ", " : " ") + "node " + std::to_string(refs[a].Node) + " " +
             DirectionText(refs[a].Direction);
    return t;
}

std::string FittedModeLine(int number, const TFittedMode& mode) {
    // Mpc is read without a check, so the mode must carry one; both fits in TModalFit set it for
    // every mode.
    return ModeEstimateLine(number, mode) + "  MPC " + Fixed(*mode.Mpc, 3);
}

std::string ModesCsvText(const TModalFit& fit) {
    std::string t = "mode,frequency_Hz,damping_ratio,mpc\n";
    // Modes are numbered from 1 in the fit's order, the numbering ShapesCsvText uses too, so the
    // rows of the two files join on the mode column.
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        t += std::to_string(++n) + ',';
        Append(t, m.Frequency);
        t += ',';
        Append(t, m.DampingRatio);
        t += ',';
        Append(t, *m.Mpc);
        t += '\n';
    }
    return t;
}

std::string ShapesCsvText(const TModalFit& fit) {
    // ScalingReference indexes References(), so the reference column can only be filled for a
    // poly-reference fit.
    const bool perReference = !fit.References().empty();
    std::string t = perReference ? "mode,node,direction,reference,real,imag\n"
                                 : "mode,node,direction,real,imag\n";
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        ++n;
        const std::string reference =
            perReference ? ReferenceText(fit.References()[m.ScalingReference]) + ',' : "";
        // Value o of ComplexShape belongs to Points()[o]: the shape holds one value per point, in
        // the order of the points.
        for (std::size_t o = 0; o < m.ComplexShape.size(); ++o) {
            const TShapePoint& p = fit.Points()[o];
            t += std::to_string(n) + ',' + std::to_string(p.Node) + ',' +
                 std::to_string(p.Direction) + ',' + reference;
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
        // stable is written as its integer code, 0 to 3.
        t += ',' + std::to_string(p.Stable) + '\n';
    }
    return t;
}

std::string SynthCsvText(const TModalFit& fit, const TFrfSet& set, int o) {
    std::string t = "frequency_Hz,real,imag\n";
    // About 60 characters are reserved per line, so for most bands the string grows only once.
    t.reserve(t.size() + static_cast<std::size_t>(fit.Lines()) * 60);
    // k runs over the fit's band only, but indexes the whole frequency axis of the set, so set
    // must be the one the fit was made from.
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
    // A zero time means now, and that one stamp serves both the header and every dataset.
    const std::time_t when = created ? created : FileTime();
    TUffHeader header;
    header.Title = "Harkon3 modal fit";
    header.Created = when;
    std::string out = UffHeaderText(header);

    // Nodes in the order the FRFs first name them; three translations each.
    std::vector<int> nodes;
    // A node measured in several directions is listed once, at the place of its first point.
    for (const TShapePoint& p : fit.Points())
        if (std::find(nodes.begin(), nodes.end(), p.Node) == nodes.end()) nodes.push_back(p.Node);
    std::vector<TUffModeShape> shapes;
    int n = 0;
    for (const TFittedMode& m : fit.Modes()) {
        ++n;
        // Every node starts at zero on all three axes, so a direction that was not measured at a
        // node is written as 0.
        std::map<int, std::array<double, 3>> values;
        for (int node : nodes)
            values[node] = {0, 0, 0};
        for (std::size_t o = 0; o < m.Shape.size(); ++o) {
            const TShapePoint& p = fit.Points()[o];
            const int axis = std::abs(p.Direction);
            // Directions 1 to 3 and their negatives select X, Y or Z; any other direction adds
            // nothing to the file.
            if (axis < 1 || axis > 3) continue;
            // A negative direction flips the sign onto the positive axis: Direction -3 with a
            // shape value of 0.4 stores -0.4 in Z.
            values[p.Node][axis - 1] = p.Direction < 0 ? -m.Shape[o] : m.Shape[o];
        }
        TUffModeShape s;
        s.Name = "Mode " + std::to_string(n) + "  f " + Fixed(m.Frequency, 3) + " Hz  damping " +
                 Fixed(100 * m.DampingRatio, 4) + " %";
        // A scaling text from the caller wins over the fit's own scaling.
        s.Description = !scaling.empty()      ? scaling
                        : fit.UnitModalMass() ? "Scaled to unit modal mass"
                                              : "Scaled to unit maximum";
        s.AnalysisType = 2;
        s.DataCharacteristic = 2; // three translations
        s.SpecificDataType = 8;   // displacement
        s.ModeNumber = n;
        s.Frequency = m.Frequency;
        s.ModalMass = fit.UnitModalMass() ? 1.0 : 0.0;
        s.DampingRatio = m.DampingRatio;
        s.ValuesPerNode = 3;
        for (int node : nodes) {
            s.Nodes.push_back(node);
            for (double v : values[node])
                s.Values.emplace_back(v, 0.0);
        }
        shapes.push_back(std::move(s));
    }
    out += UffModeShapesText(shapes, when);
    return out;
}
