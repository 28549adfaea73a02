// What the operator's dialogs and switches do to a measurement in progress,
// through the real window on the simulated hammer: a dialog left without a
// change keeps the average and its hits, and the hit list and the average
// always tell the same story.
#include "FrmRig.h"

#include "app/FrmAveraging.h"
#include "app/FrmChannels.h"
#include "app/HitListModel.h"
#include "app/HitListPanel.h"
#include "app/RecordingDeviceFrm.h"
#include "charts/ChartAxis.h"
#include "charts/PointSeries.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QString HitSummary(const TAudioFrm& f) {
    return f.W.HitList->Summary()->text();
}

} // namespace

// Cancel, and OK with nothing changed, keep the average and its hits; OK
// with a new setting starts both again. In either measurement.
TEST(AudioFrmOperator, AveragingDialogChangesTheAverageOnlyWhenASettingChanges) {
    for (TMeasurement m : {mtSpectrum, mtFrf}) {
        SCOPED_TRACE(m == mtFrf ? "FRF" : "spectrum");
        FrmRig rig(QuietStructure());
        TAudioFrm& f = rig.Create();
        if (m == mtFrf) f.SelectMeasurement(mtFrf);
        Strike(rig, f, 3);
        ASSERT_EQ(f.Session.AverageCount(), 3u);
        TVec average;
        average.Copy(f.SpectrumAnalyzerForce.Amplt());

        WhenModal<TFrmAveraging>([](TFrmAveraging* d) {
            d->SetNumAverages(50); // typed, then thought better of
            d->Button2->click();
        });
        f.W.Averaging1->trigger();
        EXPECT_EQ(f.Session.AverageCount(), 3u) << "Cancel";
        EXPECT_EQ(f.Session.MaxAverages(), 10);
        WhenModal<TFrmAveraging>([](TFrmAveraging* d) { d->Button1->click(); });
        f.W.Averaging1->trigger();
        EXPECT_EQ(f.Session.AverageCount(), 3u) << "OK without a change";
        EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 3 ");
        EXPECT_EQ(f.Session.Hits().size(), 3u);
        EXPECT_TRUE(HitSummary(f).startsWith("3 hits, 3 counted"));
        EXPECT_EQ(f.Session.Frf.Averaged(), m == mtFrf ? 3 : 0);
        ASSERT_EQ(f.SpectrumAnalyzerForce.Amplt().Length(), average.Length());
        for (int i = 0; i < average.Length(); i += 97)
            ASSERT_EQ(f.SpectrumAnalyzerForce.Amplt()[i], average[i]) << i;
        EXPECT_TRUE(rig.messages.Texts.isEmpty());

        ConfigureAveraging(f, akLinearFinite, rsManual, 5);
        EXPECT_EQ(f.Session.MaxAverages(), 5);
        EXPECT_EQ(f.Session.AverageCount(), 0u) << "OK with a new maximum";
        EXPECT_TRUE(f.Session.Hits().empty());
        EXPECT_EQ(HitSummary(f), "No hits yet");
        EXPECT_EQ(f.Session.Frf.Averaged(), 0);
    }
}

// The dialog opens on the input that records: a simulated one that stands
// in as the default included, and OK without a choice changes nothing.
TEST(AudioFrmOperator, DeviceDialogOpensOnTheInputInUse) {
    FrmRig rig(Strikes());
    rig.devices.AddDevice(QuietStructure());
    TAudioFrm& f = rig.Create();
    ASSERT_EQ(f.Session.RecordingDevice(), -1);
    bool simulated = false;
    ASSERT_EQ(f.InputName(simulated), "Simulated hammer");
    const struct {
        int Device; // -1: the default, which is the first simulated device here
        int Row;
    } cases[] = {{-1, 1}, {1, 2}, {0, 1}};
    for (const auto& c : cases) {
        f.SetRecordingDevice(c.Device);
        int row = -2;
        WhenModal<TRecordingDeviceFrm>([&](TRecordingDeviceFrm* d) {
            row = d->ListBoxDevices->currentRow();
            d->Button1->click();
        });
        f.W.SelectRecordingDevice1->trigger();
        EXPECT_EQ(row, c.Row) << c.Device;
        EXPECT_EQ(f.Session.RecordingDevice(), c.Device) << "OK without a choice";
    }
    // Choosing the default item itself still means the default.
    f.SetRecordingDevice(1);
    WhenModal<TRecordingDeviceFrm>([](TRecordingDeviceFrm* d) {
        d->ListBoxDevices->setCurrentRow(0);
        d->Button1->click();
    });
    f.W.SelectRecordingDevice1->trigger();
    EXPECT_EQ(f.Session.RecordingDevice(), -1);
}

