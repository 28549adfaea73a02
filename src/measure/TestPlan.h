#pragma once
// TTestPlan: the points of a modal test and the lines drawn between them.
// A point is a node number, its position in metres and the direction
// measured there (the hammer's for a roving hammer, the accelerometer's for
// a roving response); the lines only draw the structure. Node numbers are
// unique and from 1 (a universal file has no node 0), coordinates finite,
// and a line joins two nodes of the plan: Add refuses anything else, so a
// plan read from any source holds the same invariants.
//
// A plan is usually read from CSV:
//   points: header "node,x,y,z,direction" with an optional "label" column
//           (any order), one point per row, e.g. "7,0.35,0,0,+Z,tip";
//   lines:  header "from,to", one line per row.
// Every refusal names the file and the line.
//
// Or from the geometry of a universal file (.uff, .unv): the nodes of its
// datasets 15 or 2411, the lines of its datasets 82. A geometry gives no
// direction to measure in, so one direction is given for every point.

#include <array>
#include <optional>
#include <string>
#include <vector>

struct TTestPoint {
    int Node = 0;
    double X = 0, Y = 0, Z = 0; // metres
    int Direction = 3;          // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
    std::string Label;
    // The point's own +X, +Y, +Z in global coordinates, when a universal
    // file's geometry gives it a displacement system of its own.
    std::optional<std::array<std::array<double, 3>, 3>> Axes{};

    bool operator==(const TTestPoint&) const = default;
};

struct TTestLine {
    int From = 0, To = 0;

    bool operator==(const TTestLine&) const = default;
};

class TTestPlan {
public:
    static constexpr int MaxNode = 999999999; // what a universal file's I10 holds

    // Raises "<where>: ..." on a node outside 1..MaxNode or already in the
    // plan, a coordinate that is not finite, or a direction outside ±1..3.
    void AddPoint(const TTestPoint& point, const std::string& where = "the plan");
    // Raises on a node not in the plan or a line from a node to itself.
    void AddLine(const TTestLine& line, const std::string& where = "the plan");

    const std::vector<TTestPoint>& Points() const { return FPoints; }
    const std::vector<TTestLine>& Lines() const { return FLines; }
    // The point with this node, or null.
    const TTestPoint* Find(int node) const;

    // The points from a universal file's geometry (by its name, every point
    // measured in uffDirection) or from CSV, and the lines CSV when
    // linesPath is not empty.
    static TTestPlan Read(const std::string& pointsPath, const std::string& linesPath = {},
                          int uffDirection = 3);
    // The points CSV, and the lines CSV when linesPath is not empty.
    static TTestPlan ReadCsv(const std::string& pointsPath, const std::string& linesPath = {});
    // The same from text; name stands for the file in messages.
    static TTestPlan ParsePointsCsv(const std::string& text, const std::string& name);
    void ParseLinesCsv(const std::string& text, const std::string& name);
    // The lines CSV at path, added to the plan's lines.
    void ReadLinesCsv(const std::string& path);

    // A universal file by its name: .uff, .unv or .uf in any case.
    static bool IsUffPath(const std::string& path);
    // The nodes (in metres) and lines of a universal file's geometry, every
    // point measured in `direction`. Raises "<path>: ..." on a file that
    // cannot be read or holds no node, and as AddPoint and AddLine do (a
    // node twice, a coordinate that is not finite, a line to a node that is
    // not there), naming the file.
    static TTestPlan ReadUff(const std::string& path, int direction);
    // The same from text; name stands for the file in messages.
    static TTestPlan ParseUff(const std::string& text, const std::string& name, int direction);

    bool operator==(const TTestPlan&) const = default;

private:
    std::vector<TTestPoint> FPoints;
    std::vector<TTestLine> FLines;
};
