#include "files/UffModeShapes.h"

#include "files/UffFields.h"
#include "files/UffScan.h"
#include "spectrum/ModalPole.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace uff;

const std::string What = "dataset 55";

int ToInt(long long v, const char* what) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(What + ": " + what + " out of range");
    return static_cast<int>(v);
}

// `count` numbers from the lines that follow, six to a line of E13.5 as a
// rule, but a writer may break them anywhere. A delimiter first raises with
// `where`.
std::vector<double> Numbers(std::istream& in, std::size_t count, const std::string& where) {
    std::vector<double> out;
    std::string line;
    while (out.size() < count) {
        if (!GetLine(in, line)) Fail(What + ": the file ends inside " + where);
        if (IsDelimiter(line)) Fail(What + ": the dataset ends inside " + where);
        LineNumbers(line, {13}, out, count, What, "more values than " + where + " holds");
    }
    return out;
}

TUffModeShape Read55(std::istream& in) {
    TUffModeShape m;
    std::string records[6];
    for (std::string& r : records)
        if (!GetLine(in, r)) Fail(What + ": the file ends inside its header");
    m.Name = Trim(records[0]);
    m.Description = Trim(records[1]);
    // Record 6: 6I10 -- model type, analysis type, data characteristic,
    // specific data type, data type (2 real, 5 complex), values per node.
    const auto r6 = IntFields(records[5], {10, 10, 10, 10, 10, 10}, {1, 2, 3, 4, 5},
                              What + ": cannot read record 6");
    m.AnalysisType = ToInt(r6[0], "analysis type");
    m.DataCharacteristic = ToInt(r6[1], "data characteristic");
    m.SpecificDataType = ToInt(r6[2], "specific data type");
    if (r6[3] != 2 && r6[3] != 5)
        Fail(What + ": data type must be 2 (real) or 5 (complex), not " + std::to_string(r6[3]));
    const bool complex = r6[3] == 5;
    // A node holds a scalar, a vector or a tensor: a few values, never more
    // than a 3 x 3 tensor's, complex.
    if (r6[4] < 1 || r6[4] > 18)
        Fail(What + ": " + std::to_string(r6[4]) + " values per node is not a number it can hold");
    m.ValuesPerNode = static_cast<int>(r6[4]);

    // Record 7: the number of integers and of reals that follow, then the
    // integers (8I10, on as many lines as they need); record 8 the reals.
    std::string line;
    std::vector<long long> ints;
    long long intCount = -1, realCount = -1;
    while (intCount < 0 || static_cast<long long>(ints.size()) < intCount + 2) {
        if (!GetLine(in, line) || IsDelimiter(line)) Fail(What + ": record 7 is cut short");
        for (const std::string& w : Words(line)) {
            long long v;
            if (!ParseInt(w, v)) Fail(What + ": cannot read record 7: \"" + Trim(line) + "\"");
            ints.push_back(v);
            if (ints.size() == 2) {
                intCount = ints[0];
                realCount = ints[1];
                if (intCount < 0 || intCount > 100 || realCount < 0 || realCount > 100)
                    Fail(What + ": record 7 gives " + std::to_string(intCount) + " integers and " +
                         std::to_string(realCount) + " reals");
            }
        }
    }
    if (intCount >= 2) m.ModeNumber = ToInt(ints[3], "mode number");
    const std::vector<double> reals = Numbers(in, std::size_t(realCount), "record 8");
    const bool eigenvalue = m.AnalysisType == 3 || m.AnalysisType == 7;
    if (eigenvalue && reals.size() >= 2) {
        const std::complex<double> lambda(reals[0], reals[1]);
        m.Frequency = PoleFrequency(lambda);
        m.DampingRatio = PoleDampingRatio(lambda);
    } else if (m.AnalysisType == 2 && reals.size() >= 3) {
        m.Frequency = reals[0];
        m.ModalMass = reals[1];
        m.DampingRatio = reals[2];
    }

    // Records 9 and 10 per node: its number (I10), then its values.
    const std::size_t perNode = std::size_t(m.ValuesPerNode) * (complex ? 2 : 1);
    while (true) {
        if (!GetLine(in, line)) Fail(What + ": the file ends inside the dataset");
        if (IsDelimiter(line)) break;
        if (Trim(line).empty()) continue;
        const std::vector<std::string> w = Words(line);
        long long node;
        if (w.size() != 1 || !ParseInt(w[0], node))
            Fail(What + ": a node number was expected, not \"" + Trim(line).substr(0, 40) + "\"");
        m.Nodes.push_back(ToInt(node, "node number"));
        const std::vector<double> v =
            Numbers(in, perNode, "the values of node " + std::to_string(node));
        for (std::size_t k = 0; k < v.size(); k += complex ? 2 : 1)
            m.Values.emplace_back(v[k], complex ? v[k + 1] : 0.0);
    }
    return m;
}

} // namespace

std::vector<TUffModeShape> ReadUffModeShapes(std::istream& in) {
    std::vector<TUffModeShape> out;
    uff::ScanDatasets(in, [&](const uff::TDatasetHead& head, std::istream& data) {
        if (head.Number != 55 || head.Binary) return false;
        out.push_back(Read55(data));
        return true;
    });
    return out;
}

std::string UffModeShapesText(const std::vector<TUffModeShape>& modes, std::time_t created) {
    using namespace uff;
    const TDateTime when = DateTimeOf(created);
    std::string out;
    for (const TUffModeShape& m : modes) {
        out += kDelimiter;
        out += "    55\n";
        Line(out, m.Name);
        Line(out, m.Description);
        Line(out, when.Date + " " + when.Time);
        Line(out, "NONE");
        Line(out, "NONE");
        // Record 6: structural model, normal mode, the data characteristic
        // and specific type, real data, values per node.
        for (int v : {1, 2, m.DataCharacteristic, m.SpecificDataType, 2, m.ValuesPerNode})
            Int(out, v, 10);
        out += '\n';
        // Record 7: 2 integers, 4 reals, load case, mode number.
        for (int v : {2, 4, 1, m.ModeNumber})
            Int(out, v, 10);
        out += '\n';
        // Record 8: frequency, modal mass, viscous and hysteretic damping.
        Real(out, m.Frequency, 13, 5);
        Real(out, m.ModalMass, 13, 5);
        Real(out, m.DampingRatio, 13, 5);
        Real(out, 0.0, 13, 5);
        out += '\n';
        const std::size_t per = static_cast<std::size_t>(std::max(m.ValuesPerNode, 0));
        for (std::size_t i = 0; i < m.Nodes.size(); ++i) {
            Int(out, m.Nodes[i], 10);
            out += '\n';
            for (std::size_t k = 0; k < per; ++k) {
                const std::size_t at = i * per + k;
                Real(out, at < m.Values.size() ? m.Values[at].real() : 0.0, 13, 5);
                if (k % 6 == 5 || k + 1 == per) out += '\n';
            }
        }
        out += kDelimiter;
    }
    return out;
}
