#include "files/UffTraceLines.h"

#include "files/UffFields.h"

#include <algorithm>

std::string UffTraceLinesText(const std::vector<std::pair<int, int>>& lines,
                              const std::string& name) {
    using namespace uff;
    // One pen path through all lines: a line that does not start where the
    // last one ended begins with a 0 (pen up). A trace holds at most 250
    // entries; longer paths go on in further traces.
    std::vector<int> path;
    for (const auto& [from, to] : lines) {
        if (path.empty() || path.back() != from) {
            if (!path.empty()) path.push_back(0);
            path.push_back(from);
        }
        path.push_back(to);
    }
    std::string out;
    int trace = 0;
    for (size_t first = 0; first < path.size();) {
        size_t end = std::min(path.size(), first + 250);
        size_t next = end;
        if (end < path.size()) {
            // Break at the last pen-up, so no line is cut in two; a stroke
            // longer than a whole trace goes on from its last node.
            size_t up = end;
            while (up > first && path[up] != 0)
                --up;
            if (up > first) {
                end = up;
                next = up + 1;
            } else {
                next = end - 1;
            }
        }
        out += kDelimiter;
        out += "    82\n";
        Int(out, ++trace, 10);
        Int(out, int(end - first), 10);
        Int(out, 2, 10);
        out += '\n';
        Line(out, name.empty() ? "NONE" : name);
        for (size_t i = first; i < end; ++i) {
            Int(out, path[i], 10);
            if ((i - first) % 8 == 7 || i + 1 == end) out += '\n';
        }
        out += kDelimiter;
        first = next;
    }
    return out;
}
