#include "common/ScopedLocale.h"
#include "vec/NumberPattern.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct TCase {
    double Value;
    const char* Pattern;
    const char* Expected;
};

TEST(NumberPattern, PatternTable) {
    const TCase cases[] = {
        // '#' drops trailing zeros of the fraction, and the point when nothing follows it
        {0.7432, "0.###", "0.743"},
        {2.5, "0.###", "2.5"},
        {2.0, "0.###", "2"},
        {0.0, "0.###", "0"},
        {1234567.0, "0.###", "1234567"},
        // rounding at the last digit, half away from zero on the decimal value
        {0.0005, "0.###", "0.001"},
        {1.0005, "0.###", "1.001"},
        {2.675, "0.00", "2.68"},
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {9.9996, "0.###", "10"},
        {999.9999, "0.00#", "1000.00"},
        {0.49, "0", "0"},
        {0.5, "0", "1"},
        {-2.5, "0", "-3"},
        // '0' keeps digits; mixed "0.00#"
        {3.0, "0.00#", "3.00"},
        {3.1234, "0.00#", "3.123"},
        {3.1204, "0.00#", "3.12"},
        {7.0, "000", "007"},
        {12345.0, "00", "12345"},
        {0.5, "#.##", "0.5"},
        // no exponent for large or small magnitudes
        {1e20, "0.#", "100000000000000000000"},
        {1.5e-7, "0.000000000", "0.000000150"},
        {1e-9, "0.###", "0"},
        // a negative value that rounds to zero has no sign
        {-0.0001, "0.###", "0"},
        {-0.0, "0.0", "0.0"},
        // separate negative section with its own sign; positive one pads with a blank
        {1.25, " 0.######;-0.#######", " 1.25"},
        {-1.25, " 0.######;-0.#######", "-1.25"},
        {-0.123456789, " 0.######;-0.#######", "-0.1234568"},
        {-0.00000001, " 0.######;-0.#######", " 0"},
        {-3.0, "0.0;", "-3.0"},
        // literals before and after the digits; thousands separators ignored
        {12.345, "0.0 Hz", "12.3 Hz"},
        {-4.0, "(0.0)", "-(4.0)"},
        {1234567.0, "#,##0", "1234567"},
        // general format: 15 significant digits
        {0.1 + 0.2, "", "0.3"},
        {1.0 / 3.0, "", "0.333333333333333"},
        {123456789012.0, "", "123456789012"},
        {-2.5, "", "-2.5"},
        {0.0, "", "0"},
        {-0.0, "", "0"},
        {1e20, "", "1e+20"},
        {1.5, ";-0", "1.5"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.Value, c.Pattern), c.Expected)
            << "value " << c.Value << " pattern \"" << c.Pattern << "\"";
    }
}

TEST(NumberPattern, DecimalSeparatorIsTheCallers) {
    EXPECT_EQ(FormatNumber(3.25, "0.00#", ","), "3,25");
    EXPECT_EQ(FormatNumber(3.0, "0.###", ","), "3");
    EXPECT_EQ(FormatNumber(-0.5, " 0.#;-0.#", ","), "-0,5");
    EXPECT_EQ(FormatNumber(0.75, "", ","), "0,75");
    // separators of more than one byte (UTF-8) pass through whole
    EXPECT_EQ(FormatNumber(1.5, "0.0", "\xd9\xab"), "1\xd9\xab"
                                                    "5");
}

// The program runs in the user's locale (the toolkit sets it from the
// environment), so a decimal comma there must not leak into any pattern.
TEST(NumberPattern, TheProcessLocaleDoesNotChangeTheText) {
    TScopedLocale comma(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(comma.Ok());
    const TCase cases[] = {
        {2.5, "", "2.5"},      {-0.125, "", "-0.125"}, {1e-20, "", "1e-20"},
        {2.5, "0.00", "2.50"}, {1234.5, "0.#", "1234.5"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatNumber(c.Value, c.Pattern), c.Expected)
            << "value " << c.Value << " pattern \"" << c.Pattern << "\"";
    EXPECT_EQ(FormatNumber(2.5, "", ";"), "2;5");
}

TEST(NumberPattern, NonFiniteValues) {
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "0.###"), "INF");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), ""), "-INF");
    EXPECT_EQ(FormatNumber(std::nan(""), "0.00#"), "NAN");
}

} // namespace
