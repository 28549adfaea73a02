#include <gtest/gtest.h>

#include <limits>

#include "charts/AxisScaler.h"

TEST(AxisScaler, AutoModeTargetsWithMargins) {
    struct Case {
        double dataMin, dataMax;
        bool spectrum, log;
        double lower, upper;
    };
    const Case cases[] = {
        {0, 2, false, false, -0.1, 2.2}, {0, 2, true, false, -0.1, 2.2},
        {1, 2, true, false, -0.05, 2.1}, // range from the data, floor moved to 0
        {1, 2, true, true, 0.95, 2.1},   // a dB axis keeps its own minimum
        {3, 3, false, false, 2.95, 3.1}, // constant data counts as range 1
    };
    for (const Case& c : cases) {
        TAxisScaler s;
        s.SetAxisScaleMode(amAuto);
        s.SetUpperMargin(10);
        s.SetLowerMargin(5);
        s.SetDataIsSpectrum(c.spectrum);
        const TAxisScaler::TStep r = s.Step(c.log, c.dataMin, c.dataMax, false, false);
        EXPECT_TRUE(r.ApplyMin && r.ApplyMax);
        EXPECT_NEAR(r.Min, c.lower, 1e-12) << "data " << c.dataMin << ".." << c.dataMax;
        EXPECT_NEAR(r.Max, c.upper, 1e-12) << "data " << c.dataMin << ".." << c.dataMax;
    }
}

TEST(AxisScaler, PeakHoldKeepsWidestRangeAndResets) {
    TAxisScaler s;
    s.SetAxisScaleMode(amPeakHold);
    s.SetUpperMargin(10);
    s.SetLowerMargin(5);
    TAxisScaler::TStep r = s.Step(false, 0, 1, false, false);
    r = s.Step(false, 0, 0.5, false, false);
    EXPECT_NEAR(r.Min, -0.05, 1e-12);
    EXPECT_NEAR(r.Max, 1.1, 1e-12);

    // A switch between linear and dB amplitude restarts the held range.
    s.SetDataIsSpectrum(true);
    r = s.Step(true, -80, -20, false, false);
    EXPECT_TRUE(s.RecordedLogarithmic());
    EXPECT_NEAR(r.Min, -83, 1e-9);
    EXPECT_NEAR(r.Max, -14, 1e-9);

    // Mode none resets and touches nothing.
    s.SetAxisScaleMode(amNone);
    r = s.Step(true, 0, 1, false, false);
    EXPECT_FALSE(r.ApplyMin || r.ApplyMax);
    EXPECT_GT(s.HeldMinimum(), 1e308);
    EXPECT_LT(s.HeldMaximum(), -1e308);
    EXPECT_LT(s.HeldMinimum(), std::numeric_limits<double>::max());
}

TEST(AxisScaler, AutomaticSidesAreNeverSet) {
    // One automatic side in peak hold: only the fixed side is held and set,
    // so the start values never reach the axis.
    TAxisScaler s;
    s.SetAxisScaleMode(amPeakHold);
    s.SetUpperMargin(10);
    s.SetLowerMargin(5);
    TAxisScaler::TStep r = s.Step(false, 0, 2, true, false);
    EXPECT_FALSE(r.ApplyMin);
    EXPECT_TRUE(r.ApplyMax);
    EXPECT_NEAR(r.Max, 2.2, 1e-12);
    r = s.Step(false, 0, 2, true, true);
    EXPECT_FALSE(r.ApplyMin || r.ApplyMax);
    s.SetAxisScaleMode(amAuto);
    r = s.Step(false, 0, 2, true, true);
    EXPECT_FALSE(r.ApplyMin || r.ApplyMax);
}
