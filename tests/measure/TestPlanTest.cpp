// The plan of a modal test read from CSV or from a universal file's
// geometry: what a spreadsheet or another modal program writes is taken,
// and every mistake is refused with one message naming the file.
#include "measure/TestPlan.h"
#include "files/UffFields.h"
#include "files/UffNodes.h"

#include "common/ErrorOf.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(TestPlan, ReadsPointsAsASpreadsheetWritesThem) {
    // Columns in any order and any case, a quoted label with a comma, CRLF
    // line ends, a byte-order mark, blank lines, an exponent and a plus sign.
    const std::string csv = "\xEF\xBB\xBF"
                            "Direction,NODE,x,y,z,label\r\n"
                            "+Z,1,0,0,0,\"root, left\"\r\n"
                            "\r\n"
                            "-y, 12 ,2.5e-1,+0.1,-3,tip\r\n";
    const TTestPlan plan = TTestPlan::ParsePointsCsv(csv, "points.csv");
    ASSERT_EQ(plan.Points().size(), 2u);
    EXPECT_EQ(plan.Points()[0], (TTestPoint{1, 0, 0, 0, 3, "root, left"}));
    EXPECT_EQ(plan.Points()[1], (TTestPoint{12, 0.25, 0.1, -3, -2, "tip"}));
    EXPECT_EQ(plan.Find(12)->Label, "tip");
    EXPECT_EQ(plan.Find(2), nullptr);
    EXPECT_EQ(DirectionText(-2), "-Y");
}

