// The FRF reader: universal files as real programs write them (each
// tolerated deviation as a small fixture), its bounds and errors, and the
// walk past what it counts wrongly.
#include "files/UffFunctions.h"
#include "files/UffModeShapes.h"

#include "common/ErrorOf.h"
#include "files/UffText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using cd = std::complex<double>;
using namespace ufftext;

// Reads every function from the text; type 0 keeps all of them, and a type such as 4 keeps only
// functions of that type, as the filter test shows.
std::vector<TUffFunction> Read(const std::string& text, int type = 0) {
    std::istringstream in(text);
    return ReadUffFunctions(in, type);
}

// Three complex values 1-2j, 3-4j, 5-6j at 0, 10, 20 Hz, node 1 +Z over
// node 2 +Z: the values every fixture below holds.
const std::string kHeader = Header(6, 3, 1, 0, 10, {1, 3, 2, 3});
// The expected values in order; the fixtures and several error cases are built from or compared
// with these.
const std::vector<cd> kValues = {{1, -2}, {3, -4}, {5, -6}};

// Returns the text unchanged, so the LF case reads like its CR LF counterpart.
std::string Lf(std::string s) {
    return s;
}
// Puts a CR before every LF, so each line of the fixture ends in CR LF.
std::string CrLf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Each fixture holds the same function in another layout. The layouts are fixed columns with no
// blank between values, D or lower-case exponents, CR LF endings, and stray line breaks before the
// closing -1. Others surround the function with foreign datasets or store it as binary in either
// byte order, in single precision, with explicit abscissas, or with a byte count that counts each
// complex value once.
TEST(UffFunctions, ReadsTheDeviationsOfRealFiles) {
    const std::string plain = "  1.000000000000E+00 -2.000000000000E+00  3.000000000000E+00 "
                              "-4.000000000000E+00\n  5.000000000000E+00 -6.000000000000E+00\n";
    // Placed both before and after the wanted function, so the reader must skip unknown datasets
    // without losing its place.
    const std::string other =
        // 151 header, 164 units, 15 nodes, 18 coordinate systems, 82 trace
        // lines, 55 data at nodes, and a number nobody knows.
        "    -1\n   151\nmodel\nNONE\nprogram\n01-JAN-26 00:00:00\n    -1\n"
        "    -1\n   164\n         1  SI: Meter (newton)         2\n"
        "  1.00000000000000000D+00  1.00000000000000000D+00  1.00000000000000000D+00\n"
        "  2.73150000000000000D+02\n    -1\n"
        "    -1\n    15\n         1         0         0         0  0.0000E+00  0.0000E+00  "
        "0.0000E+00\n"
        "    -1\n    -1\n    18\n         1         1         0         0         0\nCS\n    -1\n"
        "    -1\n    82\n         1         2         0\nline\n         1         2\n    -1\n"
        "    -1\n    55\nNONE\nNONE\nNONE\nNONE\nNONE\n         1         2         2         8    "
        "     2         3\n"
        "         2         4         0         1\n  1.00000E+02  1.00000E+00  0.00000E+00  "
        "1.00000E+00\n"
        "         1\n  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  "
        "0.00000E+00\n    -1\n"
        "    -1\n  9999\nwhatever\n-1.5\n    -1\n";
    // Name labels a failure through SCOPED_TRACE, and Text is the whole file content.
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"as laid out", Lf("    -1\n    58\n" + kHeader + plain + "    -1\n")},
        {"values run together (fixed columns)",
         "    -1\n    58\n" + kHeader +
             " 1.0000000000000E+00-2.0000000000000E+00 3.0000000000000E+00-4.0000000000000E+00\n"
             " 5.0000000000000E+00-6.0000000000000E+00\n    -1\n"},
        {"D exponents",
         "    -1\n    58\n" + kHeader +
             "  1.000000000000D+00 -2.000000000000D+00  3.000000000000D+00 -4.000000000000D+00\n"
             "  5.000000000000D+00 -6.000000000000D+00\n    -1\n"},
        {"lower case",
         "    -1\n    58\n" + kHeader +
             "  1.000000000000e+00 -2.000000000000d+00  3.000000000000e+00 -4.000000000000e+00\n"
             "  5.000000000000e+00 -6.000000000000e+00\n    -1\n"},
        {"CR LF line ends", CrLf("    -1\n    58\n" + kHeader + plain + "    -1\n")},
        {"stray LF before the delimiter", "    -1\n    58\n" + kHeader + plain + "\n    -1\n"},
        {"stray CR LF before the delimiter", "    -1\n    58\n" + kHeader + plain + "\r\n    -1\n"},
        {"other datasets skipped",
         other + "    -1\n    58\n" + kHeader + plain + "    -1\n" + other},
        {"binary, little-endian", Binary58(kHeader, Bytes({1, -2, 3, -4, 5, -6}, true, 8), true)},
        {"binary, big-endian, stray LF",
         "    -1\n" +
             Printf("%6d%c%6d%6d%12d%12d%6d%6d%12d%12d\n", 58, 'b', 2, 2, 11, 48, 0, 0, 0, 0) +
             kHeader + Bytes({1, -2, 3, -4, 5, -6}, false, 8) + "\n    -1\n"},
        {"binary, single precision", Binary58(Header(5, 3, 1, 0, 10, {1, 3, 2, 3}),
                                              Bytes({1, -2, 3, -4, 5, -6}, true, 4), true)},
        {"ASCII, uneven abscissa (E13.5, 2E20.12)",
         "    -1\n    58\n" + Header(6, 3, 0, 0, 0, {1, 3, 2, 3}) +
             "  0.00000E+00  1.000000000000E+00 -2.000000000000E+00\n"
             "  1.00000E+01  3.000000000000E+00 -4.000000000000E+00\n"
             "  2.00000E+01  5.000000000000E+00 -6.000000000000E+00\n    -1\n"},
        {"binary, uneven abscissa",
         Binary58(Header(6, 3, 0, 0, 0, {1, 3, 2, 3}),
                  Bytes({0, 1, -2, 10, 3, -4, 20, 5, -6}, false, 8), false)},
        {"binary, each complex value counted once (half the bytes)",
         Binary58(kHeader, Bytes({1, -2, 3, -4, 5, -6}, true, 8), true, 24)},
        {"binary, single precision, counted once",
         Binary58(Header(5, 3, 1, 0, 10, {1, 3, 2, 3}), Bytes({1, -2, 3, -4, 5, -6}, true, 4), true,
                  12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TUffFunction> f;
        // A throw ends the whole test here, because ASSERT returns from the test body, so later
        // cases are not tried.
        ASSERT_NO_THROW(f = Read(c.Text));
        ASSERT_EQ(f.size(), 1u);
        // Every layout must give the same identity fields; only the encoding of the data differs
        // between the cases.
        EXPECT_EQ(f[0].FunctionType, 4);
        EXPECT_EQ(f[0].ResponseNode, 1);
        EXPECT_EQ(f[0].ReferenceNode, 2);
        EXPECT_EQ(f[0].ReferenceDirection, 3);
        EXPECT_EQ(f[0].NumeratorType, 12);
        EXPECT_EQ(f[0].DenominatorType, 13);
        // Three points in each fixture, whether the abscissa is implied by start and step or
        // written out value by value.
        ASSERT_EQ(f[0].Points(), 3u);
        for (int k = 0; k < 3; ++k) {
            // The abscissa is 0, 10 and 20 in every case, evenly spaced or written out explicitly.
            EXPECT_DOUBLE_EQ(f[0].X(k), 10.0 * k);
            EXPECT_EQ(f[0].Values[k], kValues[k]) << "line " << k;
        }
    }
    // The readers of a file's other datasets pass over a function whose
    // complex values were counted once, as over any other.
    const std::string shape55 = "    -1\n    55\nmode\nNONE\nNONE\nNONE\nNONE\n"
                                "         1         3         2        11         5         3\n"
                                "         2         6         1         1\n"
                                " -1.00000E+01  6.28000E+02  0.00000E+00  0.00000E+00  "
                                "0.00000E+00  0.00000E+00\n"
                                "         5\n  1.00000E+00  0.00000E+00  0.00000E+00  "
                                "0.00000E+00  2.00000E+00 -1.00000E+00\n    -1\n";
    // The mode-shape reader walks past the binary function whose byte count is 24, half its 48
    // data bytes, and must still find the 55 dataset behind it.
    std::istringstream shapes(Binary58(kHeader, Bytes({1, -2, 3, -4, 5, -6}, true, 8), true, 24) +
                              shape55);
    EXPECT_EQ(ReadUffModeShapes(shapes).size(), 1u);
}

