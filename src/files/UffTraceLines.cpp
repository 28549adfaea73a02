#include "files/UffTraceLines.h"

#include "files/UffFields.h"
#include "files/UffScan.h"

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

namespace uff {

void ReadTraceLines(std::istream& in, std::vector<std::pair<long long, long long>>& lines) {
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
            lines.emplace_back(path[i - 1], path[i]);
}

} // namespace uff
