#pragma once
// Reading a structure's geometry from universal files: the nodes of dataset
// 15 (4I10, 3E13.5 on one line per node) and of dataset 2411 (two records
// per node: label and coordinate systems, 4I10, then the three coordinates,
// 3D25.16), and the lines of dataset 82 (trace lines: 3I10, a name, then
// the nodes of one pen path, 0 lifting the pen). Vendors' files are read as
// the FRF reader reads them: "D" exponents, fields that run together, CR LF
// line ends, other datasets passed over. A dataset 164 before them gives
// their unit (its length factor: units per metre), and they are returned in
// metres.
//
// A node of dataset 15 is given in its definition coordinate system (field
// 2), which the file defines in a dataset 18 (per system a label, a type, a
// reference system, then the origin, a point on +x and a point in the +xz
// plane, in the reference system); the node is turned into global
// coordinates. Cartesian and cylindrical systems (r, theta in degrees from
// +x towards +y, z) are read; a node in a spherical one raises, since
// writers disagree on its angles. A label the file defines no system for is
// global. A node of dataset 2411 is in the part's (global) system whatever
// export system it names. The directions measured at a node (its
// displacement system) are taken as global.
//
// Nothing is checked here that the caller checks anyway (a node twice, a
// coordinate that is not finite, a line to a node that is not there): the
// reader keeps what the file says.

#include <istream>
#include <utility>
#include <vector>

struct TUffGeometry {
    struct TNode {
        long long Node = 0;
        double X = 0, Y = 0, Z = 0; // metres
    };
    std::vector<TNode> Nodes;                           // in file order
    std::vector<std::pair<long long, long long>> Lines; // from, to, in file order
};

// Raises "Universal file: dataset N: ..." on a malformed node, unit or trace
// line dataset, or a stream that ends inside a dataset.
TUffGeometry ReadUffGeometry(std::istream& in);