// Two functions in one file: seven real values of type 6 that the FRF filter drops, then the usual
// FRF.
TEST(UffFunctions, RealOrdinatesAndTheTypeFilter) {
    // Single-precision real values, 6E13.5, and a coherence (type 6) that
    // the FRF filter drops.
    const std::string text =
        "    -1\n    58\n" + Header(2, 7, 1, 5, 0.5, {}, 6, 0) +
        "  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00  6.00000E+00\n"
        "  7.00000E+00\n    -1\n" +
        "    -1\n    58\n" + kHeader +
        "  1.0E+00 -2.0E+00  3.0E+00 -4.0E+00  5.0E+00 -6.0E+00\n    -1\n";
    const auto all = Read(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].FunctionType, 6);
    // Real ordinates come back as complex values with a zero imaginary part.
    EXPECT_EQ(all[0].Values[6], cd(7, 0));
    // 8 is 5 + 6 × 0.5, the seventh abscissa of that evenly spaced record.
    EXPECT_DOUBLE_EQ(all[0].X(6), 8.0);
    // Type 4 keeps only the second function, found after the first is skipped.
    const auto frfs = Read(text, 4);
    ASSERT_EQ(frfs.size(), 1u);
    EXPECT_EQ(frfs[0].Values[2], kValues[2]);
}

