/*
 * Checks FillSeriesPoints, which turns values sampled at x0 + i*dx into point arrays, and
 * DownSampleChunk, which picks how many values share one chunk. When down-sampling is allowed and
 * the chunk exceeds two values, each chunk gives its maximum, then its minimum, at one x.
 * Otherwise each finite value gives one point at its own x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charts/SeriesFill.h"

namespace {
std::vector<double> Ramp(int n) {
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = std::sin(0.37 * i) * (1 + i % 7);
    return y;
}
} // namespace

TEST(SeriesFill, DownSampleOnlyWhenChunksExceedTwoValues) {
    struct Case {
        int n, width, chunk, points;
    };
    // 4000 values on 500 px: c = 2, drawn whole. 10000: c = 6, 1667 chunks
    // (the last holding 4 values), two points each.
    const Case cases[] = {{4000, 500, 0, 4000},
                          {10000, 500, 6, 3334},
                          {1500, 500, 0, 1500},
                          {1501, 500, 0, 1501},
                          {100000, 500, 66, 2 * (100000 / 66 + 1)}};
    for (const Case& c : cases) {
        const std::vector<double> y = Ramp(c.n);
        std::vector<double> xs, ys;
        FillSeriesPoints(y.data(), c.n, 0.0, 1.0, true, c.width, xs, ys);
        // The cases fit a chunk of n / (3 * width), truncated, and returned as 0 when 2 or less:
        // 10000 / 1500 gives 6, 1501 / 1500 gives 1.
        EXPECT_EQ(DownSampleChunk(c.n, c.width), c.chunk) << "n=" << c.n;
        EXPECT_EQ(int(xs.size()), c.points) << "n=" << c.n;
        EXPECT_EQ(xs.size(), ys.size());
    }
}

TEST(SeriesFill, ChunksGiveMaximumThenMinimumAtChunkPosition) {
    const int n = 10000;
    std::vector<double> y = Ramp(n);
    y[6 * 100 + 2] = 50.0; // inside chunk 100
    y[6 * 100 + 5] = -50.0;
    std::vector<double> xs, ys;
    const double x0 = 2.0, dx = 0.5;
    FillSeriesPoints(y.data(), n, x0, dx, true, 500, xs, ys);
    const double xLast = x0 + (n - 1) * dx;
    // Chunk k sits at x0 + k * (xLast - x0) / 1667, so the chunks spread over the whole span;
    // chunk 100 gives point pair 200 and 201.
    EXPECT_DOUBLE_EQ(xs[200], x0 + 100 * (xLast - x0) / 1667);
    EXPECT_DOUBLE_EQ(xs[201], xs[200]);
    EXPECT_EQ(ys[200], 50.0);
    EXPECT_EQ(ys[201], -50.0);
    // The last chunk holds values 9996..9999.
    double hi = -1e9, lo = 1e9;
    for (int i = 9996; i < n; ++i)
        hi = std::max(hi, y[i]), lo = std::min(lo, y[i]);
    EXPECT_EQ(ys[3332], hi);
    EXPECT_EQ(ys[3333], lo);
}

TEST(SeriesFill, NonFiniteValuesAreSkippedAndPositionsKept) {
    std::vector<double> y{0, 1, 2, 3, 4, NAN, 6, INFINITY, 8, -INFINITY};
    // xs starts with 99 stale values and only 7 remain, so the call replaces the output rather
    // than appending to it.
    std::vector<double> xs(99, 7.0), ys;
    const double dx = 0.25;
    FillSeriesPoints(y.data(), int(y.size()), 0.0, dx, false, 500, xs, ys);
    ASSERT_EQ(xs.size(), 7u);
    const double expectX[] = {0, 1, 2, 3, 4, 6, 8};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(xs[i], expectX[i] * dx) << "point " << i;
        EXPECT_EQ(ys[i], expectX[i]) << "point " << i;
    }
}

TEST(SeriesFill, OnePointPerValueWithoutDownSampling) {
    // 32768 samples at 44100 Hz; spectrum lines at 0.67291259765625 Hz.
    const int n = 32768;
    std::vector<double> y(n, 1.0), xs, ys;
    FillSeriesPoints(y.data(), n, 0.0, 1.0 / 44100, false, 500, xs, ys);
    ASSERT_EQ(int(xs.size()), n);
    EXPECT_DOUBLE_EQ(xs.back(), 32767.0 / 44100);
    // 44100 / 65536, exact in binary, so each product k * hz can be compared for equality rather
    // than nearness.
    const double hz = 0.67291259765625;
    FillSeriesPoints(y.data(), n, 0.0, hz, false, 500, xs, ys);
    for (int k : {0, 1, 1000, n - 1})
        EXPECT_EQ(xs[k], k * hz) << "line " << k;
}
