#include "modal/UffGeometry.h"

#include "modal/UffScan.h"

#include <cmath>
#include <string>

namespace {

using namespace uff;

// The next line of a dataset; its end there raises, naming what was due.
std::string Next(std::istream& in, const std::string& what, const std::string& due) {
    std::string line;
    if (!GetLine(in, line)) Fail(what + ": the file ends inside " + due);
    if (IsDelimiter(line)) Fail(what + ": the dataset ends inside " + due);
    return line;
}

long long NodeLabel(const std::string& line, const std::string& what) {
    const std::vector<long long> label = IntFields(line, {10}, {0}, what + ": no node label in");
    return label[0];
}

// Three coordinates from text whose fields may run together.
void Coordinates(const std::string& text, int width, TUffGeometry::TNode& n,
                 const std::string& what) {
    std::vector<double> xyz;
    const std::string where = what + ", node " + std::to_string(n.Node);
    LineNumbers(text, {width}, xyz, 3, where, "more than three coordinates", true);
    if (xyz.size() != 3) Fail(where + ": three coordinates expected");
    n.X = xyz[0];
    n.Y = xyz[1];
    n.Z = xyz[2];
}

// Dataset 15: label, definition and displacement coordinate systems,
// colour, x, y, z on one line.
void Read15(std::istream& in, double scale, TUffGeometry& g) {
    const std::string what = "dataset 15";
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) return;
        if (Trim(line).empty()) continue;
        TUffGeometry::TNode n;
        // By words when there are seven numbers, else by the columns 4I10,
        // 3E13.5 (fields that ran together).
        const std::vector<std::string> w = Words(line);
        double xyz[3];
        bool byWords = w.size() == 7 && ParseInt(w[0], n.Node);
        for (int i = 0; byWords && i < 3; ++i)
            byWords = ParseReal(w[4 + i], xyz[i], true);
        if (byWords) {
            n.X = xyz[0];
            n.Y = xyz[1];
            n.Z = xyz[2];
        } else {
            n.Node = NodeLabel(line, what);
            Coordinates(Column(line, 40, std::string::npos), 13, n, what);
        }
        n.X /= scale;
        n.Y /= scale;
        n.Z /= scale;
        g.Nodes.push_back(n);
    }
}

// Dataset 2411: per node a line of label and coordinate systems, a line of
// three coordinates.
void Read2411(std::istream& in, double scale, TUffGeometry& g) {
    const std::string what = "dataset 2411";
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) return;
        if (Trim(line).empty()) continue;
        TUffGeometry::TNode n;
        n.Node = NodeLabel(line, what);
        Coordinates(Next(in, what, "the coordinates of node " + std::to_string(n.Node)), 25, n,
                    what);
        n.X /= scale;
        n.Y /= scale;
        n.Z /= scale;
        g.Nodes.push_back(n);
    }
}

// Dataset 82: trace number, node count, colour; a name; the nodes.
void Read82(std::istream& in, TUffGeometry& g) {
    const std::string what = "dataset 82";
    Next(in, what, "its header");
    Next(in, what, "its header");
    std::vector<long long> path;
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) break;
        const std::vector<std::string> words = Words(line);
        bool ok = true;
        std::vector<long long> nodes;
        for (const std::string& w : words) {
            long long v;
            ok = ok && ParseInt(w, v);
            if (ok) nodes.push_back(v);
        }
        if (!ok) {
            // Labels of ten digits run together: by the columns 8I10.
            nodes.clear();
            for (std::size_t at = 0; at < line.size(); at += 10) {
                const std::string field = line.substr(at, 10);
                long long v;
                if (Trim(field).empty()) continue;
                if (!ParseInt(field, v))
                    Fail(what + ": not a node: \"" + Trim(field).substr(0, 20) + "\"");
                nodes.push_back(v);
            }
        }
        path.insert(path.end(), nodes.begin(), nodes.end());
    }
    // A line from each node to the next; 0 lifts the pen, and a node
    // repeated draws nothing.
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i - 1] != 0 && path[i] != 0 && path[i - 1] != path[i])
            g.Lines.emplace_back(path[i - 1], path[i]);
}

// Dataset 164: the units. Record 2's first factor is the length unit per
// metre.
double Read164(std::istream& in) {
    const std::string what = "dataset 164";
    Next(in, what, "its header");
    std::vector<double> factors;
    while (factors.empty()) {
        const std::string line = Next(in, what, "its unit factors");
        LineNumbers(line, {25}, factors, 3, what, "more than three unit factors on a line");
    }
    if (!(factors[0] > 0) || !std::isfinite(factors[0]))
        Fail(what + ": the length factor must be a positive number");
    std::string line;
    while (GetLine(in, line))
        if (IsDelimiter(line)) return factors[0];
    Fail(what + ": the file ends inside the dataset");
}

} // namespace

TUffGeometry ReadUffGeometry(std::istream& in) {
    TUffGeometry g;
    double scale = 1;
    uff::ScanDatasets(in, [&](const uff::TDatasetHead& head, std::istream& data) {
        if (head.Binary) return false;
        switch (head.Number) {
        case 15:
            Read15(data, scale, g);
            return true;
        case 2411:
            Read2411(data, scale, g);
            return true;
        case 82:
            Read82(data, g);
            return true;
        case 164:
            scale = Read164(data);
            return true;
        default:
            return false;
        }
    });
    return g;
}
