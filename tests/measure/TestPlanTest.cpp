// The plan of a modal test read from CSV: what a spreadsheet writes is
// taken, and every mistake is refused with one message naming the file and
// the line.
#include "measure/TestPlan.h"

#include "common/ErrorOf.h"

#include <gtest/gtest.h>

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

TEST(TestPlan, AMissingFileIsNamed) {
    EXPECT_EQ(ErrorOf([] { TTestPlan::ReadCsv("/nonexistent/points.csv"); }),
              "Cannot read /nonexistent/points.csv: no such file or not readable");
}

} // namespace
