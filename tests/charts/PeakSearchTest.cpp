#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charts/PeakSearch.h"

// 1000 lines at 1 Hz over 500 pixels: two lines per pixel, half-width 3.
TEST(PeakSearch, WindowCoversThreeLinesEachSideWhenZoomedOut) {
    EXPECT_EQ(PeakSearchHalfWidth(1000, 0, 1000, 1.0, 500), 3);
    EXPECT_EQ(PeakSearchHalfWidth(1000, 0, 1000, 1.0, 2000), 0);
    EXPECT_EQ(PeakSearchHalfWidth(1000, 0, 1000, 1.0, 1000), 2); // 1.5 rounds to 2
    EXPECT_EQ(PeakSearchHalfWidth(1000, 0, 1000, 1.0, 0), 0);

    // Pointer at 100.7 Hz: k = 100, the window is lines 97..102.
    struct Case {
        int peakLine, found;
    };
    const Case cases[] = {{97, 97}, {102, 102}, {100, 100}, {96, -1}, {103, -1}};
    for (const Case& c : cases) {
        std::vector<double> a(1000, 1.0);
        for (int i = 0; i < 1000; ++i)
            a[i] = 1.0 + 0.001 * (i % 3);
        a[c.peakLine] = 10.0;
        const int k = int(std::trunc(100.7));
        const int line = FindPeakLine(a.data(), 1000, k, 0, 1000, 1.0, 500);
        if (c.found >= 0)
            EXPECT_EQ(line, c.found) << "peak at " << c.peakLine;
        else
            EXPECT_NE(line, c.peakLine) << "peak at " << c.peakLine << " is outside the window";
    }
}

TEST(PeakSearch, ClimbDecidesWhenZoomedIn) {
    // A slope rising to a local maximum at 130, a bigger peak at 90.
    std::vector<double> a(1000, 0.0);
    for (int i = 100; i <= 130; ++i)
        a[i] = i - 99;
    for (int i = 131; i < 160; ++i)
        a[i] = 160 - i;
    a[90] = 1000;
    EXPECT_EQ(FindPeakLine(a.data(), 1000, 110, 0, 1000, 1.0, 2000), 130);
    EXPECT_EQ(ClimbToPeak(a.data(), 1000, 150), 130);
    // Limited to the vector, then climbs.
    EXPECT_EQ(ClimbToPeak(a.data(), 1000, 5000), 999);
}

TEST(PeakSearch, FirstIndexWinsTiesAndNaNGivesLineZero) {
    std::vector<double> a(1000, 1.0);
    a[98] = a[101] = 5.0;
    EXPECT_EQ(FindPeakLine(a.data(), 1000, 100, 0, 1000, 1.0, 500), 98);
    std::vector<double> b(1000, NAN);
    EXPECT_EQ(FindPeakLine(b.data(), 1000, 100, 0, 1000, 1.0, 500), 0);
    // Near the end the window is cut to the vector.
    std::vector<double> c(1000, 1.0);
    c[999] = 3.0;
    EXPECT_EQ(FindPeakLine(c.data(), 1000, 998, 0, 1000, 1.0, 500), 999);
}
