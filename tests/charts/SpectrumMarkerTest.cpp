/*
 * Exercises the spectrum marker apart from any chart: MoveTo searches a candidate near a pointer
 * frequency and shows it in a point recorder, Click commits or toggles marks in the spectrum, and
 * the mark modes add harmonics, side bands or mode pairs. The same marker and recorder then show
 * committed marks with alternating label rows and format their texts by part, type, headers,
 * format and decimal separator. The fixture's spectrum holds six peaks, 1000 Hz the highest.
 */
#include <gtest/gtest.h>

#include "ChartTestData.h"
#include "spectrum/SpectrumAnalyzer.h"

namespace {
using Freqs = std::vector<double>;

// 4096 lines at 1 Hz, zoomed in far enough that the climb decides.
struct MarkerFixture : ::testing::Test {
    void SetUp() override {
        FillPeaks(spectrum, 4096, {{50, 5}, {100, 4}, {900, 2}, {1000, 9}, {1100, 7}, {2100, 3}});
        // Candidates and committed marks are written to this recorder, whose Points the tests
        // read.
        marker.Points = &points;
    }
    // Pointer near a frequency, then a click there.
    bool ClickAt(double f) {
        marker.MoveTo(spectrum, f, view);
        return marker.Click(spectrum);
    }
    TSpectrumAnalyzer spectrum; // its peak frequency climbs to the local maximum
    TSpectrumMarker marker;
    TPointRecorder points;
    TMarkAxisView view{0, 4096, 8192};
};
} // namespace

TEST_F(MarkerFixture, SingleMarkSnapsToPeakAndTogglesOff) {
    marker.MoveTo(spectrum, 1002.6, view);
    ASSERT_EQ(points.Points.size(), 1u);
    // 1002.6 Hz climbs to the 1000 Hz peak; the label uses two decimals.
    EXPECT_EQ(points.Points[0].X, 1000.0);
    EXPECT_EQ(points.Points[0].Label, "1000.00");
    EXPECT_TRUE(marker.Click(spectrum));
    EXPECT_EQ(MarkFreqs(spectrum), Freqs{1000});
    EXPECT_EQ(spectrum.Marks()[0]->Amplt, 9.0);
    EXPECT_EQ(spectrum.Marks()[0]->Phase, 1.0);

    // Over the committed mark the candidate is not shown twice.
    marker.MoveTo(spectrum, 999.5, view);
    EXPECT_EQ(points.Points.size(), 1u);
    // Clicking the committed mark again removes it.
    marker.Click(spectrum);
    EXPECT_TRUE(spectrum.Marks().Count() == 0);
}

TEST_F(MarkerFixture, LineZeroIsNeverTheStartingLine) {
    // Equal lines 0 and 1: starting at 0 would stay there.
    spectrum.Amplt()[0] = spectrum.Amplt()[1] = 5;
    marker.MoveTo(spectrum, 0.4, view);
    EXPECT_EQ(marker.CurrentMark().Freq, 1.0);
}

TEST_F(MarkerFixture, HarmonicsUpToStopFrequencyWithoutToggling) {
    FillPeaks(spectrum, 400, {{50, 5}});
    // 400 lines at 1 Hz: of ten harmonics of 50 Hz only the eight up to 400 Hz are marked.
    spectrum.SetHarmonics(10);
    marker.MarkMode = mmHarmonic;
    ClickAt(51.3);
    EXPECT_EQ(MarkFreqs(spectrum), (Freqs{50, 100, 150, 200, 250, 300, 350, 400}));
    // A second click on the fundamental adds or removes nothing.
    ClickAt(50.2);
    EXPECT_EQ(spectrum.Marks().Count(), 8);
}

TEST_F(MarkerFixture, SideBandAndModesPairs) {
    struct Case {
        TSpectrumMarkMode mode;
        Freqs expect;
    };
    // Reference 1000 and second peak 1100: the side band adds 1100 − 1000 = 100 and the mirror 2 ×
    // 1000 − 1100 = 900; modes add 100 and the sum 2100.
    const Case cases[] = {{mmSideBand, {100, 900, 1000, 1100}}, {mmModes, {100, 1000, 1100, 2100}}};
    for (const Case& c : cases) {
        spectrum.Marks().Clear();
        marker.MarkMode = c.mode;
        EXPECT_FALSE(ClickAt(1001.4)) << "the first click leaves the pair open";
        EXPECT_EQ(marker.Reference(), 1000.0);
        EXPECT_EQ(MarkFreqs(spectrum), Freqs{1000});
        // While the pair is open the cursor shows all three candidates.
        marker.MoveTo(spectrum, 1098.7, view);
        EXPECT_EQ(points.Points.size(), 4u);
        EXPECT_TRUE(ClickAt(1098.7));
        // Closing the pair resets the reference to −1.
        EXPECT_EQ(marker.Reference(), -1.0);
        EXPECT_EQ(MarkFreqs(spectrum), c.expect) << "mode " << c.mode;
    }
}

