/*
 * Builds and checks test plans from CSV text or from a universal file's geometry. Every point and
 * line enters through AddPoint and AddLine, so a plan from either source is refused on the same
 * grounds. The file readers load the text with ReadTextFile and pass it to the matching Parse
 * function with the path as the name in messages. Parsing points builds a fresh plan, while
 * parsing lines works on a copy that replaces the plan only once every row has passed.
 */
#include "measure/TestPlan.h"

#include "files/UffFields.h"
#include "files/UffGeometry.h"
#include "measure/CsvText.h"

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Declared noreturn, so every caller may treat a Fail as leaving the function; the exception and
// its "<where>: ..." message come from CsvFail.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    CsvFail(where, what);
}

} // namespace

// Checks run in order (range, duplicate, finite coordinates, direction), and the point is appended
// only after all of them pass. The duplicate test is a linear Find, so adding n points costs
// O(n²).
void TTestPlan::AddPoint(const TTestPoint& p, const std::string& where) {
    if (p.Node < 1 || p.Node > MaxNode)
        Fail(where, "node " + std::to_string(p.Node) + " is outside 1.." + std::to_string(MaxNode));
    if (Find(p.Node)) Fail(where, "node " + std::to_string(p.Node) + " appears twice");
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
        Fail(where, "node " + std::to_string(p.Node) + " has a coordinate that is not finite");
    // Only ±1..3 pass: -2 (-Y) is accepted, while 0 and 4 are refused.
    if (p.Direction == 0 || p.Direction < -3 || p.Direction > 3)
        Fail(where,
             "node " + std::to_string(p.Node) + " has no direction of +X, -X, +Y, -Y, +Z, -Z");
    FPoints.push_back(p);
}

// Both ends must already be points, so lines can only be added after the points. The same line
// given twice is not refused.
void TTestPlan::AddLine(const TTestLine& l, const std::string& where) {
    for (int n : {l.From, l.To})
        if (!Find(n))
            Fail(where, "line to node " + std::to_string(n) + ", which is not in the plan");
    if (l.From == l.To) Fail(where, "line from node " + std::to_string(l.From) + " to itself");
    FLines.push_back(l);
}

// Linear scan. The returned pointer is into FPoints, so a later AddPoint can invalidate it when
// push_back reallocates.
const TTestPoint* TTestPlan::Find(int node) const {
    for (const TTestPoint& p : FPoints)
        if (p.Node == node) return &p;
    return nullptr;
}

// Row 0 is the header. CsvHeader maps column names to indices, with label optional, so the columns
// may come in any order. Each row must have exactly as many fields as the header.
TTestPlan TTestPlan::ParsePointsCsv(const std::string& text, const std::string& name) {
    const auto lines = CsvLines(text);
    if (lines.empty()) Fail(name, "empty: the header node,x,y,z,direction[,label] is missing");
    const std::string top = CsvAt(name, lines[0].first);
    const std::vector<std::string> header = CsvFields(lines[0].second, top);
    const auto columns = CsvHeader(header, {"node", "x", "y", "z", "direction"}, {"label"}, top);
    const size_t width = header.size();
    TTestPlan plan;
    // Node to the source line of its first row. This lets a duplicate be reported with both lines
    // before AddPoint's plainer duplicate check is reached.
    std::map<int, int> firstLine;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = CsvAt(name, lines[i].first);
        const std::vector<std::string> f = CsvFields(lines[i].second, where);
        if (f.size() != width)
            Fail(where, std::to_string(f.size()) + " fields where the header has " +
                            std::to_string(width));
        TTestPoint p;
        p.Node = CsvWhole(f[columns.at("node")], where, "node");
        p.X = CsvNumber(f[columns.at("x")], where, "x");
        p.Y = CsvNumber(f[columns.at("y")], where, "y");
        p.Z = CsvNumber(f[columns.at("z")], where, "z");
        const std::string& d = f[columns.at("direction")];
        // UffDirection's error is replaced by one that lists the accepted spellings.
        try {
            p.Direction = UffDirection(d);
        } catch (const std::runtime_error&) {
            Fail(where, "direction \"" + d + "\" is not one of +X, -X, +Y, -Y, +Z, -Z");
        }
        // Without a label column, Label stays empty.
        if (columns.count("label")) p.Label = f[columns.at("label")];
        if (const auto it = firstLine.find(p.Node); it != firstLine.end())
            Fail(where, "node " + std::to_string(p.Node) + " appears twice (first on line " +
                            std::to_string(it->second) + ")");
        firstLine[p.Node] = lines[i].first;
        plan.AddPoint(p, where);
    }
    // A header with no rows below it is refused, so a plan read from CSV always has at least one
    // point.
    if (plan.FPoints.empty()) Fail(name, "no points below the header");
    return plan;
}

