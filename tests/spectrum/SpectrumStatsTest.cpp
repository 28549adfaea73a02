/*
 * Checks the averaging statistics kept over successive spectra. Each test builds a TSpectrumStats
 * and sets its mode and counts, feeds one-line spectra through Accumulate, then reads back
 * AveragedSpectrum, Averaged and the spread lists. The Set helper writes the same value into
 * amplitude and phase, so each expectation holds for both vectors. The tests pin the defaults, the
 * recursive update rule of each mode, the changes that restart the count, the setters that clamp
 * or restart, and the non-recursive sum that only becomes a mean after FinishAverage.
 */
#include "spectrum/SpectrumStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A one-line spectrum reading value (phase alike) at the given rate.
void Set(TSpectrum& a, double value, int lines = 1, double rate = 1000) {
    // Length and rate are set before SetVal so the vectors already have the requested line count;
    // a changed length or rate is what the restart test feeds in.
    a.SetLength(lines);
    a.SetSamplingFrequency(rate);
    a.Amplt().SetVal(value);
    a.Phase().SetVal(value);
}

// One row of the recursive table: in lists the captured values and shown the expected line-0 value
// after each capture, for amplitude and phase alike.
struct Sequence {
    std::string name;
    TAveraging mode;
    uint32_t averages;
    int expDecay;
    std::vector<double> in, shown;
};

} // namespace

TEST(SpectrumStats, Defaults) {
    TSpectrumStats s;
    EXPECT_EQ(s.ExpDecay(), 5);
    EXPECT_EQ(s.Averaged(), 0u);
    EXPECT_EQ(s.Averages(), 30u);
    EXPECT_EQ(s.ConfidenceInterval(), 99);
    EXPECT_NEAR(s.ConfidenceFactor(), 2.5758293035489004, 1e-12);
    EXPECT_EQ(s.Averaging(), avNone);
    EXPECT_TRUE(s.Recursive());
    EXPECT_EQ(s.AveragedSpectrum().PhaseMode(), pm360);
}

TEST(SpectrumStats, RecursiveSequences) {
    // Worked rows: linear gives the running mean, 1 then (1+2)/2 then 2. The exponent mode with
    // decay 5 keeps 4/5 of the old value, 10 then 10*0.8 = 8 then 6.4. Peak and decay follows the
    // same fall until a capture above it (9 > 6.4) takes over. With avPeakHoldInf the held 10 is
    // still shown at capture 4 when Averages is 2, but only through capture 2 when Averages is 0,
    // while a rising value is taken at once.
    std::vector<Sequence> cases = {
        {"linear inf", avLinearInf, 30, 5, {1, 2, 3}, {1, 1.5, 2}},
        {"exponent", avExponentInf, 30, 5, {10, 0, 0}, {10, 8, 6.4}},
        {"peak hold inf, 2", avPeakHoldInf, 2, 5, {10, 1, 1, 1, 1}, {10, 10, 10, 10, 1}},
        {"peak hold inf, 0", avPeakHoldInf, 0, 5, {10, 1, 1}, {10, 10, 1}},
        {"peak hold inf rises", avPeakHoldInf, 5, 5, {1, 3, 2}, {1, 3, 3}},
        {"peak and decay", avPeakAndDecay, 30, 5, {10, 0, 0, 9}, {10, 8, 6.4, 9}},
        {"peak hold", avPeakHold, 30, 5, {2, 5, 1}, {2, 5, 5}},
        {"none", avNone, 30, 5, {1, 2}, {0, 0}},
    };
    for (const auto& c : cases) {
        TSpectrumStats stats;
        stats.SetAveraging(c.mode);
        stats.SetAverages(c.averages);
        stats.SetExpDecay(c.expDecay);
        TSpectrum a;
        for (size_t i = 0; i < c.in.size(); ++i) {
            Set(a, c.in[i]);
            stats.Accumulate(a);
            // avNone leaves the count at zero, so its shown values are never compared.
            if (c.mode == avNone) {
                EXPECT_EQ(stats.Averaged(), 0u) << c.name;
                continue;
            }
            EXPECT_NEAR(stats.AveragedSpectrum().Amplt()[0], c.shown[i], 1e-12)
                << c.name << " capture " << i;
            EXPECT_NEAR(stats.AveragedSpectrum().Phase()[0], c.shown[i], 1e-12)
                << c.name << " phase, capture " << i;
            // Every other mode counts each capture, including the peak-hold rows whose held value
            // gets replaced.
            EXPECT_EQ(stats.Averaged(), i + 1) << c.name;
        }
    }
}

// A complex averaging mode is not averaged by Accumulate here: the count stays zero.
TEST(SpectrumStats, ComplexModesAreLeftToTheAnalyser) {
    TSpectrumStats stats;
    stats.SetAveraging(avCplxLinearInf);
    TSpectrum a;
    Set(a, 4);
    stats.Accumulate(a);
    EXPECT_EQ(stats.Averaged(), 0u);
}

