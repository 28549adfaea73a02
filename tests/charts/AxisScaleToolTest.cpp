/*
 * Checks the tool that sets the left axis's range before each draw, on a chart and on a spectrum
 * chart. The tool follows the tool's mode and margins, holds the widest range in peak hold,
 * respects a zoom and the axis's automatic sides, and restarts when a spectrum switches between
 * linear and dB. The fixture's margins are 5 % below and 10 % above the data's range, so data 0..2
 * scales to -0.1..2.2.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ChartTestData.h"
#include "analysis/Signal.h"
#include "charts/AxisScaleTool.h"
#include "charts/FastLineSeries.h"
#include "charts/PointSeries.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "spectrum/SpectrumAnalyzer.h"

namespace {
// The axis starts fixed at -7..7, so any change to it is the tool's doing.
struct AxisScaleFixture : ::testing::Test {
    void SetUp() override {
        chart.resize(600, 400);
        tool.SetParentChart(&chart);
        tool.SetAxisID(caLeft);
        tool.SetUpperMargin(10);
        tool.SetLowerMargin(5);
        chart.LeftAxis().SetMinMax(-7, 7);
    }
    // Odd x take hi and even x take lo, so the series spans exactly lo..hi.
    void Data(double lo, double hi) {
        line.Clear();
        for (int i = 0; i <= 10; ++i)
            line.AddXY(i, lo + (hi - lo) * (i % 2));
        line.Refresh();
    }
    void ExpectRange(double lo, double hi) {
        EXPECT_NEAR(chart.LeftAxis().Minimum(), lo, 1e-12);
        EXPECT_NEAR(chart.LeftAxis().Maximum(), hi, 1e-12);
    }
    TChart chart;
    TFastLineSeries line{&chart};
    TAxisScaleTool tool;
};
} // namespace

TEST_F(AxisScaleFixture, ModesSetTheAxisBeforeEachDraw) {
    Data(0, 2);
    chart.Draw();
    ExpectRange(-7, 7); // amNone leaves the axis alone
    tool.SetAxisScaleMode(amAuto);
    chart.Draw();
    // Range 2: 5 % of it, 0.1, below 0 and 10 %, 0.2, above 2; the tool fixes the minimum, so it
    // is no longer automatic.
    ExpectRange(-0.1, 2.2);
    EXPECT_FALSE(chart.LeftAxis().AutomaticMinimum());

    tool.SetAxisScaleMode(amPeakHold);
    Data(0, 1);
    chart.Draw();
    Data(0, 0.5);
    chart.Draw();
    // The 0..1 draw is held through the narrower 0..0.5 draw: -0.05 and 1.1 come from range 1.
    ExpectRange(-0.05, 1.1);

    // A zoomed chart keeps the zoomed range.
    chart.ZoomRect(QRect(100, 100, 200, 100));
    const double zoomMin = chart.LeftAxis().Minimum();
    chart.Draw();
    EXPECT_EQ(chart.LeftAxis().Minimum(), zoomMin);
}

TEST_F(AxisScaleFixture, AutomaticAxisKeepsFollowingTheData) {
    chart.LeftAxis().SetAutomatic(true);
    for (TAxisScaleMode mode : {amAuto, amPeakHold}) {
        tool.SetAxisScaleMode(mode);
        Data(1, 3);
        chart.Draw();
        // An automatic axis is left to follow the data itself: no margins, and it stays automatic.
        ExpectRange(1, 3);
        EXPECT_TRUE(chart.LeftAxis().Automatic());
    }
    // One automatic side: only the fixed side is scaled.
    chart.LeftAxis().SetAutomaticMinimum(true);
    chart.LeftAxis().SetAutomaticMaximum(false);
    tool.SetAxisScaleMode(amAuto);
    chart.Draw();
    // Only the maximum is fixed: 3 + 10 % of range 2 = 3.2, while the automatic minimum stays at
    // the data's 1.
    ExpectRange(1, 3.2);
}

namespace {
// Counts before-draw events and passes each on, so the test can see how often the mark tool is
// refreshed.
struct CountingMarkTool : TSpectrumMarkTool {
    int BeforeDraws = 0;
    void ChartEvent(TChartToolEvent e) override {
        if (e == cteBeforeDraw) ++BeforeDraws;
        TSpectrumMarkTool::ChartEvent(e);
    }
};
} // namespace

TEST(AxisScaleSpectrum, LinearFloorAndDecibelSwitch) {
    TSpectrumChart chart;
    chart.resize(600, 400);
    TFastLineSeries line(&chart);
    TPointSeries marks(&chart);
    TSignal signal;
    signal.SetLength(256);
    signal.SetSamplingFrequency(256);
    for (int i = 0; i < 256; ++i)
        signal.Data()[i] = 1.0 + 2.0 * std::cos(2 * M_PI * 32 * i / 256.0);
    TSpectrumAnalyzer analyzer;
    analyzer.SetInput(&signal);
    TSpectrumLinkItem* item = chart.Spectrums()->AddItem();
    item->SetSeries(&line);
    item->SetInput(&analyzer);
    TAxisScaleTool tool;
    tool.SetParentChart(&chart);
    tool.SetAxisID(caLeft);
    tool.SetUpperMargin(10);
    tool.SetLowerMargin(5);
    tool.SetDataIsSpectrum(true);
    tool.SetAxisScaleMode(amPeakHold);
    CountingMarkTool mark;
    mark.SetParentChart(&chart);
    mark.SetSeries(&line);
    mark.SetMarkSeries(&marks);
    mark.SetCursorActive(false);
    chart.LeftAxis().SetMinMax(0, 1);

    analyzer.Update();
    chart.Draw();
    double lo, hi;
    chart.LeftAxis().CalcMinMax(lo, hi);
    // A linear spectrum's floor is moved to zero before the 5 % lower margin is taken from the
    // axis's range.
    EXPECT_NEAR(chart.LeftAxis().Minimum(), -0.05 * (hi - lo), 1e-9)
        << "a linear spectrum starts at zero";
    EXPECT_EQ(mark.BeforeDraws, 1);

    analyzer.SetLogarithmic(true);
    analyzer.Update();
    chart.Draw();
    // One draw plus one extra refresh from the linear-to-dB switch make three before-draw events
    // in all.
    EXPECT_EQ(mark.BeforeDraws, 3) << "the switch refreshes the mark tools once more";
    chart.LeftAxis().CalcMinMax(lo, hi);
    EXPECT_NEAR(chart.LeftAxis().Minimum(), lo - 0.05 * (hi - lo), 1e-9) << "held range restarted";
    EXPECT_NEAR(chart.LeftAxis().Maximum(), hi + 0.1 * (hi - lo), 1e-9);
    EXPECT_TRUE(tool.Scaler().RecordedLogarithmic());
}
