// The pieces a file gathering several measurements is made of: nodes (15)
// and trace lines (82) in their fixed columns, a file split back into its
// datasets, and the CRC-32 a test's manifest keeps per file.
#include "files/DurableFile.h"
#include "files/UffNodes.h"
#include "files/UffScan.h"
#include "files/UffTraceLines.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

TEST(UffGather, NodesInTheirColumns) {
    EXPECT_EQ(UffNodesText({{7, 0.25, -1.5, 0}}),
              "    -1\n"
              "    15\n"
              "         7         0         0        11  2.50000E-01 -1.50000E+00  0.00000E+00\n"
              "    -1\n");
}

TEST(UffGather, TraceLinesAreOnePenPathSplitAt250) {
    // 1-2-3 is one stroke; 5-6 starts with the pen up.
    EXPECT_EQ(UffTraceLinesText({{1, 2}, {2, 3}, {5, 6}}, "Beam"),
              "    -1\n"
              "    82\n"
              "         1         6         2\n"
              "Beam\n"
              "         1         2         3         0         5         6\n"
              "    -1\n");
    // 300 separate lines (899 entries), and one stroke through 300 nodes:
    // no trace over 250 entries, none starting or ending with a pen-up, and
    // every line drawn once.
    std::vector<std::pair<int, int>> separate, stroke;
    for (int i = 0; i < 300; ++i)
        separate.emplace_back(2 * i + 1, 2 * i + 2);
    for (int i = 1; i < 300; ++i)
        stroke.emplace_back(i, i + 1);
    for (const auto* lines : {&separate, &stroke}) {
        std::set<std::pair<int, int>> drawn;
        for (const TUffDataset& d : SplitUff(UffTraceLinesText(*lines, "Many"))) {
            std::istringstream in(d.Text);
            std::string line;
            std::getline(in, line); // -1
            std::getline(in, line); // 82
            int number = 0, count = 0, colour = 0;
            in >> number >> count >> colour;
            EXPECT_LE(count, 250);
            std::getline(in, line);
            std::getline(in, line); // name
            std::vector<int> path(static_cast<size_t>(count));
            for (int& n : path)
                in >> n;
            EXPECT_NE(path.front(), 0);
            EXPECT_NE(path.back(), 0);
            for (size_t i = 1; i < path.size(); ++i)
                if (path[i] != 0 && path[i - 1] != 0) drawn.insert({path[i - 1], path[i]});
        }
        const std::set<std::pair<int, int>> want(lines->begin(), lines->end());
        EXPECT_EQ(drawn, want);
    }
}

TEST(UffGather, SplitTakesWhatOtherToolsWrite) {
    // CRLF line ends, a delimiter written as "-1" without its indent, and a
    // blank line between datasets.
    const std::string text = "    -1\r\n   151\r\nname\r\n    -1\r\n\r\n-1\n    58\nx\n-1\n";
    const std::vector<TUffDataset> d = SplitUff(text);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Number, 151);
    EXPECT_EQ(d[0].Text, "    -1\n   151\nname\n    -1\n");
    EXPECT_EQ(d[1].Number, 58);
    EXPECT_THROW(SplitUff("    -1\n    58\nno end\n"), std::runtime_error);
}

TEST(UffGather, Crc32IsTheStandardOne) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u); // the published check value
    EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xCBF43926u) << "continues across blocks";
    TTempFolder tmp;
    std::ofstream(tmp / "f", std::ios::binary) << "123456789";
    EXPECT_EQ(CheckFile(tmp / "f"), (TFileCheck{9, 0xCBF43926u}));
    EXPECT_THROW(CheckFile(tmp / "missing"), std::runtime_error);
}

} // namespace
