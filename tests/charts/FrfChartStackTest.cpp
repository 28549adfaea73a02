// The FRF charts' values and their shared frequency axis, without a window.
#include "charts/FrfChartStack.h"
#include "charts/MarkCallout.h"
#include "charts/FastLineSeries.h"
#include "charts/FrequencyPanTool.h"
#include "charts/PointSeries.h"
#include "vec/Vec.h"

#include <cmath>
#include <complex>
#include <iterator>
#include <gtest/gtest.h>

namespace {

TVec ComplexLines(const std::vector<std::pair<double, double>>& values) {
    TVec h;
    h.SetComplex(true);
    h.SetLength(int(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        h.Values()[2 * k] = values[k].first;
        h.Values()[2 * k + 1] = values[k].second;
    }
    return h;
}

} // namespace

// Values with known answers: |3+4j| = 5 is 13.979 dB, -j is -90 degrees, a
// negative real +-180, a zero line a gap in dB and 0 linear.
TEST(FrfChartStack, MagnitudeAndPhaseOfKnownLines) {
    const TVec h = ComplexLines({{7, 7}, {3, 4}, {0, -1}, {-2, 0}, {0, 0}, {1, 1}});
    std::vector<double> phase;
    TFrfChartStack::PhaseValues(h, phase);
    const double expectedPhase[] = {53.130102354155978, -90, 180, 0, 45};
    ASSERT_EQ(phase.size(), 5u); // line 0 is not drawn
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(phase[i], expectedPhase[i], 1e-12) << i;

    const std::vector<double> abs = {5, 1, 2, 0, std::sqrt(2.0)};
    std::vector<double> db, lin;
    TFrfChartStack::MagnitudeValues(abs, true, db);
    TFrfChartStack::MagnitudeValues(abs, false, lin);
    const double expectedDb[] = {13.979400086720377, 0, 6.0205999132796239, NAN,
                                 3.0102999566398120};
    for (int i = 0; i < 5; ++i) {
        if (std::isnan(expectedDb[i]))
            EXPECT_TRUE(std::isnan(db[i])) << i;
        else
            EXPECT_NEAR(db[i], expectedDb[i], 1e-12) << i;
        EXPECT_EQ(lin[i], abs[i]);
    }
}

// Linear axes move by the same span; logarithmic ones by the same ratio, so
// the decades stay the width they were.
// The phase of an accelerance below its first mode sits at +-180 and flips
// with noise: each wrap breaks the line (a NaN half-way) rather than drawing
// a stroke across the chart; a turn through 0 stays one line.
TEST(FrfChartStack, AWrappingPhaseBreaksItsLine) {
    // 179, -179, 170, 10, -10 degrees at lines 1..5 (10 Hz apart).
    auto at = [](double deg) {
        return std::pair<double, double>{std::cos(deg * M_PI / 180), std::sin(deg * M_PI / 180)};
    };
    const TVec h = ComplexLines({{1, 0}, at(179), at(-179), at(170), at(10), at(-10)});
    TFrfChartStack stack;
    stack.SetFrf(h, nullptr, 10.0, "FS/FS", false);
    const std::vector<double>& x = stack.PhaseSeries()->XValues();
    const std::vector<double>& y = stack.PhaseSeries()->YValues();
    ASSERT_EQ(y.size(), 7u);
    const double wantX[] = {10, 15, 20, 25, 30, 40, 50};
    const double wantY[] = {179, NAN, -179, NAN, 170, 10, -10};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(x[i], wantX[i]) << i;
        if (std::isnan(wantY[i]))
            EXPECT_TRUE(std::isnan(y[i])) << i;
        else
            EXPECT_NEAR(y[i], wantY[i], 1e-9) << i;
    }
}