// Unlike the points file, a lines file holding only its header is accepted and adds no lines.
void TTestPlan::ParseLinesCsv(const std::string& text, const std::string& name) {
    const auto lines = CsvLines(text);
    if (lines.empty()) Fail(name, "empty: the header from,to is missing");
    const auto columns = CsvHeader(CsvFields(lines[0].second, CsvAt(name, lines[0].first)),
                                   {"from", "to"}, {}, CsvAt(name, lines[0].first));
    // If row 5 is refused, the rows before it are discarded with the copy, and this plan keeps its
    // old lines.
    TTestPlan copy = *this; // nothing changes unless every line is good
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = CsvAt(name, lines[i].first);
        const std::vector<std::string> f = CsvFields(lines[i].second, where);
        if (f.size() != columns.size())
            Fail(where, std::to_string(f.size()) + " fields where the header has " +
                            std::to_string(columns.size()));
        TTestLine l;
        l.From = CsvWhole(f[columns.at("from")], where, "from");
        l.To = CsvWhole(f[columns.at("to")], where, "to");
        copy.AddLine(l, where);
    }
    *this = std::move(copy);
}

// The path's extension alone picks the reader. A lines CSV is added after any lines the geometry
// already gave.
TTestPlan TTestPlan::Read(const std::string& pointsPath, const std::string& linesPath,
                          int uffDirection) {
    TTestPlan plan = IsUffPath(pointsPath) ? ReadUff(pointsPath, uffDirection)
                                           : ParsePointsCsv(ReadTextFile(pointsPath), pointsPath);
    if (!linesPath.empty()) plan.ReadLinesCsv(linesPath);
    return plan;
}

TTestPlan TTestPlan::ReadCsv(const std::string& pointsPath, const std::string& linesPath) {
    TTestPlan plan = ParsePointsCsv(ReadTextFile(pointsPath), pointsPath);
    if (!linesPath.empty()) plan.ReadLinesCsv(linesPath);
    return plan;
}

void TTestPlan::ReadLinesCsv(const std::string& path) {
    ParseLinesCsv(ReadTextFile(path), path);
}

// A '/' after the last dot means the dot belongs to a folder name: "run.1/points" is not a
// universal file, while "BEAM.UNV" is one in any case.
bool TTestPlan::IsUffPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    const std::string ext = CsvLower(path.substr(dot + 1));
    return ext == "uff" || ext == "unv" || ext == "uf";
}

// Errors from ReadUffGeometry are rethrown with the file's name in front. Each node gets the given
// direction, an empty label and its own axes when the geometry has them.
TTestPlan TTestPlan::ParseUff(const std::string& text, const std::string& name, int direction) {
    TUffGeometry g;
    try {
        std::istringstream in(text);
        g = ReadUffGeometry(in);
    } catch (const std::runtime_error& e) {
        Fail(name, e.what());
    }
    if (g.Nodes.empty())
        Fail(name, "no nodes: a universal file's geometry holds them in dataset 15 or 2411");
    TTestPlan plan;
    for (const TUffNode& n : g.Nodes) {
        // Checked before the int conversion below, so the cast never truncates.
        if (n.Node < 1 || n.Node > MaxNode)
            Fail(name,
                 "node " + std::to_string(n.Node) + " is outside 1.." + std::to_string(MaxNode));
        plan.AddPoint({int(n.Node), n.X, n.Y, n.Z, direction, "", n.Axes}, name);
    }
    for (const auto& [from, to] : g.Lines) {
        // A node outside 1..MaxNode can never be in a plan, hence that message. A line to an
        // in-range node that is missing is refused by AddLine.
        for (long long node : {from, to})
            if (node < 1 || node > MaxNode)
                Fail(name, "line to node " + std::to_string(node) + ", which is not in the plan");
        plan.AddLine({int(from), int(to)}, name);
    }
    return plan;
}

TTestPlan TTestPlan::ReadUff(const std::string& path, int direction) {
    return ParseUff(ReadTextFile(path), path, direction);
}
