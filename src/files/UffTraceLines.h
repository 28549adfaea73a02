#pragma once
// Dataset 82: trace lines, the lines between nodes that draw a structure:
// a trace number, its node count and colour (3I10), a name, then the nodes
// of one pen path (8I10), 0 lifting the pen. Read as vendors write them:
// labels of ten digits that run together, CR LF line ends.

#include <istream>
#include <string>
#include <utility>
#include <vector>

// The lines between nodes (from, to), drawn as one pen path.
std::string UffTraceLinesText(const std::vector<std::pair<int, int>>& lines,
                              const std::string& name);

namespace uff {

// Dataset 82 from the line after its number to its closing delimiter: a
// line from each node of the path to the next, appended to lines (a lifted
// pen or a node repeated draws none). Raises "Universal file: dataset 82:
// ..." on a field that is not a node or a dataset cut short.
void ReadTraceLines(std::istream& in, std::vector<std::pair<long long, long long>>& lines);

} // namespace uff