TEST(FrfChartStack, PanRange) {
    const struct {
        const char* Name;
        double Lo, Hi;
        int Dx, Size;
        bool Log;
        double WantLo, WantHi;
    } cases[] = {
        {"linear right", 100, 600, 100, 500, false, 0, 500},
        {"linear left", 100, 600, -250, 500, false, 350, 850},
        {"log one decade right", 10, 10000, 200, 600, true, 1, 1000},
        {"log half a decade left", 10, 10000, -100, 600, true, 10 * std::sqrt(10.0),
         10000 * std::sqrt(10.0)},
        {"no size", 100, 600, 50, 0, false, 100, 600},
        {"log with lo 0 pans linearly", 0, 500, 100, 500, true, -100, 400},
    };
    for (const auto& c : cases) {
        double lo = c.Lo, hi = c.Hi;
        TFrequencyPanTool::PanRange(lo, hi, c.Dx, c.Size, c.Log);
        EXPECT_NEAR(lo, c.WantLo, 1e-9 * std::max(1.0, std::fabs(c.WantLo))) << c.Name;
        EXPECT_NEAR(hi, c.WantHi, 1e-9 * std::max(1.0, std::fabs(c.WantHi))) << c.Name;
    }
}

// A zoom programmed on the stack reaches all three charts, and undoing it
// returns all three; one average hides the coherence and says why.
TEST(FrfChartStack, SharedAxisAndCoherence) {
    TFrfChartStack stack;
    stack.resize(900, 600);
    stack.show(); // laid out: the scales' labels depend on the charts' heights
    std::vector<std::pair<double, double>> v(1025);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = {1.0 / (1 + k), 0.5};
    const TVec h = ComplexLines(v);
    TVec coherence;
    coherence.SetLength(1025);
    for (int k = 0; k < 1025; ++k)
        coherence[k] = 0.5;
    stack.SetFrf(h, &coherence, 10.0, "(m/s^2)/N", false);
    EXPECT_EQ(stack.CoherenceSeries()->Count(), 0);
    EXPECT_TRUE(stack.CoherenceNotApplicable());
    // With no coherence drawn its chart, which carries the frequency scale,
    // still shows the range of the other two.
    stack.Draw();
    for (TChart* c : {stack.PhaseChart(), stack.CoherenceChart()}) {
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().lower, 10.0);
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().upper, 10240.0);
    }
    stack.SetFrf(h, &coherence, 10.0, "(m/s^2)/N", true);
    EXPECT_FALSE(stack.CoherenceNotApplicable());
    EXPECT_EQ(stack.CoherenceSeries()->Count(), 1024);
    EXPECT_EQ(stack.MagnitudeChart()->LeftAxis().TitleCaption(), "|H| (dB re 1 (m/s^2)/N)");
    stack.Draw();
    const QCPRange home = stack.PhaseChart()->BottomAxis().PlotAxis()->range();
    // A phase reads in quadrants, however short its chart.
    EXPECT_EQ(stack.PhaseChart()->LeftAxis().PlotAxis()->tickVector(),
              QVector<double>({-180, -90, 0, 90, 180}));
    EXPECT_DOUBLE_EQ(home.lower, 10.0);
    EXPECT_DOUBLE_EQ(home.upper, 10240.0);

    stack.ZoomFrequency(1000, 2000);
    stack.Draw();
    for (TChart* c : {stack.MagnitudeChart(), stack.PhaseChart(), stack.CoherenceChart()}) {
        EXPECT_TRUE(c->Zoomed());
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().lower, 1000);
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().upper, 2000);
    }
    stack.UndoZoom();
    stack.Draw();
    for (TChart* c : {stack.MagnitudeChart(), stack.PhaseChart(), stack.CoherenceChart()}) {
        EXPECT_FALSE(c->Zoomed());
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().lower, home.lower);
        EXPECT_DOUBLE_EQ(c->BottomAxis().PlotAxis()->range().upper, home.upper);
    }

    // Modes go on |H| at their frequency and height, in the unit shown.
    TMode m;
    m.Frequency = 1234.5;
    m.DampingRatio = 0.0125;
    m.Magnitude = 100;
    stack.SetModes({m});
    ASSERT_EQ(stack.ModeSeries()->Count(), 1);
    EXPECT_EQ(stack.ModeSeries()->XValues()[0], 1234.5);
    EXPECT_NEAR(stack.ModeSeries()->YValues()[0], 40, 1e-12);
    EXPECT_EQ(stack.ModeSeries()->MarkText(0), "1234.5 Hz\n1.25 %");
    stack.SetDecibels(false);
    EXPECT_EQ(stack.ModeSeries()->YValues()[0], 100);
}

