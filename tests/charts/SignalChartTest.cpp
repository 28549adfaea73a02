/*
 * Checks how a signal chart's link items turn a signal into series points: one point per sample at
 * x = index / sampling frequency, a refill on the signal's Update unless automatic updating is
 * off, gaps for non-finite samples, down-sampling by chart width, the chosen part of complex data,
 * and detachment when the series or the input is destroyed. The fixture binds one named series to
 * one item whose input is the fixture's signal. Fill only writes samples, so each test decides
 * when Update runs. A last test checks the same binding on a spectrum chart, where a part change
 * redraws at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ChartTestData.h"
#include "analysis/Signal.h"
#include "analysis/SignalList.h"
#include <qcustomplot.h>

#include "charts/FastLineSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"

namespace {
struct SignalChartFixture : ::testing::Test {
    void SetUp() override {
        chart.resize(500, 300);
        series = std::make_unique<TFastLineSeries>(&chart);
        // The series is named before the item asks for that name; the first test checks that the
        // item found it.
        series->SetName("SeriesForce");
        item = chart.Signals()->AddItem();
        item->SetSeriesName("SeriesForce");
        item->SetInput(&signal);
    }
    void Fill(const std::vector<double>& v) {
        signal.SetLength(int(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i)
            signal.Data()[int(i)] = v[i];
    }
    // Declared first, so it is destroyed after the series and the signal that refer to it.
    TSignalChart chart;
    std::unique_ptr<TFastLineSeries> series;
    TSignalLinkItem* item = nullptr;
    TSignal signal;
};
} // namespace

TEST_F(SignalChartFixture, InputUpdateRefillsSeriesWithOnePointPerSample) {
    EXPECT_EQ(item->Series(), series.get()) << "bound by name";
    signal.SetLength(32768);
    signal.SetSamplingFrequency(44100);
    signal.Data().Ramp(0, 1);
    signal.Update();
    ASSERT_EQ(series->Count(), 32768);
    // Ramp(0, 1) makes each sample equal its index; the last of 32768 samples at 44100 Hz lies at
    // 32767 / 44100 ≈ 0.743 s.
    EXPECT_DOUBLE_EQ(series->XValues().back(), 32767.0 / 44100);
    EXPECT_EQ(series->YValues()[1234], 1234.0);
    // A refill of the same length reaches the drawn graph too.
    signal.Data().Ramp(0, 2);
    signal.Update();
    ASSERT_EQ(series->Graph()->data()->size(), 32768);
    // Ramp(0, 2) gives sample 1234 the value 2 × 1234 = 2468.
    EXPECT_EQ(series->Graph()->data()->at(1234)->value, 2468.0);
    EXPECT_DOUBLE_EQ(series->Graph()->data()->at(32767)->key, 32767.0 / 44100);
}

TEST_F(SignalChartFixture, AutoUpdateOffLeavesSeriesUntilExplicitRefresh) {
    // With automatic updating off, Update leaves the series empty; only UpdateAllItems copies the
    // three samples.
    chart.SetAutoAnalysisUpdate(false);
    Fill({1, 2, 3});
    signal.Update();
    EXPECT_EQ(series->Count(), 0);
    chart.UpdateAllItems();
    EXPECT_EQ(series->Count(), 3);
}

TEST_F(SignalChartFixture, NonFiniteSamplesLeaveGapsAtTheirPlace) {
    // Ten samples at 4 Hz with the sixth NaN: it is dropped, leaving 9 points, and point 5 is
    // sample 6 at 6 × 0.25 = 1.5 s, so later samples keep their own times.
    Fill({0, 1, 2, 3, 4, NAN, 6, 7, 8, 9});
    signal.SetSamplingFrequency(4);
    signal.Update();
    ASSERT_EQ(series->Count(), 9);
    EXPECT_DOUBLE_EQ(series->XValues()[5], 6 * 0.25);
}

TEST_F(SignalChartFixture, PixelDownSampleFollowsChartWidth) {
    chart.SetPixelDownSample(true);
    ASSERT_EQ(chart.width(), 500);
    // Only the counts are fixed here: at 500 pixels wide, 4000 values are drawn whole and 10000
    // become 3334 points.
    for (auto [n, points] : {std::pair{4000, 4000}, std::pair{10000, 3334}}) {
        signal.SetLength(n);
        signal.Data().Ramp(0, 1);
        signal.Update();
        EXPECT_EQ(series->Count(), points) << n << " values";
    }
}

TEST_F(SignalChartFixture, ComplexSignalsDrawTheChosenPart) {
    signal.SetLength(4);
    // Four reals read as two complex values, 3+4i and −1+2i, whose magnitudes are 5 and √5.
    signal.SetComplex(true); // 2 complex values
    signal.Data().C(0) = TCplx(3, 4);
    signal.Data().C(1) = TCplx(-1, 2);
    struct Case {
        TComplexSignalPart part;
        double y0, y1;
    };
    for (const Case& c :
         {Case{cspReal, 3, -1}, Case{cspImaginary, 4, 2}, Case{cspMagnitude, 5, std::sqrt(5.0)}}) {
        chart.SetComplexSignalPart(c.part);
        // UpdateItem(0) redraws the one item with the part just chosen.
        chart.UpdateItem(0);
        ASSERT_EQ(series->Count(), 2);
        EXPECT_DOUBLE_EQ(series->YValues()[0], c.y0);
        EXPECT_DOUBLE_EQ(series->YValues()[1], c.y1);
    }
    TVec z(2, true);
    // Filling straight from a complex vector throws "Y.Complex"; the inner catch checks that text
    // and rethrows so EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                chart.FillSeries(series.get(), z, 0, 1);
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Y.Complex");
                throw;
            }
        },
        std::exception);
}

TEST_F(SignalChartFixture, DestroyedSeriesOrInputLeavesTheItemEmpty) {
    // Destroying the series clears the item's pointer to it, and a later Update of the input draws
    // nothing and does not throw.
    series.reset();
    EXPECT_EQ(item->Series(), nullptr);
    Fill({1, 2});
    EXPECT_NO_THROW(signal.Update());
    {
        TSignal temporary;
        // The temporary signal dies at the end of the block, which clears the item's input.
        item->SetInput(&temporary);
    }
    EXPECT_EQ(item->Input(), nullptr);
    EXPECT_NO_THROW(chart.UpdateAllItems());
}

TEST_F(SignalChartFixture, ListElementIsDrawnOnlyWhenTheIndexIsValid) {
    TSignalList list;
    list.SetCount(2);
    list.Items(1)->SetLength(7);
    item->SetInputs(&list);
    EXPECT_EQ(item->Input(), nullptr) << "Input and Inputs exclude each other";
    // Index 2 is past the two list items, so nothing is drawn; index 1 draws its 7 samples once
    // that element updates.
    item->SetInputsItemIndex(2);
    chart.UpdateAllItems();
    EXPECT_EQ(series->Count(), 0);
    item->SetInputsItemIndex(1);
    list.Items(1)->Update();
    EXPECT_EQ(series->Count(), 7);
    // Setting a single input again drops the list and resets the index to −1.
    item->SetInput(&signal);
    EXPECT_EQ(item->Inputs(), nullptr);
    EXPECT_EQ(item->InputsItemIndex(), -1);
}

TEST(ChartItems, ItemsBelongToTheirOwnCollectionKind) {
    TSignalChart signalChart;
    TSpectrumChart spectra;
    // Each item constructor checks the kind of collection it is given and throws with these exact
    // texts.
    try {
        TSpectrumLinkItem wrong(signalChart.Signals());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Collection = nil!");
    }
    try {
        TSignalLinkItem wrong(spectra.Spectrums());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "not (Collection is TSignalLinkCollection)!");
    }
}

TEST(SpectrumChartBinding, SpectrumPartRedrawsAtOnceAndAutoBindsSeries) {
    TSpectrumChart chart;
    TFastLineSeries series(&chart);
    TSpectrum spectrum;
    FillPeaks(spectrum, 16384, {{100, 3}});
    // 0.67291259765625 = 22050 / 32768, that is 22050 / (2 × 16384).
    spectrum.SetSamplingFrequency(22050); // HzRes 0.67291259765625
    chart.SetAutoAnalysisUpdate(false);
    chart.Spectrums()->AddItem()->SetInput(&spectrum);
    int modes = 0;
    chart.OnSpectrumMode = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(&chart));
        ++modes;
    };
    // Choosing the part already shown fires nothing and draws nothing; the change to phase fires
    // OnSpectrumMode once, binds the chart's only series to the item and fills it even with
    // automatic updating off.
    chart.SetSpectrumPart(sppAmplt);
    EXPECT_EQ(modes, 0);
    EXPECT_EQ(series.Count(), 0);
    chart.SetSpectrumPart(sppPhase);
    EXPECT_EQ(modes, 1);
    EXPECT_EQ(chart.Spectrums()->Items(0)->Series(), &series);
    ASSERT_EQ(series.Count(), 16384);
    EXPECT_EQ(series.XValues()[1000], 1000 * 0.67291259765625);
    EXPECT_EQ(series.YValues()[1000], spectrum.Phase()[1000]);
    chart.SetSpectrumPart(TSpectrumPart(7)); // unknown values mean amplitude
    EXPECT_EQ(chart.SpectrumPart(), sppAmplt);
    EXPECT_EQ(series.YValues()[100], 3.0);
}
