#pragma once
// Dataset 15: the nodes' coordinates.

#include <string>
#include <vector>

struct TUffNode {
    int Node = 1;
    double X = 0, Y = 0, Z = 0; // metres, global coordinates
};

// Dataset 15: label, coordinate systems 0 (global), colour, x, y, z.
std::string UffNodesText(const std::vector<TUffNode>& nodes);