// Unzoomed the stack shows the band the hammer excited, its top rounded up
// to a readable value; "Full range" and a double click show every line, and
// the undo of a zoom returns to whichever of the two is chosen.
TEST(FrfChartStack, ShowsTheExcitedBandOrTheFullRange) {
    const struct {
        double Hz, Want;
    } ceilings[] = {{1, 1},       {1.01, 1.2},  {1234, 1500}, {1500, 1500},
                    {1501, 2000}, {2600, 3000}, {7000, 8000}, {8100, 10000}};
    for (const auto& c : ceilings)
        EXPECT_DOUBLE_EQ(TFrfChartStack::ReadableCeiling(c.Hz), c.Want) << c.Hz;

    TFrfChartStack stack;
    stack.resize(900, 600);
    std::vector<std::pair<double, double>> v(2049, {1.0, 0.0});
    const TVec h = ComplexLines(v);
    bool asked = false;
    stack.OnFullRangeRequested = [&] { asked = true; };
    stack.SetFrf(h, nullptr, 10.0, "FS/FS", false, 1730);
    stack.Draw();
    auto range = [](TChart* c) {
        const QCPRange r = c->BottomAxis().PlotAxis()->range();
        return std::pair(r.lower, r.upper);
    };
    const std::pair<double, double> band{10.0, 2000.0}, full{10.0, 20480.0};
    for (TChart* c : {stack.MagnitudeChart(), stack.PhaseChart(), stack.CoherenceChart()})
        EXPECT_EQ(range(c), band);

    stack.ZoomFrequency(100, 200);
    stack.SetFullRange(true);
    stack.Draw();
    for (TChart* c : {stack.MagnitudeChart(), stack.PhaseChart(), stack.CoherenceChart()}) {
        EXPECT_FALSE(c->Zoomed());
        EXPECT_EQ(range(c), full);
    }
    stack.ZoomFrequency(100, 200);
    stack.UndoZoom();
    stack.Draw();
    EXPECT_EQ(range(stack.CoherenceChart()), full);

    stack.SetFullRange(false);
    stack.Draw();
    EXPECT_EQ(range(stack.PhaseChart()), band);
    // A double click in any chart: the full range, and the owner is told.
    TChart* phase = stack.PhaseChart();
    const QRect plot = phase->axisRect()->rect();
    phase->MouseDown(mbLeft, TShiftState(ssLeft | ssDouble), plot.center().x(), plot.center().y());
    phase->MouseUp(mbLeft, 0, plot.center().x(), plot.center().y());
    stack.Draw();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stack.FullRange());
    EXPECT_EQ(range(stack.MagnitudeChart()), full);
}

// Labels of close modes: each is lifted clear of those before it, and left
// out when there is no room above.
TEST(FrfChartStack, ModeLabelsNeverOverlap) {
    const QRectF bounds(0, 0, 400, 300);
    const QSizeF size(60, 30);
    std::vector<QRectF> taken;
    for (double x : {100.0, 110.0, 120.0, 300.0}) {
        const QRectF placed = TMarkCallout::Avoid(
            TMarkCallout::Place(QPointF(x, 200), size, 12, bounds), taken, bounds);
        ASSERT_FALSE(placed.isEmpty()) << x;
        for (const QRectF& t : taken)
            EXPECT_FALSE(placed.intersects(t)) << x;
        EXPECT_GE(placed.top(), bounds.top());
        taken.push_back(placed);
    }
    // The one at 300 had room where it stood.
    EXPECT_DOUBLE_EQ(taken[3].bottom(), 200 - 12);
    // More close by stack up until the top of the plot, and the next is left out.
    int stacked = 0;
    for (;;) {
        const QRectF more = TMarkCallout::Avoid(
            TMarkCallout::Place(QPointF(105, 200), size, 12, bounds), taken, bounds);
        if (more.isEmpty()) break;
        for (const QRectF& t : taken)
            EXPECT_FALSE(more.intersects(t));
        taken.push_back(more);
        ASSERT_LT(++stacked, 10);
    }
    EXPECT_GE(stacked, 1);
}