TEST(TestPlan, RefusesBadPointsNamingFileAndLine) {
    const struct {
        const char* csv;
        const char* message;
    } cases[] = {
        {"node,x,y,z,direction\n1,0,0,0,+Z\n2,0,0,0,+Z\n1,1,0,0,+Z\n",
         "p.csv line 4: node 1 appears twice (first on line 2)"},
        {"node,x,y,direction\n1,0,0,+Z\n", "p.csv line 1: missing column \"z\""},
        {"node,x,y,z,direction\n1,0,0,0,Q\n",
         "p.csv line 2: direction \"Q\" is not one of +X, -X, +Y, -Y, +Z, -Z"},
        {"node,x,y,z,direction\n1,0,0,0,\n",
         "p.csv line 2: direction \"\" is not one of +X, -X, +Y, -Y, +Z, -Z"},
        {"node,x,y,z,direction\n1,0,nan,0,+Z\n", "p.csv line 2: y \"nan\" is not a finite number"},
        {"node,x,y,z,direction\n1,inf,0,0,+Z\n", "p.csv line 2: x \"inf\" is not a finite number"},
        {"node,x,y,z,direction\n1,0,0,1e999,+Z\n",
         "p.csv line 2: z \"1e999\" is not a finite number"},
        {"node,x,y,z,direction\n1,0,0,0.5m,+Z\n", "p.csv line 2: z \"0.5m\" is not a number"},
        {"node,x,y,z,direction\n1,0,0,0,+Z,extra\n",
         "p.csv line 2: 6 fields where the header has 5"},
        {"node,x,y,z,direction\n0,0,0,0,+Z\n", "p.csv line 2: node 0 is outside 1..999999999"},
        {"node,x,y,z,direction\n1.5,0,0,0,+Z\n",
         "p.csv line 2: node \"1.5\" is not a whole number"},
        {"node,x,y,z,direction,colour\n", "p.csv line 1: unknown column \"colour\""},
        {"node,x,y,z,direction\n", "p.csv: no points below the header"},
        {"", "p.csv: empty: the header node,x,y,z,direction[,label] is missing"},
        {"node,x,y,z,direction,label\n1,0,0,0,+Z,\"open\n",
         "p.csv line 2: a quoted field is not closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { TTestPlan::ParsePointsCsv(c.csv, "p.csv"); }), c.message) << c.csv;
}

TEST(TestPlan, LinesJoinNodesOfThePlanOrNothingIsAdded) {
    TTestPlan plan =
        TTestPlan::ParsePointsCsv("node,x,y,z,direction\n1,0,0,0,+Z\n2,1,0,0,+Z\n", "p.csv");
    EXPECT_EQ(ErrorOf([&] { plan.ParseLinesCsv("from,to\n1,2\n2,7\n", "l.csv"); }),
              "l.csv line 3: line to node 7, which is not in the plan");
    EXPECT_TRUE(plan.Lines().empty()) << "a refused file adds none of its lines";
    EXPECT_EQ(ErrorOf([&] { plan.ParseLinesCsv("from\n1\n", "l.csv"); }),
              "l.csv line 1: missing column \"to\"");
    EXPECT_EQ(ErrorOf([&] { plan.ParseLinesCsv("from,to\n2,2\n", "l.csv"); }),
              "l.csv line 2: line from node 2 to itself");
    plan.ParseLinesCsv("to,from\n2,1\n", "l.csv");
    EXPECT_EQ(plan.Lines(), (std::vector<TTestLine>{{1, 2}}));
}

// A universal file's geometry as other programs write it: nodes in a 2411
// (coordinates in D25.16 with "D" exponents) and in a 15 whose fields run
// together, millimetres declared by a 164 before them, CR LF line ends,
// trace lines with the pen lifted between two paths and a node repeated.
TEST(TestPlan, ReadsTheGeometryOfAUniversalFile) {
    const std::string text =
        "    -1\r\n   164\r\n"
        "         5mm (milli newton)            2\r\n"
        "  1.00000000000000000D+03  1.00000000000000000D+03  "
        "1.00000000000000000D+00\r\n"
        "  2.73150000000000000D+02\r\n    -1\r\n"
        "    -1\r\n  2411\r\n"
        "         3         1         1        11\r\n"
        "   1.0000000000000000D+02  -2.5000000000000000D+01   0.0000000000000000D+00\r\n"
        "        10         1         1        11\r\n"
        "   1.0000000000000000D+03   0.0000000000000000D+00   5.0000000000000000d-01\r\n"
        "    -1\r\n"
        "    -1\r\n    15\r\n"
        "         7         0         0        11-2.500000E+02-1.000000E+01 "
        "3.000000E+01\r\n"
        "    -1\r\n"
        "    -1\r\n    82\r\n         1         6         0\r\nframe\r\n"
        "         3        10        10         0         7         3\r\n"
        "    -1\r\n";
    const TTestPlan plan = TTestPlan::ParseUff(text, "frame.unv", -2);
    EXPECT_EQ(plan.Points(), (std::vector<TTestPoint>{{3, 0.1, -0.025, 0, -2, ""},
                                                      {10, 1, 0, 0.0005, -2, ""},
                                                      {7, -0.25, -0.01, 0.03, -2, ""}}));
    EXPECT_EQ(plan.Lines(), (std::vector<TTestLine>{{3, 10}, {7, 3}}));
    EXPECT_TRUE(TTestPlan::IsUffPath("/a/b/frame.UNV"));
    EXPECT_TRUE(TTestPlan::IsUffPath("beam.uff"));
    EXPECT_FALSE(TTestPlan::IsUffPath("points.csv"));
    EXPECT_FALSE(TTestPlan::IsUffPath("a.uff/points"));
}

// Nodes of a dataset 15 in local systems of a dataset 18 that follows them,
// in millimetres: system 5 is Cartesian at (1000, 2000, 0) mm with x along
// global -X and z along global -Z (as one vendor writes a sensor's system),
// system 6 cylindrical about global Z through (0, 0, 500) mm, system 7
// Cartesian in system 5 with its x along system 5's y. Node 4 names a system
// the file does not define (global); node 5 of a 2411 names system 5 but a
// 2411 node is in the part's system anyway.
TEST(TestPlan, LocalCoordinateSystemsOfTheGeometryBecomeGlobal) {
    auto node15 = [](int node, int system, const char* xyz) {
        char line[100];
        std::snprintf(line, sizeof line, "%10d%10d%10d%10d%s\n", node, system, system, 11, xyz);
        return std::string(line);
    };
    const std::string text =
        "    -1\n   164\n         5mm (milli newton)            2\n"
        "  1.00000000000000000D+03  1.00000000000000000D+03  1.00000000000000000D+00\n"
        "  2.73150000000000000D+02\n    -1\n"
        "    -1\n    15\n" +
        node15(1, 5, "  1.00000E+02  2.00000E+01  3.00000E+01") +
        node15(2, 6, "  1.00000E+02  9.00000E+01  5.00000E+01") +
        node15(3, 7, "  1.00000E+02  0.00000E+00  0.00000E+00") +
        node15(4, 9, "  1.00000E+00  2.00000E+00  3.00000E+00") +
        "    -1\n"
        "    -1\n  2411\n         5         5         5        11\n"
        "   1.0000000000000000D+03   0.0000000000000000D+00   0.0000000000000000D+00\n"
        "    -1\n"
        "    -1\n    18\n"
        "         5         0         0         8         1\nSENSOR\n"
        "  1.00000e+03  2.00000e+03  0.00000e+00  0.00000e+00  2.00000e+03  0.00000e+00\n"
        "  0.00000e+00  2.00000e+03 -1.00000e+03\n"
        "         6         1         0         8         1\nAXLE\n"
        "  0.00000e+00  0.00000e+00  5.00000e+02  1.00000e+00  0.00000e+00  5.00000e+02\n"
        "  1.00000e+00  0.00000e+00  5.01000e+02\n"
        "         7         0         5         8         1\nON SENSOR\n"
        "  0.00000e+00  0.00000e+00  0.00000e+00  0.00000e+00  1.00000e+01  0.00000e+00\n"
        "  0.00000e+00  0.00000e+00  1.00000e+01\n"
        "    -1\n";
    const TTestPlan plan = TTestPlan::ParseUff(text, "frame.unv", 3);
    ASSERT_EQ(plan.Points().size(), 5u);
    const double want[5][3] = {
        {1.0 - 0.1, 2.0 + 0.02, -0.03}, // x -> -X, y -> +Y, z -> -Z
        {0.0, 0.1, 0.55},               // r 100 mm at 90 degrees, z 50 mm above 500 mm
        {1.0, 2.0 + 0.1, 0.0},          // system 7's x is system 5's y, global +Y
        {0.001, 0.002, 0.003},
        {1.0, 0.0, 0.0},
    };
    for (int i = 0; i < 5; ++i) {
        const TTestPoint& p = plan.Points()[i];
        EXPECT_NEAR(p.X, want[i][0], 1e-9) << p.Node;
        EXPECT_NEAR(p.Y, want[i][1], 1e-9) << p.Node;
        EXPECT_NEAR(p.Z, want[i][2], 1e-9) << p.Node;
    }
    // The directions measured at a node (its displacement system, here the
    // same as its definition system) in global terms: a cylindrical
    // system's radial, tangential and axial directions where the node is.
    using TAxes = std::array<std::array<double, 3>, 3>;
    const std::optional<TAxes> axes[5] = {
        TAxes{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        TAxes{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        TAxes{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        std::nullopt,
        std::nullopt,
    };
    auto expectAxes = [](const std::optional<TAxes>& got, const std::optional<TAxes>& want,
                         int node, double tolerance) {
        ASSERT_EQ(got.has_value(), want.has_value()) << node;
        if (!want) return;
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((*got)[a][k], (*want)[a][k], tolerance) << node << " " << a << k;
    };
    for (int i = 0; i < 5; ++i)
        expectAxes(plan.Points()[i].Axes, axes[i], plan.Points()[i].Node, 1e-9);
    // Written out (as a test's export writes its points), they read back.
    std::vector<TUffNode> nodes;
    for (const TTestPoint& p : plan.Points())
        nodes.push_back({p.Node, p.X, p.Y, p.Z, p.Axes});
    const TTestPlan again = TTestPlan::ParseUff(UffNodesText(nodes), "again.uff", 3);
    for (int i = 0; i < 5; ++i)
        expectAxes(again.Points()[i].Axes, axes[i], again.Points()[i].Node, 1e-5);

    // A spherical system, and points that define no axes, are refused.
    std::string spherical = text;
    spherical.replace(spherical.find("         6         1"), 20, "         6         2");
    EXPECT_EQ(ErrorOf([&] { TTestPlan::ParseUff(spherical, "g.uff", 3); }),
              "g.uff: Universal file: node 2 is given in spherical coordinate system 6, which is "
              "not read: give the geometry in Cartesian coordinates");
    std::string flat = text;
    flat.replace(flat.find("  1.00000e+00  0.00000e+00  5.01000e+02"), 39,
                 "  2.00000e+00  0.00000e+00  5.00000e+02");
    EXPECT_EQ(ErrorOf([&] { TTestPlan::ParseUff(flat, "g.uff", 3); }),
              "g.uff: Universal file: dataset 18: coordinate system 6: its three points do not "
              "define axes (they lie on one line)");
}

TEST(TestPlan, RefusesABadGeometryNamingTheFile) {
    const std::string node1 = "         1         0         0        11  0.00000E+00  0.00000E+00  "
                              "0.00000E+00\n";
    auto nodes15 = [&](const std::string& more) {
        return "    -1\n    15\n" + node1 + more + "    -1\n";
    };
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {nodes15(node1), "g.uff: node 1 appears twice"},
        {nodes15("         2         0         0        11  nan          0.00000E+00  "
                 "0.00000E+00\n"),
         "g.uff: node 2 has a coordinate that is not finite"},
        {"    -1\n  2411\n         2         1         1        11\n"
         "   1.0D+999   0.0D+00   0.0D+00\n    -1\n",
         "g.uff: node 2 has a coordinate that is not finite"},
        {nodes15("") +
             "    -1\n    82\n         1         2         0\nNONE\n         1         9\n    -1\n",
         "g.uff: line to node 9, which is not in the plan"},
        {"    -1\n  2411\n         2         1         1        11\n    -1\n",
         "g.uff: Universal file: dataset 2411: the dataset ends inside the coordinates of node 2"},
        {"    -1\n    15\n         1         0         0        11  1.00000E+00          abc  "
         "0.00000E+00\n    -1\n",
         "g.uff: Universal file: dataset 15, node 1: not a number: \"abc\""},
        {"    -1\n   151\nmodel\n    -1\n",
         "g.uff: no nodes: a universal file's geometry holds them in dataset 15 or 2411"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { TTestPlan::ParseUff(c.text, "g.uff", 3); }), c.message) << c.text;
}

TEST(TestPlan, AMissingFileIsNamed) {
    EXPECT_EQ(ErrorOf([] { TTestPlan::ReadCsv("/nonexistent/points.csv"); }),
              "Cannot read /nonexistent/points.csv: no such file or not readable");
}

} // namespace
