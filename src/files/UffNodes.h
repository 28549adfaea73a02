#pragma once
// Datasets 15 and 2411 (nodes) and 18 (coordinate systems): a structure's
// nodes, written as dataset 15 in global coordinates, and read from both as
// vendors' files give them.
//
// Read: the nodes of dataset 15 (4I10, 3E13.5 on one line per node) and of
// dataset 2411 (two records per node: label and coordinate systems, 4I10,
// then the three coordinates, 3D25.16). Vendors' files are read as the FRF
// reader reads them: "D" exponents, fields that run together, CR LF line
// ends. The unit of a dataset 164 before them (its length factor: units per
// metre) is the caller's to pass, and nodes are returned in metres.
//
// A node of dataset 15 is given in its definition coordinate system (field
// 2), which the file defines in a dataset 18 (per system a label, a type, a
// reference system, then the origin, a point on +x and a point in the +xz
// plane, in the reference system); the node is turned into global
// coordinates. Cartesian and cylindrical systems (r, theta in degrees from
// +x towards +y, z) are read; a node in a spherical one raises, since
// writers disagree on its angles. A label the file defines no system for is
// global. A node of dataset 2411 is in the part's (global) system whatever
// export system it names. The directions measured at a node of dataset 15
// (its displacement system, field 3) are turned into global unit vectors:
// a Cartesian system's axes, or a cylindrical one's radial, tangential and
// axial directions where the node lies; those of dataset 2411 are global.
//
// Nothing is checked here that the caller checks anyway (a node twice, a
// coordinate that is not finite): the reader keeps what the file says.

#include <array>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TUffNode {
    using TAxes = std::array<std::array<double, 3>, 3>;
    long long Node = 0;
    double X = 0, Y = 0, Z = 0; // metres, global coordinates
    // +X, +Y, +Z measured at the node, in global coordinates, when its
    // displacement system is not the global one.
    std::optional<TAxes> Axes{};
};

// Dataset 15: label, coordinate systems 0 (global), colour, x, y, z.
std::string UffNodesText(const std::vector<TUffNode>& nodes);

namespace uff {

// What one walk over a file gathers from its datasets 15, 2411 and 18:
// systems may follow the nodes that use them, so nodes are put in global
// coordinates once the walk is done.
struct TNodeRecords {
    using TVec3 = std::array<double, 3>;
    // A local coordinate system of the file, in metres.
    struct TSystem {
        long long Type = 0;      // 0 Cartesian, 1 cylindrical, 2 spherical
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
        long long Displacement = 0; // the system its directions are in
        double Scale = 1;
        TVec3 Value{};
    };
    std::vector<TUffNode> Nodes; // in file order, as given until GlobalNodes
    std::vector<TRawNode> Raw;   // one per node
    std::map<long long, TSystem> Systems;
};

// Each reads its dataset from the line after its number to its closing
// delimiter, lengths in `scale` units per metre; raises "Universal file:
// dataset N: ...".
void Read15(std::istream& in, double scale, TNodeRecords& records);
void Read2411(std::istream& in, double scale, TNodeRecords& records);
void Read18(std::istream& in, double scale, TNodeRecords& records);
// The nodes in global coordinates, in metres, in file order.
std::vector<TUffNode> GlobalNodes(TNodeRecords& records);

} // namespace uff