// The simulated beam's modes as the test window shows them: four close
// together at the left, their peaks near the top of |H|. Every label shows,
// none on another, none over a mode's peak.
TEST(FrfChartStack, EveryModeLabelShowsAndNoneCoversAPeak) {
    const struct {
        double Hz, Damping, Gain;
    } modes[] = {{42.5, 0.02, 1}, {117.2, 0.012, 2}, {229.8, 0.01, 0.6}, {379.9, 0.008, 4},
                 {1887.5, 0.009, 0.02}};
    const double hzRes = 1.346;
    std::vector<std::pair<double, double>> v(2230);
    for (size_t k = 0; k < v.size(); ++k) {
        std::complex<double> h;
        const double f = k * hzRes;
        for (const auto& m : modes)
            h += m.Gain * m.Hz * m.Hz /
                 std::complex<double>(m.Hz * m.Hz - f * f, 2 * m.Damping * m.Hz * f);
        v[k] = {h.real(), h.imag()};
    }
    TFrfChartStack stack;
    stack.resize(760, 480);
    stack.show();
    stack.SetFrf(ComplexLines(v), nullptr, hzRes, "FS/FS", false, 2600);
    std::vector<TMode> list;
    for (const auto& m : modes) {
        TMode t;
        t.Frequency = m.Hz;
        t.DampingRatio = m.Damping;
        t.Magnitude = m.Gain / (2 * m.Damping);
        list.push_back(t);
    }
    stack.SetModes(list);
    stack.Draw();
    const TPointSeries& series = *stack.ModeSeries();
    ASSERT_EQ(series.MarkItems().size(), std::size(modes));
    std::vector<QPointF> peaks;
    for (int i = 0; i < series.Count(); ++i)
        peaks.push_back({stack.MagnitudeChart()->xAxis->coordToPixel(series.XValues()[i]),
                         stack.MagnitudeChart()->yAxis->coordToPixel(series.YValues()[i])});
    const QRectF plot = stack.MagnitudeChart()->axisRect()->rect();
    for (size_t i = 0; i < series.MarkItems().size(); ++i) {
        const QRectF r = series.MarkItems()[i]->DrawnRect();
        ASSERT_FALSE(r.isEmpty()) << "mode " << i + 1 << " has no label";
        EXPECT_TRUE(plot.contains(r)) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(r.intersects(series.MarkItems()[j]->DrawnRect())) << i << " over " << j;
        for (size_t p = 0; p < peaks.size(); ++p)
            EXPECT_FALSE(r.adjusted(-2, -2, 2, 2).contains(peaks[p]))
                << "label " << i + 1 << " covers the peak of mode " << p + 1;
    }
}

// Before anything is measured the charts show a frequency axis one can
// read, in either scale.
TEST(FrfChartStack, EmptyChartsHaveAReadableFrequencyAxis) {
    for (bool logFrequency : {false, true}) {
        TFrfChartStack stack;
        stack.resize(700, 500);
        stack.show();
        stack.SetLogFrequency(logFrequency);
        stack.Clear();
        stack.Draw();
        for (TChart* c : {stack.MagnitudeChart(), stack.PhaseChart(), stack.CoherenceChart()}) {
            const QCPRange r = c->BottomAxis().PlotAxis()->range();
            EXPECT_GE(r.lower, 0) << logFrequency;
            EXPECT_GE(r.upper - r.lower, 1) << logFrequency << ": " << r.lower << " to " << r.upper;
        }
    }
}
