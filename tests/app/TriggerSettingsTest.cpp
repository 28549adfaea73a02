/*
 * Checks how DeriveLevels turns the percentage levels into sample thresholds against the given
 * positive and negative full scales, and what StartDefaults returns.
 */
#include "measure/TriggerSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerSettingsTest, LevelsFollowTheBitDepth) {
    // 10 % of 32767 is 3276.7, rounded to 3277; the negative threshold scales Neg by -LevelNeg %,
    // so a LevelNeg of +100 gives +2147483648, one past INT32_MAX, which is clamped.
    const struct {
        double Pos, Neg;
        int32_t LevelPos, LevelNeg;
        int32_t Above, Below;
    } cases[] = {
        {32767, -32768, 10, -100, 3277, -32768},
        {32767, -32768, 50, -50, 16384, -16384},  // 16383.5: ties go to even
        {32767, -32768, 100, 0, 32767, 0},
        {8388352, -8388608, 10, -100, 838835, -8388608},
        {2147483647, -2147483648.0, 100, -100, 2147483647, INT32_MIN},
        // A negative level with the wrong sign would pass full scale: clamped.
        {2147483647, -2147483648.0, 0, 100, 0, INT32_MAX},
    };
    for (const auto& c : cases) {
        TTriggerSettings s;
        s.LevelPos = c.LevelPos;
        s.LevelNeg = c.LevelNeg;
        s.DeriveLevels(c.Pos, c.Neg);
        EXPECT_EQ(s.AboveLevel, c.Above) << c.Pos << " " << c.LevelPos;
        EXPECT_EQ(s.BelowLevel, c.Below) << c.Neg << " " << c.LevelNeg;
    }
}

TEST(TriggerSettingsTest, StartDefaults) {
    const TTriggerSettings s = TTriggerSettings::StartDefaults();
    EXPECT_EQ(s.DelaySamples, 20);
    EXPECT_EQ(s.LevelPos, 10);
    EXPECT_EQ(s.LevelNeg, -100);
    EXPECT_EQ(s.DelayMs, 0.0);
    EXPECT_EQ(s.AboveLevel, 0);
    EXPECT_EQ(s.BelowLevel, 0);
}

} // namespace
