#include "modal/UffGeometry.h"

#include "files/UffHeader.h"
#include "files/UffScan.h"

#include <array>
#include <cmath>
#include <map>
#include <string>

namespace {

using namespace uff;

using TVec3 = std::array<double, 3>;

// A local coordinate system of the file, in metres.
struct TSystem {
    long long Type = 0;     // 0 Cartesian, 1 cylindrical, 2 spherical
    long long Reference = 0; // dataset 18: the system its points are in
    TVec3 Origin{};
    std::array<TVec3, 3> Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; // unit, global
    // Dataset 18 before its reference is resolved: the points defining it.
    bool ByPoints = false;
    TVec3 OnX{}, InXz{};
};

// A node as its record gives it: in the units in force and its system.
struct TRawNode {
    long long System = 0;
    double Scale = 1;
    TVec3 Value{};
};

TVec3 Minus(const TVec3& a, const TVec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
TVec3 Cross(const TVec3& a, const TVec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
bool Normalise(TVec3& v) {
    const double n = std::hypot(v[0], v[1], v[2]);
    if (!(n > 0) || !std::isfinite(n)) return false;
    for (double& x : v)
        x /= n;
    return true;
}
// A point given in Cartesian coordinates of s, in global coordinates.
TVec3 ToGlobal(const TSystem& s, const TVec3& local) {
    TVec3 g = s.Origin;
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k)
            g[k] += local[a] * s.Axes[a][k];
    return g;
}

long long NodeLabel(const std::string& line, const std::string& what) {
    const std::vector<long long> label = IntFields(line, {10}, {0}, what + ": no node label in");
    return label[0];
}

// The coordinate system a node record names (its second field); 0, the
// global system, when it names none.
long long SystemLabel(const std::string& line) {
    long long v = 0;
    const std::string field = Column(line, 10, 10);
    if (ParseInt(field, v)) return v;
    const std::vector<std::string> w = Words(line);
    return w.size() > 1 && ParseInt(w[1], v) ? v : 0;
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
void Read15(std::istream& in, double scale, TUffGeometry& g, std::vector<TRawNode>& raw) {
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
        long long system = 0;
        if (byWords) {
            n.X = xyz[0];
            n.Y = xyz[1];
            n.Z = xyz[2];
            byWords = ParseInt(w[1], system);
        }
        if (!byWords) {
            n.Node = NodeLabel(line, what);
            system = SystemLabel(line);
            Coordinates(Column(line, 40, std::string::npos), 13, n, what);
        }
        raw.push_back({system, scale, {n.X, n.Y, n.Z}});
        g.Nodes.push_back(n);
    }
}

// Dataset 2411: per node a line of label and coordinate systems, a line of
// three coordinates.
void Read2411(std::istream& in, double scale, TUffGeometry& g, std::vector<TRawNode>& raw) {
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
        // In the part's (global) system whatever export system it names.
        raw.push_back({0, scale, {n.X, n.Y, n.Z}});
        g.Nodes.push_back(n);
    }
}

// Dataset 18: per system its label, type, reference system, colour and
// method, its name, then origin, a point on +x and one in the +xz plane
// (nine reals, 6E13.5 and 3E13.5).
void Read18(std::istream& in, double scale, std::map<long long, TSystem>& systems) {
    const std::string what = "dataset 18";
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) return;
        if (Trim(line).empty()) continue;
        const std::vector<long long> head = IntFields(line, {10, 10, 10, 10, 10}, {0, 1, 2},
                                                      what + ": no system label and type in");
        const std::string due = "coordinate system " + std::to_string(head[0]);
        Next(in, what, due);
        std::vector<double> v;
        while (v.size() < 9)
            LineNumbers(Next(in, what, due), {13}, v, 9, what, "more than nine numbers");
        TSystem s;
        s.Type = head[1];
        s.Reference = head[2];
        s.ByPoints = true;
        for (int k = 0; k < 3; ++k) {
            s.Origin[k] = v[k] / scale;
            s.OnX[k] = v[3 + k] / scale;
            s.InXz[k] = v[6 + k] / scale;
        }
        systems[head[0]] = s;
    }
}