// A mark kept on the dB scale reads the linear level once "Linear scale" is
// ticked, so the axis fits the trace again and the cursor's candidate at the
// same line is not drawn over it; every mark shows the same decimals.
TEST(AudioFrmOperator, LinearScaleReexpressesTheKeptMarks) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    Strike(rig, f, 1);
    TSpectrumAnalyzer& s = f.SpectrumAnalyzerForce;
    const TVec& a = s.Amplt();
    ASSERT_GT(a.Length(), 100);
    // A line well down the slope of the pulse's spectrum, far below 0 dB.
    int k = 1;
    while (k < a.Length() - 1 && a[k] > -30)
        ++k;
    ASSERT_LT(a[k], -30);
    const double freq = k * s.HzRes();
    f.W.AveragedSpectrumMark->Marker().SetCurrentFreq(freq);
    f.W.AveragedSpectrumMark->CommitMark(s, true);
    ASSERT_EQ(s.Marks().Count(), 1);
    f.W.SpectrumChartAve->Draw();

    QString text;
    f.W.AveragedSpectrumMark->GetMarkText(0, text);
    EXPECT_TRUE(QRegularExpression("^-\\d+\\.\\d{3}$").match(text).hasMatch())
        << text.toStdString();
    ASSERT_EQ(f.W.AveragedPointSeries->Count(), 1);
    const QString label = f.W.AveragedPointSeries->Labels()[0];
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{2}$").match(label).hasMatch())
        << label.toStdString();

    f.W.LinearScale1->trigger();
    f.W.SpectrumChartAve->Draw();
    EXPECT_EQ(s.Marks()[0]->Amplt, a[k]);
    ASSERT_EQ(f.W.AveragedPointSeries->Count(), 1);
    EXPECT_EQ(f.W.AveragedPointSeries->YValues()[0], a[k]);
    double top = 0;
    for (int i = 0; i < a.Length(); ++i)
        top = std::max(top, a[i]);
    ASSERT_GT(top, 0);
    const TChartAxis& axis = f.W.SpectrumChartAve->LeftAxis();
    EXPECT_GE(axis.Maximum(), top);
    EXPECT_GT(axis.Minimum(), -0.5 * top) << "the axis still reaches down to the dB value";
    f.W.AveragedSpectrumMark->GetMarkText(0, text);
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3}$").match(text).hasMatch()) << text.toStdString();

    // And back: the dB level again.
    f.W.LinearScale1->trigger();
    EXPECT_EQ(s.Marks()[0]->Amplt, a[k]);
    EXPECT_LT(s.Marks()[0]->Amplt, -30);
}