TEST_F(MarkerFixture, FreeStyleMarksThePointerLine) {
    marker.MarkMode = mmFreeStyle;
    // Free style takes the line under the pointer without climbing: 1003.9 Hz gives 1003.
    ClickAt(1003.9);
    EXPECT_EQ(MarkFreqs(spectrum), Freqs{1003});
}

TEST_F(MarkerFixture, CommittedMarksAlternateLabelRows) {
    for (double f : {1100.0, 50.0, 1000.0})
        ClickAt(f);
    marker.ShowSpectrumMarks(spectrum);
    ASSERT_EQ(points.Points.size(), 3u);
    EXPECT_EQ(points.Points[0].Label, "50.00");
    EXPECT_EQ(points.Points[1].Label, "\r1000.00");
    EXPECT_EQ(points.Points[2].Label, "1100.00");
    bool shown = false;
    marker.OnMarksShown = [&](bool has) { shown = has; };
    marker.ShowSpectrumMarks(spectrum);
    EXPECT_TRUE(shown);
    // ClearMarks empties the spectrum's marks and the recorder and reports false through
    // OnMarksShown.
    marker.ClearMarks(&spectrum);
    EXPECT_FALSE(shown);
    EXPECT_EQ(spectrum.Marks().Count(), 0);
    EXPECT_TRUE(points.Points.empty());
}

TEST_F(MarkerFixture, MarkTextsFollowTypeAndPattern) {
    TMarkRecord r;
    r.Freq = 123.4;
    r.Amplt = 12.3456;
    r.Phase = 0.5;
    spectrum.Marks().Add(r);
    marker.ShowSpectrumMarks(spectrum);
    ASSERT_EQ(points.Points.size(), 1u);
    EXPECT_EQ(points.Points[0].Label, "123.40");

    struct Case {
        TSpectrumPart part;
        TSpectrumMarkType type;
        bool headers;
        std::string ampltFormat, text;
    };
    // Format "0.00#" rounds 12.3456 to 12.346 and an empty format shows the raw value; headers
    // prefix A= and P=, and with the phase part only the phase shows.
    const Case cases[] = {
        {sppAmplt, mtAmplt, true, "0.00#", "12.346"},
        {sppAmplt, mtPhase, true, "0.00#", "P=0.50"},
        {sppAmplt, mtPhase, false, "0.00#", "0.50"},
        {sppAmplt, mtAmpltPhase, true, "0.00#", "A=12.346\rP=0.50"},
        {sppAmplt, mtAmpltPhase, false, "0.00#", "12.346\r0.50"},
        {sppPhase, mtAmpltPhase, true, "0.00#", "0.50"},
        {sppAmplt, mtAmplt, true, "", "12.3456"},
    };
    for (const Case& c : cases) {
        marker.Part = c.part;
        marker.MarkType = c.type;
        marker.LabelHeaders = c.headers;
        marker.AmpltFormat = c.ampltFormat;
        std::string text = "untouched";
        EXPECT_TRUE(marker.GetMarkText(0, text));
        EXPECT_EQ(text, c.text);
    }
    std::string text = "untouched";
    // Index 1 has no mark: the call returns false and leaves text alone.
    EXPECT_FALSE(marker.GetMarkText(1, text));
    EXPECT_EQ(text, "untouched");
    marker.DecimalSeparator = ",";
    marker.MarkType = mtAmplt;
    marker.AmpltFormat = "0.00#";
    marker.Part = sppAmplt;
    marker.GetMarkText(0, text);
    EXPECT_EQ(text, "12,346");
}

TEST_F(MarkerFixture, OutOfBandAndNonFiniteAreNotMarked) {
    // 5000 Hz lies beyond the last of the 4096 lines, so the commit adds nothing.
    marker.SetCurrentFreq(5000); // above the stop frequency
    marker.CommitMark(spectrum, true);
    EXPECT_EQ(spectrum.Marks().Count(), 0);
    // Line −1 and a line whose amplitude is NaN show no candidate.
    marker.ShowCandidate(spectrum, -1);
    EXPECT_TRUE(points.Points.empty());
    spectrum.Amplt()[700] = NAN;
    marker.ShowCandidate(spectrum, 700);
    EXPECT_TRUE(points.Points.empty());
    EXPECT_TRUE(marker.DisplayedMarks().empty());
}
