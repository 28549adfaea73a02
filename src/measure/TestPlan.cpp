#include "measure/TestPlan.h"

#include "files/UffWriter.h"
#include "modal/UffGeometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string At(const std::string& name, int line) {
    return name + " line " + std::to_string(line);
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One CSV record: fields separated by commas, a field in double quotes may
// hold commas and "" for a quote. Raises on an unclosed quote.
std::vector<std::string> Fields(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && Trim(field).empty()) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (c == ',') {
            out.push_back(wasQuoted ? field : Trim(field));
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted) Fail(where, "a quoted field is not closed");
    out.push_back(wasQuoted ? field : Trim(field));
    return out;
}

// The text's lines with their numbers, without a byte-order mark, carriage
// returns or blank lines.
std::vector<std::pair<int, std::string>> TextLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Trim(line).empty()) out.emplace_back(n, line);
    }
    return out;
}

int NodeValue(const std::string& v, const std::string& where, const char* column) {
    int n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
        Fail(where, std::string(column) + " \"" + v + "\" is not a whole number");
    return n;
}

double Coordinate(const std::string& v, const std::string& where, const char* column) {
    double x = 0;
    const char* b = v.data();
    if (!v.empty() && *b == '+') ++b; // from_chars takes no plus sign
    const auto r = std::from_chars(b, v.data() + v.size(), x);
    if (v.empty() || r.ptr != v.data() + v.size() ||
        (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        Fail(where, std::string(column) + " \"" + v + "\" is not a number");
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(x))
        Fail(where, std::string(column) + " \"" + v + "\" is not a finite number");
    return x;
}

// Column positions by name; every required column present, nothing unknown.
std::map<std::string, size_t> Header(const std::vector<std::string>& fields,
                                     std::initializer_list<const char*> required,
                                     std::initializer_list<const char*> optional,
                                     const std::string& where) {
    std::map<std::string, size_t> columns;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = Lower(fields[i]);
        const bool known =
            std::any_of(required.begin(), required.end(),
                        [&](const char* c) { return name == c; }) ||
            std::any_of(optional.begin(), optional.end(), [&](const char* c) { return name == c; });
        if (!known) Fail(where, "unknown column \"" + fields[i] + "\"");
        if (!columns.emplace(name, i).second) Fail(where, "column \"" + name + "\" appears twice");
    }
    for (const char* c : required)
        if (!columns.count(c)) Fail(where, std::string("missing column \"") + c + "\"");
    return columns;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path + ": no such file or not readable");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read " + path);
    return s.str();
}

} // namespace

std::string DirectionText(int direction) {
    static const char* const axes[] = {"X", "Y", "Z"};
    if (direction == 0 || direction < -3 || direction > 3) return "?";
    return std::string(direction < 0 ? "-" : "+") + axes[std::abs(direction) - 1];
}

void TTestPlan::AddPoint(const TTestPoint& p, const std::string& where) {
    if (p.Node < 1 || p.Node > MaxNode)
        Fail(where, "node " + std::to_string(p.Node) + " is outside 1.." + std::to_string(MaxNode));
    if (Find(p.Node)) Fail(where, "node " + std::to_string(p.Node) + " appears twice");
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
        Fail(where, "node " + std::to_string(p.Node) + " has a coordinate that is not finite");
    if (p.Direction == 0 || p.Direction < -3 || p.Direction > 3)
        Fail(where,
             "node " + std::to_string(p.Node) + " has no direction of +X, -X, +Y, -Y, +Z, -Z");
    FPoints.push_back(p);
}

void TTestPlan::AddLine(const TTestLine& l, const std::string& where) {
    for (int n : {l.From, l.To})
        if (!Find(n))
            Fail(where, "line to node " + std::to_string(n) + ", which is not in the plan");
    if (l.From == l.To) Fail(where, "line from node " + std::to_string(l.From) + " to itself");
    FLines.push_back(l);
}

const TTestPoint* TTestPlan::Find(int node) const {
    for (const TTestPoint& p : FPoints)
        if (p.Node == node) return &p;
    return nullptr;
}