// Setting the same averaging kind keeps the count, while a capture with another line count or
// sampling rate starts a fresh average from that capture.
TEST(SpectrumStats, RestartsOnChangeOfKindLengthOrRate) {
    TSpectrumStats stats;
    TSpectrum a;
    stats.SetAveraging(avLinearInf);
    Set(a, 2);
    stats.Accumulate(a);
    Set(a, 4);
    stats.Accumulate(a);
    ASSERT_EQ(stats.Averaged(), 2u);

    stats.SetAveraging(avLinearInf); // same kind: kept
    EXPECT_EQ(stats.Averaged(), 2u);

    struct Change {
        std::string name;
        int lines;
        double rate;
    } changes[] = {{"length", 2, 1000}, {"rate", 2, 2000}};
    for (const auto& c : changes) {
        Set(a, 9, c.lines, c.rate);
        stats.Accumulate(a);
        EXPECT_EQ(stats.Averaged(), 1u) << c.name;
        EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 9) << c.name;
        EXPECT_EQ(stats.AveragedSpectrum().SamplingFrequency(), c.rate) << c.name;
        Set(a, 1, c.lines, c.rate);
        stats.Accumulate(a);
        // The mean of 9 and 1 is 5, so the earlier captures 2 and 4 no longer count.
        EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 5) << c.name;
    }

    // A new kind starts over: the next capture is held as it is.
    stats.SetAveraging(avPeakHoldInf);
    EXPECT_EQ(stats.Averaged(), 0u);
    Set(a, 3, 2, 2000);
    stats.Accumulate(a);
    EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 3);

    // The phase vector vanishing (PhaseMode switched off) restarts as well.
    a.SetPhaseMode(pmIgnore);
    a.Phase().SetLength(0);
    stats.Accumulate(a);
    // Averaged is 1 because the phase-less capture begins a new average instead of becoming the
    // second.
    EXPECT_EQ(stats.Averaged(), 1u);
}

TEST(SpectrumStats, ResetClearsPeakHold) {
    TSpectrumStats stats;
    stats.SetAveraging(avPeakHoldInf);
    TSpectrum a;
    Set(a, 10);
    stats.Accumulate(a);
    stats.Reset();
    EXPECT_EQ(stats.Averaged(), 0u);
    // Reset clears the stored line to 0, so the later capture of 1 is held even though it is below
    // the earlier 10.
    EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 0);
    Set(a, 1);
    stats.Accumulate(a);
    EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 1);
}

TEST(SpectrumStats, SettersRestartOrClamp) {
    TSpectrumStats s;
    s.SetAveraged(7);
    // Setting the decay it already has keeps the count.
    s.SetExpDecay(5);
    EXPECT_EQ(s.Averaged(), 7u);
    // 0 is clamped to 1 and, being a change, resets Averaged.
    s.SetExpDecay(0);
    EXPECT_EQ(s.ExpDecay(), 1);
    EXPECT_EQ(s.Averaged(), 0u);
    s.SetAveraged(7);
    // Switching the standard deviation on restarts the count; switching it off below keeps it.
    s.SetCalcStdDev(true);
    EXPECT_EQ(s.Averaged(), 0u);
    s.SetAveraged(7);
    s.SetCalcStdDev(false);
    EXPECT_EQ(s.Averaged(), 7u);

    struct {
        double in, stored, factor;
    } cases[] = {
        {200, 99.99999, 5.326723886}, {0, 1, 0.012533469508069}, {95, 95, 1.959963984540054}};
    for (auto c : cases) {
        s.SetConfidenceInterval(c.in);
        EXPECT_EQ(s.ConfidenceInterval(), c.stored) << c.in;
        EXPECT_NEAR(s.ConfidenceFactor(), c.factor, 1e-8) << c.in;
    }
}

// Non-recursive mode sums captures: 2+4+9 = 15 until FinishAverage divides by the count 3, giving
// 5.
TEST(SpectrumStats, SummingStepAndSpread) {
    TSpectrumStats stats;
    stats.SetAveraging(avLinearInf);
    stats.SetRecursive(false);
    stats.SetCalcStdDev(true);
    stats.SetCalcLimits(true);
    TSpectrum a;
    for (double v : {2.0, 4.0, 9.0}) {
        Set(a, v);
        stats.Accumulate(a);
    }
    EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 15); // a sum until finished
    stats.FinishAverage();
    EXPECT_EQ(stats.AveragedSpectrum().Amplt()[0], 5);
    // Sample standard deviation of 2, 4, 9 is sqrt(13).
    ASSERT_EQ(stats.StdDev().Count(), 2);
    EXPECT_NEAR(stats.StdDev()[0][0], std::sqrt(13.0), 1e-12);
    // The default 99 % two-sided interval: 2.5758293... standard deviations.
    EXPECT_NEAR(stats.UpperLimit()[0][0], 5 + 2.5758293035489004 * std::sqrt(13.0), 1e-12);
    // The limits are the mean plus or minus the factor times the spread, 5 ± 2.5758 × sqrt(13).
    EXPECT_NEAR(stats.LowerLimit()[1][0], 5 - 2.5758293035489004 * std::sqrt(13.0), 1e-12);

    // Recursive: the spread follows each step.
    TSpectrumStats rec;
    rec.SetAveraging(avLinearInf);
    rec.SetCalcStdDev(true);
    for (double v : {2.0, 4.0, 9.0}) {
        Set(a, v);
        rec.Accumulate(a);
    }
    // The recursive update reaches the same sample deviation as the summed one.
    EXPECT_NEAR(rec.StdDev()[0][0], std::sqrt(13.0), 1e-12);

    // Without CalcStdDev the lists are emptied.
    rec.SetCalcStdDev(false);
    rec.Accumulate(a);
    EXPECT_EQ(rec.StdDev().Count(), 0);
}

TEST(SpectrumStats, AveragedCountWraps) {
    TSpectrumStats stats;
    stats.SetAveraging(avLinearInf);
    TSpectrum a;
    Set(a, 1);
    stats.Accumulate(a);
    stats.SetAveraged(4294967295u);
    stats.Accumulate(a);
    // The count is a 32-bit unsigned value, so one more capture after 4294967295 wraps it to 0.
    EXPECT_EQ(stats.Averaged(), 0u);
}
