#include "files/UffNodes.h"

#include "files/UffFields.h"

std::string UffNodesText(const std::vector<TUffNode>& nodes) {
    using namespace uff;
    std::string out;
    out.reserve(nodes.size() * 80 + 32);
    out += kDelimiter;
    out += "    15\n";
    // Record 1: 4I10,1P3E13.5 -- label, definition and displacement
    // coordinate systems (0: global), colour, then x, y, z.
    for (const TUffNode& n : nodes) {
        Int(out, n.Node, 10);
        Int(out, 0, 10);
        Int(out, 0, 10);
        Int(out, 11, 10);
        Real(out, n.X, 13, 5);
        Real(out, n.Y, 13, 5);
        Real(out, n.Z, 13, 5);
        out += '\n';
    }
    out += kDelimiter;
    return out;
}
