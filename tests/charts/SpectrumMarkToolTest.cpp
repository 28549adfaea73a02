/*
 * Drives the spectrum mark tool on a spectrum chart through the chart's mouse calls and checks
 * what clicks commit to the spectrum's marks, how the cursor changes and restores the axes, and
 * how committed marks appear as point labels, axis mark labels and callouts. The fixture links a
 * line series to the analyzer, gives the tool that series plus a point series for marks, and draws
 * twice so pixel positions are settled before any test. Px turns a frequency into a pixel column
 * and Click moves, presses and releases there. A last test sends real Qt mouse events to see that
 * an error reaches OnError instead of escaping.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>

#include "ChartTestData.h"
#include "charts/AxisMarkLabels.h"
#include "charts/FastLineSeries.h"
#include "charts/MarkCallout.h"
#include "charts/PointSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "spectrum/SpectrumAnalyzer.h"

namespace {
// A spectrum chart set up as the main window's, with peaks at 50, 1000 and
// 1100 Hz on 4096 lines.
struct MarkToolFixture : ::testing::Test {
    void SetUp() override {
        chart.resize(1000, 400);
        FillPeaks(spectrum, 4096, {{50, 5}, {1000, 9}, {1100, 7}});
        TSpectrumLinkItem* item = chart.Spectrums()->AddItem();
        item->SetSeries(&line);
        item->SetInput(&spectrum);
        chart.UpdateAllItems();
        chart.BottomAxis().SetTitleCaption("Frequency (Hz)");
        tool.SetParentChart(&chart);
        tool.SetSeries(&line);
        tool.SetMarkSeries(&points);
        tool.SetCursorActive(false);
        // Counts OnAfterMarkPeak, whose sender must be the tool rather than the chart.
        chart.OnAfterMarkPeak = [this](TObject* sender) {
            EXPECT_EQ(sender, static_cast<TObject*>(&tool));
            ++afterMarkPeak;
        };
        chart.Draw();
        chart.Draw(); // the layout settles once the axes know their length
    }
    // Rounds the axis position of a frequency to the nearest whole pixel.
    int Px(double f) { return int(chart.BottomAxis().CalcPosValue(f) + 0.5); }
    // The move places the pointer before the press; the release comes at the same point, and extra
    // adds flags such as ssDouble.
    void Click(int x, TShiftState extra = 0) {
        chart.MouseMove(0, x, 200);
        chart.MouseDown(mbLeft, ssLeft | extra, x, 200);
        chart.MouseUp(mbLeft, 0, x, 200);
    }
    TSpectrumChart chart;
    TFastLineSeries line{&chart};
    TPointSeries points{&chart};
    TSpectrumAnalyzer spectrum;
    TSpectrumMarkTool tool;
    int afterMarkPeak = 0;
};
} // namespace

TEST_F(MarkToolFixture, OnlySpectrumChartsTakeTheTool) {
    TSignalChart other;
    TSpectrumMarkTool t;
    try {
        // A chart of another kind is refused with this text and the tool stays without a parent.
        t.SetParentChart(&other);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TSpectrumChart type required!");
    }
    EXPECT_EQ(t.ParentChart(), nullptr);
    // The fixture's tool reaches its spectrum through the item whose series is the tool's line
    // series.
    EXPECT_EQ(tool.FindSpectrum(), &spectrum);
}

TEST_F(MarkToolFixture, ClickCommitsDragDoesNotDoubleClickClears) {
    tool.SetCursorActive(true);
    // Clicking at 1001 Hz snaps to the 1000 Hz peak, and OnAfterMarkPeak fires once.
    Click(Px(1001));
    EXPECT_EQ(MarkFreqs(spectrum), std::vector<double>{1000});
    EXPECT_EQ(afterMarkPeak, 1);

    const int x = Px(1100);
    chart.MouseMove(0, x, 200);
    chart.MouseDown(mbLeft, ssLeft, x, 200);
    // Releasing 10 pixels from the press makes a drag, which commits nothing and fires no event.
    chart.MouseUp(mbLeft, 0, x + 10, 200);
    EXPECT_EQ(spectrum.Marks().Count(), 1) << "a drag commits nothing";

    // The first click of a double click toggles its mark on, the second clears.
    Click(x);
    EXPECT_EQ(spectrum.Marks().Count(), 2);
    Click(x, ssDouble);
    EXPECT_EQ(spectrum.Marks().Count(), 0);
    // Three events: the 1000 Hz click, the 1100 Hz click and the double click; the drag added
    // none.
    EXPECT_EQ(afterMarkPeak, 3);

    // With the cursor off clicks mark nothing.
    tool.SetCursorActive(false);
    Click(Px(1001));
    EXPECT_EQ(spectrum.Marks().Count(), 0);
}

TEST_F(MarkToolFixture, CursorChangesAxesAndRestoresThemWhenNoMarksRemain) {
    TChartAxis& bottom = chart.BottomAxis();
    TChartAxis& left = chart.LeftAxis();
    bottom.SetLabelsSeparation(15);
    bottom.SetGridVisible(false);
    tool.SetCursorActive(true);
    // Turning the cursor on zeroes the label separation, shows the bottom grid and hides the left
    // grid and the minor ticks.
    EXPECT_EQ(bottom.LabelsSeparation(), 0);
    EXPECT_TRUE(bottom.GridVisible());
    EXPECT_FALSE(left.GridVisible());
    EXPECT_FALSE(bottom.MinorTicksVisible());

    Click(Px(1001));
    tool.SetCursorActive(false);
    EXPECT_EQ(bottom.LabelsSeparation(), 0) << "committed marks keep the cursor's axes";
    EXPECT_FALSE(left.GridVisible());
    EXPECT_EQ(points.Count(), 0) << "no tentative marks with the cursor off";

    chart.Draw(); // committed marks are shown again before each draw
    EXPECT_EQ(points.Count(), 1);
    tool.SetCursorActive(true);
    // The double click clears the only mark, so turning the cursor off now brings back all four
    // earlier settings.
    Click(Px(1001), ssDouble);
    tool.SetCursorActive(false);
    EXPECT_EQ(bottom.LabelsSeparation(), 15);
    EXPECT_FALSE(bottom.GridVisible());
    EXPECT_TRUE(left.GridVisible());
    EXPECT_TRUE(bottom.MinorTicksVisible());
}

TEST_F(MarkToolFixture, CommittedMarksShowTextsAndShiftTheAxisTitle) {
    tool.SetCursorActive(true);
    // Marks at 1000 and 50 Hz; they come out ordered by frequency whatever the click order.
    Click(Px(1001));
    Click(Px(51));
    tool.SetCursorActive(false);
    chart.Draw();
    ASSERT_EQ(points.Count(), 2);
    EXPECT_EQ(points.Labels()[0], "50.00");
    // The leading "\r" puts the second label on a second row; the mark texts are the peak
    // amplitudes 5 and 9.
    EXPECT_EQ(points.Labels()[1], "\r1000.00");
    EXPECT_EQ(points.MarkText(0), "5.00");
    EXPECT_EQ(points.MarkText(1), "9.00");
    // While marks are shown the title gets a leading "\r" and a negative size; ClearMarks below
    // undoes both.
    EXPECT_EQ(chart.BottomAxis().TitleCaption(), "\rFrequency (Hz)");
    EXPECT_LT(chart.BottomAxis().TitleSize(), 0);
    // The frequency axis keeps its scale and shows the marks' frequencies
    // beside it, alternating between two rows.
    EXPECT_FALSE(chart.xAxis->ticker().dynamicCast<QCPAxisTickerText>());
    EXPECT_GE(chart.xAxis->tickVectorLabels().size(), 3);
    const TAxisMarkLabels* marks = chart.BottomAxis().MarkLabels();
    // Axis mark entries alternate rows in order: 50 Hz on row 0, 1000 Hz on row 1.
    ASSERT_EQ(marks->Entries().size(), 2u);
    EXPECT_EQ(marks->Entries()[0].Text, "50.00");
    EXPECT_EQ(marks->Entries()[0].Row, 0);
    EXPECT_EQ(marks->Entries()[1].Text, "1000.00");
    EXPECT_EQ(marks->Entries()[1].Row, 1);

    tool.ClearMarks();
    EXPECT_EQ(chart.BottomAxis().TitleCaption(), "Frequency (Hz)");
    EXPECT_EQ(chart.BottomAxis().TitleSize(), 0);
    EXPECT_EQ(tool.MarkCount(), 0);
    chart.Draw();
    // After a draw with no marks the axis holds no mark labels.
    EXPECT_TRUE(marks->Entries().empty());
}

// With log frequency and a mark, the scale still reads in decades and the
// mark's frequency stands below the scale labels, whole, above the title.
TEST_F(MarkToolFixture, LogFrequencyAxisWithAMarkKeepsItsDecades) {
    TChartAxis& bottom = chart.BottomAxis();
    // On the log axis two draws settle the layout before the click and two more after the pointer
    // moves to 60 Hz.
    bottom.SetLabelsSeparation(5);
    bottom.SetLogarithmic(true);
    tool.SetCursorActive(true);
    chart.Draw();
    chart.Draw();
    Click(Px(1001));
    ASSERT_EQ(tool.MarkCount(), 1);
    chart.MouseMove(0, Px(60), 200);
    chart.Draw();
    chart.Draw();

    EXPECT_DOUBLE_EQ(chart.xAxis->range().lower, 1.0) << "the first line above 0 Hz";
    QStringList labels;
    for (const QString& l : chart.xAxis->tickVectorLabels())
        labels << l;
    for (const char* decade : {"1", "10", "100", "1000"})
        EXPECT_TRUE(labels.contains(decade)) << decade << " in " << labels.join(' ').toStdString();

    const TAxisMarkLabels* marks = bottom.MarkLabels();
    std::size_t at = marks->Entries().size();
    // Finds the committed mark's entry by its text; at stays past the end if none matches.
    for (std::size_t i = 0; i < marks->Entries().size(); ++i)
        if (marks->Entries()[i].Text == "1000.00") at = i;
    ASSERT_LT(at, marks->Entries().size());
    const QRectF text = marks->DrawnRects()[at];
    const QRect plot = chart.axisRect()->rect();
    const int labelHeight = QFontMetrics(chart.xAxis->tickLabelFont()).height();
    // The label must clear the plot's bottom by more than one tick-label line, be centred within a
    // pixel on 1000 Hz and end more than one line above the chart's bottom.
    EXPECT_GT(text.top(), plot.bottom() + labelHeight) << "below the scale labels";
    EXPECT_NEAR(text.center().x(), chart.xAxis->coordToPixel(1000), 1.0);
    EXPECT_LT(text.bottom(), chart.height() - labelHeight) << "room left for the title";
}

// A mark on the highest point of a fixed scale keeps its value inside the
// plot (beside the point, as there is no room above it).
TEST_F(MarkToolFixture, CalloutOfAMarkAtTheTopStaysInside) {
    // A fixed scale whose top equals the 9.0 peak, so the mark sits on the plot's upper edge.
    chart.LeftAxis().SetMinMax(0, 9);
    tool.SetCursorActive(true);
    Click(Px(1001));
    tool.SetCursorActive(false);
    chart.Draw();
    ASSERT_EQ(points.Count(), 1);
    ASSERT_EQ(points.YValues()[0], 9.0);
    ASSERT_EQ(points.MarkItems().size(), 1u);
    const QRectF callout = points.MarkItems()[0]->DrawnRect();
    const QRectF plot = chart.axisRect()->rect();
    EXPECT_FALSE(callout.isEmpty());
    // The callout's drawn rectangle must lie wholly inside the plot rectangle.
    EXPECT_TRUE(plot.contains(callout)) << callout.top() << " above " << plot.top();
}

TEST_F(MarkToolFixture, CursorFollowsPointerBeforeEachDraw) {
    tool.SetCursorActive(true);
    // 1099 Hz climbs to the 1100 Hz peak; the candidate is a point of the mark series, which is
    // the chart's last series.
    chart.MouseMove(0, Px(1099), 200);
    chart.Draw();
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(points.XValues()[0], 1100.0);
    EXPECT_EQ(chart.Series(chart.SeriesCount() - 1), &points) << "marks are drawn on top";
    // New data under a still pointer: the candidate follows it.
    FillPeaks(spectrum, 4096, {{1102, 9}});
    chart.UpdateAllItems();
    // No mouse event in between: the draw alone moves the candidate from 1100 to 1102 Hz.
    chart.Draw();
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(points.XValues()[0], 1102.0);
}

TEST_F(MarkToolFixture, DestroyedMarkSeriesDetachesTheTool) {
    auto extra = std::make_unique<TPointSeries>(&chart);
    // The tool takes a series owned elsewhere; destroying it clears the tool's pointer.
    tool.SetMarkSeries(extra.get());
    extra.reset();
    EXPECT_EQ(tool.MarkSeries(), nullptr);
    tool.SetCursorActive(true);
    // Without a mark series clicks are ignored, so nothing throws and no mark appears; the draw
    // below must also go through.
    EXPECT_NO_THROW(Click(Px(1001)));
    EXPECT_EQ(spectrum.Marks().Count(), 0) << "without a mark series the mouse is ignored";
    chart.Draw();
}

TEST(MarkToolErrors, UnsupportedPeakFilterReportsAndLeavesNoMark) {
    // Through real mouse events: the error is reported, never thrown out of
    // the event handler, and the mark it was for is not left behind.
    TSpectrumChart chart;
    chart.resize(800, 300);
    TFastLineSeries line(&chart);
    TPointSeries points(&chart);
    TSpectrum spectrum; // a plain spectrum has no peak filter
    FillPeaks(spectrum, 1024, {{300, 4}});
    TSpectrumLinkItem* item = chart.Spectrums()->AddItem();
    item->SetSeries(&line);
    item->SetInput(&spectrum);
    chart.UpdateAllItems();
    TSpectrumMarkTool tool;
    tool.SetParentChart(&chart);
    tool.SetSeries(&line);
    tool.SetMarkSeries(&points);
    // A plain TSpectrum with peak filter mode on: the click asks for a peak filter the spectrum
    // lacks.
    tool.SetPeakFilterMode(true);
    std::string error;
    // OnError receives the message, so it does not leave the event handler.
    chart.OnError = [&](TChart*, const std::exception& e) { error = e.what(); };
    chart.Draw();
    chart.Draw();
    const QPointF at(chart.BottomAxis().CalcPosValue(300), 150);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Move, press and release go through Qt's event dispatch, as a real click would.
    QCoreApplication::sendEvent(&chart, &move);
    QCoreApplication::sendEvent(&chart, &press);
    QCoreApplication::sendEvent(&chart, &release);
    EXPECT_EQ(error, "Peak filter method not supported!");
    EXPECT_EQ(spectrum.Marks().Count(), 0);
    // The press and release were not taken as a zoom either.
    EXPECT_FALSE(chart.Zoomed());
}
