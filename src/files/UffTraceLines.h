#pragma once
// Dataset 82: trace lines, the lines between nodes that draw a structure.

#include <string>
#include <utility>
#include <vector>

// The lines between nodes (from, to), drawn as one pen path.
std::string UffTraceLinesText(const std::vector<std::pair<int, int>>& lines,
                              const std::string& name);
