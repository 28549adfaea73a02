// Both charts as the main window sets them up, with a capture, the force
// window marker and band, and two committed marks plus the cursor's
// candidate, rendered offscreen to charts.png, and the spectrum again with
// log frequency to charts_log.png. They go to the folder HARKON_TEST_ARTEFACTS
// names, to be looked at (docs/charts.png is one), and otherwise to a
// temporary folder of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "analysis/Signal.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/LogAxisTicker.h"
#include "charts/PointSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"
#include "spectrum/SpectrumAnalyzer.h"

namespace {
// A hammer strike at 10 ms on a structure with modes at 2500 and 6800 Hz, in
// percent of full scale.
void Strike(TSignal& s) {
    s.SetLength(32768);
    s.SetSamplingFrequency(44100);
    for (int i = 0; i < s.Length(); ++i) {
        const double t = i / 44100.0 - 0.010;
        double v = 0;
        if (t >= 0) {
            v = 35 * std::exp(-t / 0.030) * std::sin(2 * M_PI * 2500 * t) +
                20 * std::exp(-t / 0.015) * std::sin(2 * M_PI * 6800 * t);
            if (t < 0.0008) v += 70 * std::sin(M_PI * t / 0.0008);
        }
        s.Data()[i] = v;
    }
}

template <class Test> int CountPixels(const QImage& img, Test test) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

class TPictureFolder {
public:
    QString File(const char* name) const {
        const QString kept = qEnvironmentVariable("HARKON_TEST_ARTEFACTS");
        return QDir(kept.isEmpty() ? FTemp.path() : kept).filePath(name);
    }

private:
    QTemporaryDir FTemp;
};
} // namespace

TEST(Screenshot, BothChartsWithMarkerBandAndMarks) {
    TPictureFolder pictures;
    TSignal signal;
    Strike(signal);
    TSpectrumAnalyzer analyzer;
    analyzer.SetInput(&signal);
    analyzer.SetLogarithmic(true);
    analyzer.SetLogType(ltRelative);

    // Spectrum chart.
    TSpectrumChart spectrumChart;
    spectrumChart.resize(1000, 420);
    TFastLineSeries average(&spectrumChart);
    average.SetColor(QColor(0, 128, 128));
    TPointSeries averagedPoints(&spectrumChart);
    averagedPoints.SetMarksArrowLength(10);
    TSpectrumLinkItem* item = spectrumChart.Spectrums()->AddItem();
    item->SetSeries(&average);
    item->SetInput(&analyzer);
    spectrumChart.BottomAxis().SetTitleCaption("Frequency (Hz)");
    spectrumChart.LeftAxis().SetTitleCaption("Amplitude (dB)");
    TSpectrumMarkTool mark;
    mark.SetParentChart(&spectrumChart);
    mark.SetSeries(&average);
    mark.SetMarkSeries(&averagedPoints);
    mark.SetCursorActive(false);

    // Signal chart.
    TSignalChart signalChart;
    signalChart.resize(1000, 340);
    TFastLineSeries force(&signalChart);
    force.SetColor(Qt::red);
    signalChart.Signals()->AddItem()->SetSeries(&force);
    signalChart.Signals()->Items(0)->SetInput(&signal);
    signalChart.LeftAxis().SetMinMax(-100, 100);
    signalChart.LeftAxis().SetValuesFormat("0.###");
    signalChart.LeftAxis().SetTitleCaption("Force (% full scale)");
    signalChart.BottomAxis().SetTitleCaption("Time (secs)");
    TColorBandTool band;
    band.SetParentChart(&signalChart);
    band.SetAxisID(caBottom);
    band.SetColor(QColor(192, 192, 192));
    band.SetTransparency(80);
    band.SetStartValue(0.05);
    band.SetEndValue(20);
    TColorLineTool marker;
    marker.SetParentChart(&signalChart);
    marker.SetAxisID(caBottom);
    marker.SetPen(QPen(QColor(0, 255, 0), 1));
    marker.SetNoLimitDrag(true);
    marker.SetValue(0.05);

    analyzer.Update(); // pulls the signal: both charts refill
    ASSERT_EQ(force.Count(), 32768);
    ASSERT_EQ(average.Count(), analyzer.Length());
    spectrumChart.Draw();
    spectrumChart.Draw();

    // Two marks clicked on the modes, then the cursor left near 12 kHz.
    mark.SetCursorActive(true);
    for (double f : {2500.0, 6800.0}) {
        const int x = int(spectrumChart.BottomAxis().CalcPosValue(f) + 0.5);
        spectrumChart.MouseMove(0, x, 150);
        spectrumChart.MouseDown(mbLeft, ssLeft, x, 150);
        spectrumChart.MouseUp(mbLeft, 0, x, 150);
    }
    ASSERT_EQ(analyzer.Marks().Count(), 2);
    EXPECT_NEAR(analyzer.Marks()[0]->Freq, 2500, 3 * analyzer.HzRes());
    EXPECT_NEAR(analyzer.Marks()[1]->Freq, 6800, 3 * analyzer.HzRes());
    spectrumChart.MouseMove(0, int(spectrumChart.BottomAxis().CalcPosValue(12000)), 150);
    spectrumChart.Draw();
    signalChart.Draw();
    signalChart.Draw();

    const QImage top = spectrumChart.grab().toImage();
    const QImage bottom = signalChart.grab().toImage();
    QImage both(top.width(), top.height() + bottom.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, top);
    p.drawImage(0, top.height(), bottom);
    p.end();
    ASSERT_TRUE(both.save(pictures.File("charts.png")));

    EXPECT_GT(
        CountPixels(top, [](QColor c) { return c.red() < 60 && c.green() > 90 && c.blue() > 90; }),
        500)
        << "spectrum line";
    EXPECT_GT(
        CountPixels(bottom,
                    [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }),
        300)
        << "force line";
    EXPECT_GT(
        CountPixels(bottom,
                    [](QColor c) { return c.green() > 180 && c.red() < 120 && c.blue() < 120; }),
        100)
        << "force window marker";
    EXPECT_GT(CountPixels(bottom,
                          [](QColor c) {
                              return c.red() == c.blue() && c.red() == c.green() && c.red() > 235 &&
                                     c.red() < 250;
                          }),
              10000)
        << "shaded band";

    // Log frequency with the marks and the cursor still on: the axis cannot
    // start at 0 Hz, so it starts at the first line; it reads in decades and
    // shows the marks' frequencies below its scale.
    spectrumChart.BottomAxis().SetMinimum(0);
    spectrumChart.BottomAxis().SetLabelsSeparation(5);
    spectrumChart.BottomAxis().SetLogarithmic(true);
    spectrumChart.Draw();
    spectrumChart.Draw();
    spectrumChart.MouseMove(0, int(spectrumChart.BottomAxis().CalcPosValue(12000)), 150);
    spectrumChart.Draw();
    EXPECT_DOUBLE_EQ(spectrumChart.xAxis->range().lower, analyzer.HzRes());
    EXPECT_TRUE(spectrumChart.xAxis->ticker().dynamicCast<TLogAxisTicker>());
    EXPECT_TRUE(spectrumChart.xAxis->tickVectorLabels().contains("1000"));
    ASSERT_TRUE(spectrumChart.grab().save(pictures.File("charts_log.png")));
}
