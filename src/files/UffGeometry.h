#pragma once
// A structure's geometry from a universal file: one walk over its datasets
// gathering the nodes (15, 2411) in the coordinate systems of its 18s
// (UffNodes.h), the lines between them (82, UffTraceLines.h), in the length
// unit of a 164 before them (UffHeader.h); every other dataset is passed
// over. Nodes come back in metres, in global coordinates.
//
// Nothing is checked here that the caller checks anyway (a node twice, a
// coordinate that is not finite, a line to a node that is not there): the
// reader keeps what the file says.

#include "files/UffNodes.h"

#include <istream>
#include <utility>
#include <vector>

struct TUffGeometry {
    std::vector<TUffNode> Nodes;                        // in file order
    std::vector<std::pair<long long, long long>> Lines; // from, to, in file order
};

// Raises "Universal file: dataset N: ..." on a malformed node, unit or trace
// line dataset, or a stream that ends inside a dataset.
TUffGeometry ReadUffGeometry(std::istream& in);
