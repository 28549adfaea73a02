#include "files/UffNodes.h"

#include "files/UffFields.h"
#include "files/UffScan.h"

#include <algorithm>
#include <cmath>

std::string UffNodesText(const std::vector<TUffNode>& nodes) {
    using namespace uff;
    std::string out;
    out.reserve(nodes.size() * 80 + 32);
    // Directions of a node's own: a Cartesian system (dataset 18) for each
    // set of axes, named as the node's displacement system.
    std::vector<TUffNode::TAxes> systems;
    std::vector<int> displacement(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].Axes) continue;
        auto it = std::find(systems.begin(), systems.end(), *nodes[i].Axes);
        if (it == systems.end()) it = systems.insert(systems.end(), *nodes[i].Axes);
        displacement[i] = int(it - systems.begin()) + 1;
    }
    if (!systems.empty()) {
        out += kDelimiter;
        out += "    18\n";
        // Per system: label, type 0 (Cartesian), reference 0, colour, method
        // 1; its name; origin, a point on +x and one in the +xz plane.
        for (std::size_t k = 0; k < systems.size(); ++k) {
            Int(out, long(k + 1), 10);
            Int(out, 0, 10);
            Int(out, 0, 10);
            Int(out, 8, 10);
            Int(out, 1, 10);
            out += '\n';
            out += "Node directions " + std::to_string(k + 1) + "\n";
            const TUffNode::TAxes& a = systems[k];
            const double values[9] = {0, 0, 0, a[0][0], a[0][1], a[0][2],
                                      a[2][0], a[2][1], a[2][2]};
            for (int v = 0; v < 9; ++v) {
                Real(out, values[v], 13, 5);
                if (v == 5 || v == 8) out += '\n';
            }
        }
        out += kDelimiter;
    }
    out += kDelimiter;
    out += "    15\n";
    // Record 1: 4I10,1P3E13.5 -- label, definition and displacement
    // coordinate systems (0: global), colour, then x, y, z.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TUffNode& n = nodes[i];
        Int(out, n.Node, 10);
        Int(out, 0, 10);
        Int(out, displacement[i], 10);
        Int(out, 11, 10);
        Real(out, n.X, 13, 5);
        Real(out, n.Y, 13, 5);
        Real(out, n.Z, 13, 5);
        out += '\n';
    }
    out += kDelimiter;
    return out;
}

namespace uff {

namespace {

using TVec3 = TNodeRecords::TVec3;
using TSystem = TNodeRecords::TSystem;
using TRawNode = TNodeRecords::TRawNode;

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
void Coordinates(const std::string& text, int width, TUffNode& n, const std::string& what) {
    std::vector<double> xyz;
    const std::string where = what + ", node " + std::to_string(n.Node);
    LineNumbers(text, {width}, xyz, 3, where, "more than three coordinates", true);
    if (xyz.size() != 3) Fail(where + ": three coordinates expected");
    n.X = xyz[0];
    n.Y = xyz[1];
    n.Z = xyz[2];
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

// The unit vectors of a displacement system at global point p: a Cartesian
// system's axes, a cylindrical one's radial, tangential and axial
// directions there (radial along x on its axis).
TUffNode::TAxes DirectionsAt(const TSystem& s, const TVec3& p, const std::string& what) {
    if (s.Type == 0) return s.Axes;
    if (s.Type != 1)
        Fail(what + (s.Type == 2 ? " is spherical, which is not read"
                                 : " is of unknown type " + std::to_string(s.Type)) +
             ": give the directions in Cartesian or cylindrical coordinates");
    const TVec3 q = Minus(p, s.Origin);
    const double x = q[0] * s.Axes[0][0] + q[1] * s.Axes[0][1] + q[2] * s.Axes[0][2];
    const double y = q[0] * s.Axes[1][0] + q[1] * s.Axes[1][1] + q[2] * s.Axes[1][2];
    const double t = x == 0 && y == 0 ? 0 : std::atan2(y, x);
    TUffNode::TAxes a;
    for (int k = 0; k < 3; ++k) {
        a[0][k] = std::cos(t) * s.Axes[0][k] + std::sin(t) * s.Axes[1][k];
        a[1][k] = -std::sin(t) * s.Axes[0][k] + std::cos(t) * s.Axes[1][k];
        a[2][k] = s.Axes[2][k];
    }
    return a;
}

} // namespace

// Dataset 15: label, definition and displacement coordinate systems,
// colour, x, y, z on one line.
void Read15(std::istream& in, double scale, TNodeRecords& records) {
    const std::string what = "dataset 15";
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) return;
        if (Trim(line).empty()) continue;
        TUffNode n;
        // By words when there are seven numbers, else by the columns 4I10,
        // 3E13.5 (fields that ran together).
        const std::vector<std::string> w = Words(line);
        double xyz[3];
        bool byWords = w.size() == 7 && ParseInt(w[0], n.Node);
        for (int i = 0; byWords && i < 3; ++i)
            byWords = ParseReal(w[4 + i], xyz[i], true);
        long long system = 0, displacement = 0;
        if (byWords) {
            n.X = xyz[0];
            n.Y = xyz[1];
            n.Z = xyz[2];
            byWords = ParseInt(w[1], system) && ParseInt(w[2], displacement);
        }
        if (!byWords) {
            n.Node = NodeLabel(line, what);
            system = SystemLabel(line);
            if (!ParseInt(Column(line, 20, 10), displacement)) displacement = 0;
            Coordinates(Column(line, 40, std::string::npos), 13, n, what);
        }
        records.Raw.push_back({system, displacement, scale, {n.X, n.Y, n.Z}});
        records.Nodes.push_back(n);
    }
}

// Dataset 2411: per node a line of label and coordinate systems, a line of
// three coordinates.
void Read2411(std::istream& in, double scale, TNodeRecords& records) {
    const std::string what = "dataset 2411";
    std::string line;
    while (true) {
        if (!GetLine(in, line)) Fail(what + ": the file ends inside the dataset");
        if (IsDelimiter(line)) return;
        if (Trim(line).empty()) continue;
        TUffNode n;
        n.Node = NodeLabel(line, what);
        Coordinates(Next(in, what, "the coordinates of node " + std::to_string(n.Node)), 25, n,
                    what);
        // In the part's (global) system whatever export system it names.
        records.Raw.push_back({0, 0, scale, {n.X, n.Y, n.Z}});
        records.Nodes.push_back(n);
    }
}

// Dataset 18: per system its label, type, reference system, colour and
// method, its name, then origin, a point on +x and one in the +xz plane
// (nine reals, 6E13.5 and 3E13.5).
void Read18(std::istream& in, double scale, TNodeRecords& records) {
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
        records.Systems[head[0]] = s;
    }
}

std::vector<TUffNode> GlobalNodes(TNodeRecords& records) {
    const std::vector<TRawNode>& raw = records.Raw;
    std::map<long long, TSystem>& systems = records.Systems;
    std::vector<TUffNode> nodes = records.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        TUffNode& n = nodes[i];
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
                Fail(node + " is given in spherical coordinate system " + std::to_string(r.System) +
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
        const auto d = systems.find(r.Displacement);
        if (r.Displacement != 0 && d != systems.end()) {
            Resolve(r.Displacement, systems);
            n.Axes = DirectionsAt(d->second, {n.X, n.Y, n.Z},
                                  "node " + std::to_string(n.Node) + "'s displacement system " +
                                      std::to_string(r.Displacement));
        }
    }
    return nodes;
}

} // namespace uff