// Reading each case must fail with a message containing the listed phrase. The counts of a
// trillion points and 999999999999 bytes are far beyond the few lines of text that follow them.
TEST(UffFunctions, RefusesMalformedRecordsBeforeAllocating) {
    const std::string values = "  1.0E+00 -2.0E+00  3.0E+00 -4.0E+00  5.0E+00 -6.0E+00\n";
    const struct {
        const char* Name;
        // For three double complex points, a binary count of 48 is full and 24 is the accepted
        // half; 40 and 16 are refused as too small.
        std::string Text;
        // In the "fewer values" case, four complex points need 8 values but the shared line holds
        // 6, so the message reads "6 values where its record 7 gives 8".
        const char* Message;
    } cases[] = {
        {"a trillion points",
         "    -1\n    58\n" + Header(6, 1000000000000LL, 1, 0, 1) + values + "    -1\n",
         "more than the rest of the file holds"},
        {"a binary byte count past the end",
         "    -1\n" +
             Printf("%6d%c%6d%6d%12d%12lld%6d%6d%12d%12d\n", 58, 'b', 1, 2, 11, 999999999999LL, 0,
                    0, 0, 0) +
             kHeader + Bytes({1, -2, 3, -4, 5, -6}, true, 8) + "    -1\n",
         "runs past the end"},
        {"a binary byte count half the points' with half the data",
         Binary58(kHeader, Bytes({1, -2, 3}, true, 8), true, 24) + Ascii58(kValues, 10),
         "too small for its points"},
        {"a binary byte count short by other than half",
         Binary58(kHeader, Bytes({1, -2, 3, -4, 5, -6}, true, 8), true, 40),
         "too small for its points"},
        {"a binary byte count a third of the points'",
         Binary58(kHeader, Bytes({1, -2, 3, -4, 5, -6}, true, 8), true, 16),
         "too small for its points"},
        {"fewer values than points",
         "    -1\n    58\n" + Header(6, 4, 1, 0, 1) + values + "    -1\n",
         "6 values where its record 7 gives 8"},
        {"more values than points",
         "    -1\n    58\n" + Header(6, 2, 1, 0, 1) + values + "    -1\n",
         "more values than its record 7 gives"},
        {"the file ends in the data", "    -1\n    58\n" + kHeader + values,
         "ends inside the data"},
        {"the file ends in the header", "    -1\n    58\nFRF\nNONE\n", "ends inside its header"},
        {"an unknown ordinate type",
         "    -1\n    58\n" + Header(3, 3, 1, 0, 1) + values + "    -1\n",
         "unknown ordinate data type 3"},
        {"a zero increment", "    -1\n    58\n" + Header(6, 3, 1, 0, 0) + values + "    -1\n",
         "increment must be a positive number"},
        {"a word that is no number",
         "    -1\n    58\n" + kHeader + "  1.0E+00 -2.0E+00 x.0E+00\n    -1\n", "not a number"},
        {"an uneven abscissa that goes back",
         "    -1\n    58\n" + Header(4, 2, 0, 0, 0) +
             "  1.00000E+00  1.0E+00  0.50000E+00  2.0E+00\n    -1\n",
         "abscissa does not increase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The returned text is searched for the phrase and printed in full when the phrase is
        // missing.
        const std::string e = ErrorOf([&] { Read(c.Text); });
        EXPECT_NE(e.find(c.Message), std::string::npos) << e;
    }
}

} // namespace
