// Dataset 55 read as other programs write it: a complex mode, and each
// malformed one refused naming what is wrong.
#include "files/UffModeShapes.h"

#include "common/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Wraps the text in a stream so each case below can pass a plain string; the returned vector holds
// every mode the reader found.
std::vector<TUffModeShape> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadUffModeShapes(in);
}

// The third bad case cuts the head just before the run of spaces ahead of the data type 5 in
// record 6, then writes 4 in its place. This leaves a dataset whose only fault is that field.
TEST(UffModeShapes, ReadsAComplexModeAndRefusesAMalformedOne) {
    // A complex eigenvalue (analysis type 3): lambda = -10 + 628j rad/s,
    // three complex translations per node, "D" exponents and CR LF.
    const std::string head = "    -1\r\n    55\r\nmode\r\nNONE\r\nNONE\r\nNONE\r\nNONE\r\n"
                             "         1         3         2        11         5         3\r\n"
                             "         2         6         1         1\r\n"
                             " -1.00000D+01  6.28000D+02  0.00000E+00  0.00000E+00  0.00000E+00"
                             "  0.00000E+00\r\n";
    const std::string node5 = "         5\r\n"
                              "  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  2.00000E+00"
                              " -1.00000E+00\r\n";
    const std::string node6 = "         6\r\n"
                              " -1.00000E+00  5.00000E-01  0.00000E+00  0.00000E+00  0.00000E+00"
                              "  0.00000E+00\r\n";
    // The lone "    -1" after node 6 closes the dataset, so the reader sees exactly two nodes.
    const std::vector<TUffModeShape> shapes = Read(head + node5 + node6 + "    -1\r\n");
    ASSERT_EQ(shapes.size(), 1u);
    const TUffModeShape& m = shapes[0];
    // |lambda| = sqrt(10^2 + 628^2) ≈ 628.08 rad/s, so the expected frequency is about 628.08 / 2π
    // ≈ 99.96 Hz and the damping ratio is 10 / 628.08 ≈ 0.0159.
    const double w = std::hypot(10.0, 628.0);
    EXPECT_EQ(m.Name, "mode");
    EXPECT_NEAR(m.Frequency, w / (2 * M_PI), 1e-9);
    EXPECT_NEAR(m.DampingRatio, 10 / w, 1e-12);
    EXPECT_EQ(m.Nodes, (std::vector<int>{5, 6}));
    using cd = std::complex<double>;
    // Values are flat, node by node, three complex translations each: node 5 gives (1,0), (0,0),
    // (2,-1) and node 6 gives (-1,0.5), (0,0), (0,0).
    EXPECT_EQ(m.Values, (std::vector<cd>{{1, 0}, {0, 0}, {2, -1}, {-1, 0.5}, {0, 0}, {0, 0}}));

    const struct {
        std::string text, message;
    } bad[] = {
        {head + node5, "Universal file: dataset 55: the file ends inside the dataset"},
        {head + "         5\r\n  1.00000E+00\r\n    -1\r\n",
         "Universal file: dataset 55: the dataset ends inside the values of node 5"},
        {head.substr(0, head.find("         5    ")) + "         4         3\r\n",
         "Universal file: dataset 55: data type must be 2 (real) or 5 (complex), not 4"},
        {head + "node 5\r\n", "Universal file: dataset 55: a node number was expected, not "
                              "\"node 5\""},
    };
    // Messages are compared whole, so the "dataset 55" prefix and the exact wording of each fault
    // are checked too.
    for (const auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { Read(b.text); }), b.message) << b.text;
}

} // namespace