// A dataset 18 system's axes and origin in global coordinates: its points
// carried out of its reference system first (a chain of them too).
void Resolve(long long label, std::map<long long, TSystem>& systems, int depth = 0) {
    TSystem& s = systems.at(label);
    if (!s.ByPoints) return;
    const std::string what = "dataset 18: coordinate system " + std::to_string(label);
    if (depth > 64) Fail(what + ": its reference systems form a loop");
    const auto ref = systems.find(s.Reference);
    if (s.Reference != 0 && ref != systems.end()) {
        Resolve(s.Reference, systems, depth + 1);
        if (ref->second.Type != 0) Fail(what + ": its reference system is not Cartesian");
        s.Origin = ToGlobal(ref->second, s.Origin);
        s.OnX = ToGlobal(ref->second, s.OnX);
        s.InXz = ToGlobal(ref->second, s.InXz);
    }
    // y is normal to the xz plane, on the side that makes x, y, z right-handed.
    TVec3 x = Minus(s.OnX, s.Origin);
    TVec3 y = Cross(Minus(s.InXz, s.Origin), x);
    if (!Normalise(x) || !Normalise(y))
        Fail(what + ": its three points do not define axes (they lie on one line)");
    s.Axes = {x, y, Cross(x, y)};
    s.ByPoints = false;
}

// Every node given in a system of the file, in global coordinates.
void ToGlobal(TUffGeometry& g, const std::vector<TRawNode>& raw,
              std::map<long long, TSystem>& systems) {
    for (std::size_t i = 0; i < g.Nodes.size(); ++i) {
        TUffGeometry::TNode& n = g.Nodes[i];
        const TRawNode& r = raw[i];
        TVec3 local = r.Value;
        const auto s = systems.find(r.System);
        if (r.System != 0 && s != systems.end()) {
            Resolve(r.System, systems);
            const std::string node = "node " + std::to_string(n.Node);
            switch (s->second.Type) {
            case 0:
                break;
            case 1: { // r, theta (degrees), z
                const double t = local[1] * M_PI / 180;
                local = {local[0] * std::cos(t), local[0] * std::sin(t), local[2]};
                break;
            }
            case 2:
                Fail(node + " is given in spherical coordinate system " +
                     std::to_string(r.System) +
                     ", which is not read: give the geometry in Cartesian coordinates");
            default:
                Fail(node + " is given in coordinate system " + std::to_string(r.System) +
                     " of unknown type " + std::to_string(s->second.Type));
            }
            // Lengths in metres: theta is an angle.
            for (double& x : local)
                x /= r.Scale;
            const TVec3 p = ToGlobal(s->second, local);
            n.X = p[0];
            n.Y = p[1];
            n.Z = p[2];
        } else {
            n.X = local[0] / r.Scale;
            n.Y = local[1] / r.Scale;
            n.Z = local[2] / r.Scale;
        }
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

} // namespace

TUffGeometry ReadUffGeometry(std::istream& in) {
    TUffGeometry g;
    std::vector<TRawNode> raw;
    std::map<long long, TSystem> systems;
    double scale = 1;
    uff::ScanDatasets(in, [&](const uff::TDatasetHead& head, std::istream& data) {
        if (head.Binary) return false;
        switch (head.Number) {
        case 15:
            Read15(data, scale, g, raw);
            return true;
        case 2411:
            Read2411(data, scale, g, raw);
            return true;
        case 18:
            Read18(data, scale, systems);
            return true;
        case 82:
            Read82(data, g);
            return true;
        case 164:
            scale = uff::ReadLengthUnit(data);
            return true;
        default:
            return false;
        }
    });
    // Systems may follow the nodes that use them.
    ToGlobal(g, raw, systems);
    return g;
}
