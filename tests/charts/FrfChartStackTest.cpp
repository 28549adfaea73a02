// The FRF charts' values and their shared frequency axis, without a window.
#include "charts/FrfChartStack.h"
#include "charts/FastLineSeries.h"
#include "charts/FrequencyPanTool.h"
#include "charts/PointSeries.h"
#include "vec/Vec.h"

#include <cmath>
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
    EXPECT_EQ(stack.CoherenceChart()->LeftAxis().TitleCaption(), "Coherence: n/a (one average)");
    stack.SetFrf(h, &coherence, 10.0, "(m/s^2)/N", true);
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
