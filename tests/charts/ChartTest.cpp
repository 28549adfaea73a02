/*
 * Checks the chart's automatic axes and pixel conversion and the coalescing of repaint requests.
 * It also checks rubber-band zoom and its undo, how far a colour line can be dragged, and that
 * series, tools and chart may be destroyed in any order. The fixture draws a line from (0,0) to
 * (10,5) once and drains the event queue, so draw counts start from a quiet chart.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "charts/Chart.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/PointSeries.h"
#include "charts/SeriesTool.h"

namespace {
// A chart 600x400 with a line from (0,0) to (10,5).
struct ChartFixture : ::testing::Test {
    void SetUp() override {
        chart.resize(600, 400);
        line = std::make_unique<TFastLineSeries>(&chart);
        for (int i = 0; i <= 10; ++i)
            line->AddXY(i, i / 2.0);
        line->Refresh();
        chart.Draw();
        // Draining here keeps a repaint queued by the setup draw from adding to the counts the
        // tests take.
        QCoreApplication::processEvents(); // nothing queued is left over
    }
    TChart chart;
    std::unique_ptr<TFastLineSeries> line;
};

// Asks for a repaint on every draw, which would loop if a request made during a draw were
// honoured.
struct RepaintingTool : TChartTool {
    void ChartEvent(TChartToolEvent e) override {
        if (e == cteBeforeDraw) ParentChart()->Repaint();
    }
};
} // namespace

TEST_F(ChartFixture, AutomaticAxesFollowDataAndConvertPixels) {
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 10.0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 5.0);
    TChartAxis& x = chart.BottomAxis();
    EXPECT_GT(x.IAxisSize(), 400);
    EXPECT_NEAR(x.CalcPosPoint(x.CalcPosValue(3.25)), 3.25, 1e-9);
    EXPECT_LT(x.CalcPosValue(0), x.CalcPosValue(10));

    // A fixed range is ordered and stops being automatic.
    x.SetMinMax(8, 2);
    EXPECT_EQ(x.Minimum(), 2.0);
    EXPECT_EQ(x.Maximum(), 8.0);
    EXPECT_FALSE(x.AutomaticMinimum() || x.AutomaticMaximum());
    // An empty range is widened, so the axis still has a span to map pixels onto.
    x.SetMinMax(3, 3);
    EXPECT_GT(x.Maximum(), x.Minimum());
}

TEST_F(ChartFixture, RepaintRequestsWhileDrawingAreIgnored) {
    RepaintingTool tool;
    tool.SetParentChart(&chart);
    const int before = chart.DrawCount();
    chart.Draw();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Two rounds of events yield only the one explicit draw: the request made inside it was
    // dropped.
    EXPECT_EQ(chart.DrawCount(), before + 1);
    // Outside a draw a request is honoured once, however often it is made.
    tool.SetActive(false);
    chart.Repaint();
    chart.Repaint();
    QCoreApplication::processEvents();
    // The two requests are merged into one draw.
    EXPECT_EQ(chart.DrawCount(), before + 2);
}

TEST_F(ChartFixture, RectangleZoomsAndReverseDragUndoes) {
    TChartAxis& x = chart.BottomAxis();
    // Value 4 maps above value 1 on the left axis, so this drag runs from top-left to
    // bottom-right, which zooms.
    const int x1 = int(x.CalcPosValue(2)), x2 = int(x.CalcPosValue(6));
    const int y1 = int(chart.LeftAxis().CalcPosValue(4)),
              y2 = int(chart.LeftAxis().CalcPosValue(1));
    chart.MouseDown(mbLeft, ssLeft, x1, y1);
    chart.MouseMove(ssLeft, x2, y2);
    chart.MouseUp(mbLeft, 0, x2, y2);
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(x.Minimum(), 2, 0.05);
    EXPECT_NEAR(x.Maximum(), 6, 0.05);
    chart.Draw(); // a zoomed axis keeps its range through draws
    EXPECT_NEAR(x.Maximum(), 6, 0.05);

    // A click (no drag) changes nothing.
    chart.MouseDown(mbLeft, ssLeft, x1, y1);
    // A one-pixel move counts as a click and leaves the zoom in place.
    chart.MouseUp(mbLeft, 0, x1 + 1, y1);
    EXPECT_TRUE(chart.Zoomed());

    // Dragging from bottom-right back to top-left undoes the zoom and makes the axis automatic
    // again, back to 0..10 on the next draw.
    chart.MouseDown(mbLeft, ssLeft, x2, y2);
    chart.MouseUp(mbLeft, 0, x1, y1);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_TRUE(x.Automatic());
    chart.Draw();
    EXPECT_EQ(x.Maximum(), 10.0);
}

TEST_F(ChartFixture, ColourLineDragsWithinOrPastTheAxis) {
    for (bool noLimit : {false, true}) {
        TColorLineTool marker;
        marker.SetParentChart(&chart);
        marker.SetAxisID(caBottom);
        marker.SetValue(5);
        marker.SetNoLimitDrag(noLimit);
        int drags = 0, ends = 0;
        marker.OnDragLine = [&](TColorLineTool*) { ++drags; };
        marker.OnEndDragLine = [&](TColorLineTool*) { ++ends; };
        chart.Draw();
        TChartAxis& x = chart.BottomAxis();
        // The 0.5 rounds the line's pixel, so the press lands on the line and grabs it instead of
        // starting a zoom.
        const int px = int(x.CalcPosValue(5) + 0.5), y = int(chart.LeftAxis().CalcPosValue(2));
        // 40 px beyond the axis's end at 10.
        const int past = int(x.CalcPosValue(10)) + 40;
        chart.MouseDown(mbLeft, ssLeft, px, y);
        chart.MouseMove(ssLeft, int(x.CalcPosValue(7)), y);
        chart.MouseMove(ssLeft, past, y);
        chart.MouseUp(mbLeft, 0, past, y);
        EXPECT_GT(drags, 0);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(chart.Zoomed()) << "dragging the line must not zoom";
        // Without the no-limit flag, the value is clamped at the axis maximum; with it, the line
        // follows the mouse past it.
        if (noLimit)
            EXPECT_GT(marker.Value(), 10.0);
        else
            EXPECT_EQ(marker.Value(), 10.0);
    }
}

TEST_F(ChartFixture, DestroyedSeriesLeavesToolsAndChart) {
    TSeriesTool tool;
    tool.SetParentChart(&chart);
    tool.SetSeries(line.get());
    auto points = std::make_unique<TPointSeries>(&chart);
    EXPECT_EQ(chart.SeriesCount(), 2);
    // Moving the line to the end puts it after the point series, at index 1.
    chart.MoveSeriesToEnd(line.get());
    EXPECT_EQ(chart.Series(1), line.get());
    line.reset();
    // Destroying the series clears the tool's reference to it and removes it from the chart.
    EXPECT_EQ(tool.Series(), nullptr);
    EXPECT_EQ(chart.SeriesCount(), 1);
    chart.Draw(); // still draws
}

TEST(ChartLifetime, ChartMayGoBeforeItsSeriesAndTools) {
    auto chart = std::make_unique<TChart>();
    TFastLineSeries line(chart.get());
    TColorBandTool band;
    band.SetParentChart(chart.get());
    band.SetAxisID(caBottom);
    chart.reset();
    // Destroying the chart first clears the parent pointer of both the series and the tool.
    EXPECT_EQ(line.ParentChart(), nullptr);
    EXPECT_EQ(band.ParentChart(), nullptr);
}
