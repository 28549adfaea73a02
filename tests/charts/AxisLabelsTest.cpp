// Axis scales that can be read: log-axis ticks by the room their labels
// have, a scale for an empty or one-valued range, and callouts kept inside
// the plot.
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>

#include "analysis/Signal.h"
#include "charts/AxisTicker.h"
#include "charts/Chart.h"
#include "charts/FastLineSeries.h"
#include "charts/LogAxisTicker.h"
#include "charts/MarkCallout.h"
#include "charts/SpectrumChart.h"
#include "spectrum/SpectrumAnalyzer.h"

namespace {
// Labels 8 pixels a character wide, as "%g" prints the tick.
double Width(double tick) {
    return 8.0 * QString::number(tick, 'g', 6).size();
}

std::vector<double> Decades(int from, int to, std::vector<int> mantissas) {
    std::vector<double> t;
    for (int k = from; k <= to; ++k)
        for (int m : mantissas)
            t.push_back(m * std::pow(10.0, k));
    return t;
}

void ExpectTicks(const std::vector<double>& got, const std::vector<double>& want, const char* why) {
    ASSERT_EQ(got.size(), want.size()) << why;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * want[i]) << why << " tick " << i;
}

QStringList Labels(QCPAxis* axis) {
    QStringList l;
    for (const QString& s : axis->tickVectorLabels())
        l << s;
    return l;
}
} // namespace

// 1 Hz to 22050 Hz is 4.34 decades. Over 1000 px a decade has 230 px: the
// 2000-3000 gap (0.176 decade, 40.5 px) holds two 32 px labels with 5 %
// and 6 px to spare, so 1-2-3-5 fits and 1..9 (9-10 is 10.5 px) does not.
// Over 300 px (69 px a decade) 2000-5000 is 27.5 px: decades only. Over
// 100 px (23 px a decade) every second decade.
TEST(LogAxisTicks, DensestSetWhoseLabelsFit) {
    struct {
        const char* Why;
        double Lo, Hi, Pixels;
        std::vector<double> Want;
    } cases[] = {
        {"wide", 1, 22050, 1000,
         [] {
             auto t = Decades(0, 3, {1, 2, 3, 5});
             t.push_back(10000);
             t.push_back(20000);
             return t;
         }()},
        {"narrow", 1, 22050, 300, Decades(0, 4, {1})},
        {"very narrow", 1, 22050, 100, {1, 100, 10000}},
        {"within a decade", 200, 800, 500, {200, 300, 400, 500, 600, 700, 800}},
        {"within one step: linear ticks instead", 210, 290, 500, {}},
    };
    for (const auto& c : cases)
        ExpectTicks(TLogAxisTicker::MajorTicks(c.Lo, c.Hi, c.Pixels, Width, 5), c.Want, c.Why);

    // Minor ticks fill in the rest of each decade's 1..9.
    std::vector<double> majors = Decades(0, 1, {1, 2, 5});
    majors.push_back(100);
    ExpectTicks(TLogAxisTicker::MinorTicks(1, 100, majors),
                {3, 4, 6, 7, 8, 9, 30, 40, 60, 70, 80, 90}, "minor");
}

TEST(AxisScale, PatternSetsTheFinestStep) {
    EXPECT_DOUBLE_EQ(TAxisTicker::PatternResolution("0.###"), 0.001);
    EXPECT_DOUBLE_EQ(TAxisTicker::PatternResolution("0.00#;-0.0"), 0.001);
    EXPECT_DOUBLE_EQ(TAxisTicker::PatternResolution("0"), 1.0);
    EXPECT_DOUBLE_EQ(TAxisTicker::PatternResolution(""), 0.0);
}

// A chart whose data all lie at one value still shows a scale: at least two
// labels, no two alike, around the value.
TEST(AxisScale, OneValuedDataGetsDistinctLabels) {
    struct {
        const char* Why;
        double Value;
        QString Pattern;
        bool Log;
    } cases[] = {
        {"dB floor", -120, "", false},
        {"zero", 0, "", false},
        {"pattern", 2.5, "0.###", false},
        {"logarithmic", 10, "", true},
    };
    for (const auto& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        TFastLineSeries line(&chart);
        for (int i = 0; i < 50; ++i)
            line.AddXY(i, c.Value);
        chart.LeftAxis().SetValuesFormat(c.Pattern);
        chart.LeftAxis().SetLogarithmic(c.Log);
        chart.Draw();
        chart.Draw();
        const QStringList labels = Labels(chart.yAxis);
        EXPECT_GE(labels.size(), 2) << c.Why << ": " << labels.join(' ').toStdString();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << c.Why << ": " << labels.join(' ').toStdString();
        EXPECT_LT(chart.yAxis->range().lower, c.Value) << c.Why;
        EXPECT_GT(chart.yAxis->range().upper, c.Value) << c.Why;
    }
}

// The window's spectrum chart before the first capture: an all-zero signal
// analysed in dB.
TEST(AxisScale, EmptySpectrumChartHasAReadableAmplitudeScale) {
    TSignal signal;
    signal.SetLength(4096);
    signal.SetSamplingFrequency(44100);
    TSpectrumAnalyzer analyzer;
    analyzer.SetInput(&signal);
    analyzer.SetLogarithmic(true);
    TSpectrumChart chart;
    chart.resize(800, 300);
    TFastLineSeries line(&chart);
    TSpectrumLinkItem* item = chart.Spectrums()->AddItem();
    item->SetSeries(&line);
    item->SetInput(&analyzer);
    analyzer.Update();
    chart.Draw();
    chart.Draw();
    const QStringList labels = Labels(chart.yAxis);
    EXPECT_GE(labels.size(), 3) << labels.join(' ').toStdString();
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << labels.join(' ').toStdString();
}

TEST(MarkCallout, StaysInsideThePlot) {
    const QRectF plot(50, 20, 500, 300);
    const QSizeF size(40, 16);
    struct {
        const char* Why;
        QPointF Point;
        QRectF Want;
    } cases[] = {
        {"room above", {300, 200}, {{280, 174}, size}},
        {"at the top: beside, on the right", {300, 20}, {{310, 20}, size}},
        {"near the top", {300, 30}, {{310, 22}, size}},
        {"top right corner: beside, on the left", {548, 22}, {{498, 20}, size}},
        {"left edge", {55, 200}, {{50, 174}, size}},
        {"right edge", {545, 200}, {{510, 174}, size}},
        {"a pixel above: the plot's edge", {300, 19}, {{310, 20}, size}},
        {"outside: left above its point", {300, 10}, {{280, -16}, size}},
    };
    for (const auto& c : cases) {
        const QRectF r = TMarkCallout::Place(c.Point, size, 10, plot);
        EXPECT_EQ(r, c.Want) << c.Why << ": got " << r.x() << "," << r.y();
    }
}