TTestPlan TTestPlan::ParsePointsCsv(const std::string& text, const std::string& name) {
    const auto lines = TextLines(text);
    if (lines.empty()) Fail(name, "empty: the header node,x,y,z,direction[,label] is missing");
    const std::string top = At(name, lines[0].first);
    const std::vector<std::string> header = Fields(lines[0].second, top);
    const auto columns = Header(header, {"node", "x", "y", "z", "direction"}, {"label"}, top);
    const size_t width = header.size();
    TTestPlan plan;
    std::map<int, int> firstLine;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = At(name, lines[i].first);
        const std::vector<std::string> f = Fields(lines[i].second, where);
        if (f.size() != width)
            Fail(where, std::to_string(f.size()) + " fields where the header has " +
                            std::to_string(width));
        TTestPoint p;
        p.Node = NodeValue(f[columns.at("node")], where, "node");
        p.X = Coordinate(f[columns.at("x")], where, "x");
        p.Y = Coordinate(f[columns.at("y")], where, "y");
        p.Z = Coordinate(f[columns.at("z")], where, "z");
        const std::string& d = f[columns.at("direction")];
        try {
            p.Direction = UffDirection(d);
        } catch (const std::runtime_error&) {
            Fail(where, "direction \"" + d + "\" is not one of +X, -X, +Y, -Y, +Z, -Z");
        }
        if (columns.count("label")) p.Label = f[columns.at("label")];
        if (const auto it = firstLine.find(p.Node); it != firstLine.end())
            Fail(where, "node " + std::to_string(p.Node) + " appears twice (first on line " +
                            std::to_string(it->second) + ")");
        firstLine[p.Node] = lines[i].first;
        plan.AddPoint(p, where);
    }
    if (plan.FPoints.empty()) Fail(name, "no points below the header");
    return plan;
}

void TTestPlan::ParseLinesCsv(const std::string& text, const std::string& name) {
    const auto lines = TextLines(text);
    if (lines.empty()) Fail(name, "empty: the header from,to is missing");
    const auto columns = Header(Fields(lines[0].second, At(name, lines[0].first)), {"from", "to"},
                                {}, At(name, lines[0].first));
    TTestPlan copy = *this; // nothing changes unless every line is good
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string where = At(name, lines[i].first);
        const std::vector<std::string> f = Fields(lines[i].second, where);
        if (f.size() != columns.size())
            Fail(where, std::to_string(f.size()) + " fields where the header has " +
                            std::to_string(columns.size()));
        TTestLine l;
        l.From = NodeValue(f[columns.at("from")], where, "from");
        l.To = NodeValue(f[columns.at("to")], where, "to");
        copy.AddLine(l, where);
    }
    *this = std::move(copy);
}

TTestPlan TTestPlan::Read(const std::string& pointsPath, const std::string& linesPath,
                          int uffDirection) {
    TTestPlan plan = IsUffPath(pointsPath) ? ReadUff(pointsPath, uffDirection)
                                           : ParsePointsCsv(ReadText(pointsPath), pointsPath);
    if (!linesPath.empty()) plan.ReadLinesCsv(linesPath);
    return plan;
}

TTestPlan TTestPlan::ReadCsv(const std::string& pointsPath, const std::string& linesPath) {
    TTestPlan plan = ParsePointsCsv(ReadText(pointsPath), pointsPath);
    if (!linesPath.empty()) plan.ReadLinesCsv(linesPath);
    return plan;
}

void TTestPlan::ReadLinesCsv(const std::string& path) {
    ParseLinesCsv(ReadText(path), path);
}

bool TTestPlan::IsUffPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return ext == "uff" || ext == "unv" || ext == "uf";
}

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
    for (const TUffGeometry::TNode& n : g.Nodes) {
        if (n.Node < 1 || n.Node > MaxNode)
            Fail(name,
                 "node " + std::to_string(n.Node) + " is outside 1.." + std::to_string(MaxNode));
        plan.AddPoint({int(n.Node), n.X, n.Y, n.Z, direction, ""}, name);
    }
    for (const auto& [from, to] : g.Lines) {
        for (long long node : {from, to})
            if (node < 1 || node > MaxNode)
                Fail(name, "line to node " + std::to_string(node) + ", which is not in the plan");
        plan.AddLine({int(from), int(to)}, name);
    }
    return plan;
}

TTestPlan TTestPlan::ReadUff(const std::string& path, int direction) {
    return ParseUff(ReadText(path), path, direction);
}