namespace {

QAction* MeasurementItem(TAudioFrm& f, const char* caption) {
    for (QAction* a : f.W.PopupMenuMeasurement->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

QAction* WindowItem(TAudioFrm& f, const char* caption) {
    for (QAction* a : f.W.PopupMenuWindow->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

TVec Copy(const TVec& v) {
    TVec c;
    c.Copy(v);
    return c;
}

// Equal to within a relative tolerance of the largest magnitude.
bool Near(const TVec& a, const TVec& b, double relative) {
    if (a.Length() != b.Length() || a.Complex() != b.Complex()) return false;
    const int n = a.Complex() ? 2 * a.Length() : a.Length();
    double worst = 0, top = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(a.Values()[i]) || !std::isfinite(b.Values()[i])) {
            if (a.Values()[i] != b.Values()[i]) return false;
            continue;
        }
        worst = std::max(worst, std::fabs(a.Values()[i] - b.Values()[i]));
        top = std::max(top, std::fabs(b.Values()[i]));
    }
    return worst <= relative * top;
}

bool Same(const TVec& a, const TVec& b) {
    if (a.Length() != b.Length() || a.Complex() != b.Complex()) return false;
    const int n = a.Complex() ? 2 * a.Length() : a.Length();
    for (int i = 0; i < n; ++i)
        if (a.Values()[i] != b.Values()[i]) return false;
    return true;
}

} // namespace

// A new window applies at the next capture and starts the average again
// there; the hit list starts again with it, as after "Reset Ave", so that
// it never counts hits the average does not hold.
TEST(AudioFrmOperator, AWindowChangeStartsANewHitListWithTheNewAverage) {
    TSimulation sim = Strikes();
    sim.NoiseLevel = 1e-3;
    FrmRig rig(sim);
    TAudioFrm& f = rig.Create();
    Strike(rig, f, 3);
    ASSERT_EQ(f.Session.AverageCount(), 3u);
    const TVec before = Copy(f.SpectrumAnalyzerForce.Amplt());

    WindowItem(f, "Hanning")->trigger();
    EXPECT_EQ(f.W.BtnWindow->text(), "Hanning");
    // Until the next capture the average and its hits stay as they were.
    EXPECT_EQ(f.Session.AverageCount(), 3u);
    EXPECT_TRUE(Same(f.SpectrumAnalyzerForce.Amplt(), before));
    EXPECT_TRUE(HitSummary(f).startsWith("3 hits, 3 counted"));

    Strike(rig, f, 2);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), wtHanning);
    EXPECT_EQ(f.Session.AverageCount(), 2u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 2 ");
    ASSERT_EQ(f.Session.Hits().size(), 2u);
    EXPECT_TRUE(HitSummary(f).startsWith("2 hits, 2 counted, 0 rejected"));
    EXPECT_EQ(f.Session.Hits()[0].Capture.Index, 4);

    // A hit taken back is rebuilt from this average's hits only.
    THitListModel& list = *f.W.HitList->Model();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_TRUE(
        list.setData(list.index(0, THitListModel::colUse), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(f.Session.AverageCount(), 1u);
    EXPECT_TRUE(HitSummary(f).startsWith("2 hits, 1 counted, 1 rejected"));
}

// FRF -> spectrum -> FRF keeps each measurement's average, hits and last
// capture, and the next strike goes on with the kept average; a setting the
// kept average depends on, changed meanwhile, lets it go.
TEST(AudioFrmOperator, SwitchingTheMeasurementKeepsBothAverages) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    MeasurementItem(f, "FRF")->trigger();
    ASSERT_EQ(f.Session.Measurement(), mtFrf);
    Strike(rig, f, 3);
    ASSERT_EQ(f.Session.Frf.Averaged(), 3);
    const TVec h = Copy(f.Session.Frf.H());
    const TVec force = Copy(f.Session.RawSignal());
    const size_t modes = f.Modes().size();
    ASSERT_GT(modes, 0u);

    MeasurementItem(f, "Spectrum")->trigger();
    ASSERT_EQ(f.Session.Measurement(), mtSpectrum);
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(HitSummary(f), "No hits yet");
    Strike(rig, f, 2);
    ASSERT_EQ(f.Session.AverageCount(), 2u);
    const TVec spectrum = Copy(f.SpectrumAnalyzerForce.Amplt());

    MeasurementItem(f, "FRF")->trigger();
    ASSERT_EQ(f.Session.Measurement(), mtFrf);
    EXPECT_EQ(f.Session.AverageCount(), 3u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 3 ");
    EXPECT_EQ(f.Session.Frf.Averaged(), 3);
    EXPECT_TRUE(Same(f.Session.Frf.H(), h));
    EXPECT_TRUE(Same(f.Session.RawSignal(), force));
    EXPECT_EQ(f.Modes().size(), modes);
    EXPECT_TRUE(HitSummary(f).startsWith("3 hits, 3 counted"));
    EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("; ").toStdString();

    // The kept hits can still be reviewed, and a strike joins the average.
    THitListModel& list = *f.W.HitList->Model();
    EXPECT_TRUE(
        list.setData(list.index(1, THitListModel::colUse), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(f.Session.Frf.Averaged(), 2);
    EXPECT_TRUE(
        list.setData(list.index(1, THitListModel::colUse), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(Near(f.Session.Frf.H(), h, 1e-12));
    Strike(rig, f, 1);
    EXPECT_EQ(f.Session.Frf.Averaged(), 4);
    EXPECT_EQ(f.Session.AverageCount(), 4u);

    // And the spectrum's, the other way.
    MeasurementItem(f, "Spectrum")->trigger();
    EXPECT_EQ(f.Session.AverageCount(), 2u);
    EXPECT_TRUE(Near(f.SpectrumAnalyzerForce.Amplt(), spectrum, 1e-12));
    EXPECT_TRUE(HitSummary(f).startsWith("2 hits, 2 counted"));

    // A new zero padding restarts the spectrum and leaves no FRF to go back to.
    f.W.ZeroPadding1[1]->trigger();
    MeasurementItem(f, "FRF")->trigger();
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.Session.Frf.Averaged(), 0);
    EXPECT_EQ(HitSummary(f), "No hits yet");
}

// FRF with a spectrum window chosen: accepted, measured with the
// rectangular window; the spectrum has its own choice back afterwards.
TEST(AudioFrmOperator, FrfUsesTheRectangularWindowAndTheSpectrumKeepsItsOwn) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    WindowItem(f, "Flat Top")->trigger();
    MeasurementItem(f, "FRF")->trigger();
    EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("; ").toStdString();
    ASSERT_EQ(f.Session.Measurement(), mtFrf);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), wtRectangular);
    EXPECT_EQ(f.W.BtnWindow->text(), "Rectangular (no windowing)");
    EXPECT_FALSE(f.W.BtnWindow->isEnabled());
    Strike(rig, f, 1);
    EXPECT_EQ(f.Session.Frf.Averaged(), 1);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), wtRectangular);

    MeasurementItem(f, "Spectrum")->trigger();
    EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), wtFlatTop);
    EXPECT_EQ(f.W.BtnWindow->text(), "Flat Top");
    EXPECT_TRUE(f.W.BtnWindow->isEnabled());
}

// The response sensitivity reads in the unit chosen beside it.
TEST(AudioFrmOperator, ChannelsDialogNamesTheResponseSensitivitysUnit) {
    TFrmChannels d;
    const char* suffixes[] = {" mV/g", " mV/(m/s²)", " mV/Pa"};
    for (int i : {0, 2, 1, 0}) {
        d.ComboResponseUnit->setCurrentIndex(i);
        EXPECT_EQ(d.EditResponseSensitivity->suffix(), QString::fromUtf8(suffixes[i])) << i;
    }
    TFrfOptions o;
    o.Calibration.ResponseUnit = ruPascal;
    d.SetOptions(o);
    EXPECT_EQ(d.EditResponseSensitivity->suffix(), " mV/Pa");
}
