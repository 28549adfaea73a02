// The FRF measurement driven through the real window on the simulated hammer
// and structure: the selector and its refusals, five strikes with the charts,
// the modes and the time area, the channels and calibration dialog, the saves
// and the settings across a restart.
#include "FrmRig.h"

#include "app/FrmChannels.h"
#include "app/HitListModel.h"
#include "app/HitListPanel.h"
#include "app/SaveDialogs.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/PointSeries.h"
#include "charts/SignalChart.h"
#include "charts/SpectrumChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>
#include <array>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace {

// The structure's modes as the simulation defines them: the answers the
// window must find, known before any analysis.
struct TExpectedMode {
    double Frequency, Zeta, Mass;
};
const TExpectedMode Structure[] = {{180, 0.02, 4.0}, {650, 0.01, 6.0}, {1450, 0.008, 12.0}};


TSimulation Mono() {
    TSimulation s = Strikes();
    s.Name = "Simulated mono input";
    s.Channels = 1;
    return s;
}

QAction* MeasurementItem(TAudioFrm& f, const char* caption) {
    for (QAction* a : f.W.PopupMenuMeasurement->actions())
        if (a->text() == caption) return a;
    return nullptr;
}


double Cell(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* item = t->item(row, col);
    return item ? item->text().toDouble() : std::nan("");
}

} // namespace

TEST(FrfWindow, SpectrumIsTheFirstStartMeasurement) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    EXPECT_EQ(f.Session.Measurement(), mtSpectrum);
    EXPECT_EQ(f.W.BtnMeasurement->text(), "Spectrum");
    EXPECT_TRUE(MeasurementItem(f, "Spectrum")->isChecked());
    EXPECT_FALSE(f.W.PanelFrf->isVisibleTo(&f));
    EXPECT_TRUE(f.W.SpectrumChartAve->isVisibleTo(&f));
}

// Each refusal names its reason, and the window stays in the spectrum
// measurement with the selector saying so.
TEST(FrfWindow, RefusedWithTheReason) {
    struct TCase {
        const char* Name;
        TSimulation Device;
        bool Continuous;
        QString Reason;
    };
    const TCase cases[] = {
        {"one input channel", Mono(), false,
         QString(TAudioFrm::FrfChannelsMessage) + "\"Simulated mono input\" has one."},
        {"continuous recording", QuietStructure(), true, TMeasureSession::FrfContinuousMessage},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FrmRig rig(c.Device);
        TAudioFrm& f = rig.Create();
        if (c.Continuous) f.Session.SetRecordingMode(rmContinuous);
        MeasurementItem(f, "FRF")->trigger();
        ASSERT_EQ(rig.messages.Texts.size(), 1);
        EXPECT_EQ(rig.messages.Texts[0], c.Reason);
        EXPECT_EQ(f.Session.Measurement(), mtSpectrum);
        EXPECT_EQ(f.W.BtnMeasurement->text(), "Spectrum");
        EXPECT_TRUE(MeasurementItem(f, "Spectrum")->isChecked());
        EXPECT_FALSE(MeasurementItem(f, "FRF")->isChecked());
    }
}

// A device that lost its second channel while FRF was chosen is refused at
// START, and nothing records.
TEST(FrfWindow, StartRefusedOnAOneChannelDevice) {
    FrmRig rig(QuietStructure());
    rig.devices.AddDevice(Mono());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    f.SetRecordingDevice(1);
    f.W.BtnMonitor->click();
    ASSERT_EQ(rig.messages.Texts.size(), 1);
    EXPECT_TRUE(rig.messages.Texts[0].startsWith(TAudioFrm::FrfChannelsMessage));
    EXPECT_FALSE(f.Session.Recording());
    EXPECT_EQ(f.W.BtnMonitor->text(), "START");
}

TEST(FrfWindow, FiveStrikesShowTheStructuresModes) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    MeasurementItem(f, "FRF")->trigger();
    ASSERT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(f.W.BtnMeasurement->text(), "FRF");
    EXPECT_TRUE(f.W.PanelFrf->isVisibleTo(&f));
    EXPECT_FALSE(f.W.SpectrumChartAve->isVisibleTo(&f));
    EXPECT_TRUE(f.W.BtnMeasurement->isEnabled()) << "the measurement can change before START";
    EXPECT_FALSE(f.Session.Recording());

    // One strike: the coherence is 1 by construction and is not drawn.
    f.W.BtnMonitor->click();
    EXPECT_FALSE(f.W.BtnMeasurement->isEnabled()) << "no change of measurement while recording";
    ASSERT_TRUE(rig.NextCapture());
    EXPECT_EQ(f.W.FrfCharts->CoherenceSeries()->Count(), 0);
    EXPECT_TRUE(f.W.FrfCharts->CoherenceNotApplicable());
    for (int n = 2; n <= 5; ++n) {
        f.W.BtnReset->click();
        ASSERT_TRUE(rig.NextCapture()) << "strike " << n;
    }
    f.W.BtnMonitor->click();
    ASSERT_EQ(f.Session.Frf.Averaged(), 5);

    // |H|, phase and coherence share their frequencies, line 1 on (the
    // phase has a gap more at each wrap).
    const int lines = f.Session.Frf.Lines();
    const double hz = f.Session.Frf.HzRes();
    for (TFastLineSeries* s : {f.W.FrfCharts->MagnitudeSeries(), f.W.FrfCharts->PhaseSeries(),
                               f.W.FrfCharts->CoherenceSeries()}) {
        const auto& y = s->YValues();
        const int gaps =
            s == f.W.FrfCharts->PhaseSeries()
                ? int(std::count_if(y.begin(), y.end(), [](double v) { return std::isnan(v); }))
                : 0;
        ASSERT_EQ(s->Count() - gaps, lines - 1) << s->Name().toStdString();
        EXPECT_DOUBLE_EQ(s->XValues().front(), hz);
        EXPECT_DOUBLE_EQ(s->XValues().back(), (lines - 1) * hz);
    }
    EXPECT_EQ(f.W.FrfCharts->MagnitudeChart()->LeftAxis().TitleCaption(), "|H| (dB re 1 FS/FS)");

    // Exactly the three modes of the structure, in the table and on |H|.
    ASSERT_EQ(f.W.TableModes->rowCount(), 3);
    ASSERT_EQ(f.W.FrfCharts->ModeSeries()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TExpectedMode& m = Structure[i];
        EXPECT_NEAR(Cell(f.W.TableModes, i, 1), m.Frequency, 0.005 * m.Frequency);
        EXPECT_NEAR(Cell(f.W.TableModes, i, 2), m.Zeta * 100, 0.1 * m.Zeta * 100);
        // One mode alone peaks at 1 / (2 zeta m) (in FS/FS); its neighbours
        // add a few percent.
        EXPECT_NEAR(Cell(f.W.TableModes, i, 3), 1 / (2 * m.Zeta * m.Mass),
                    0.1 / (2 * m.Zeta * m.Mass));
        EXPECT_NEAR(f.W.FrfCharts->ModeSeries()->XValues()[i], Cell(f.W.TableModes, i, 1), 0.01);
        // Coherence near 1 at the resonance, where the response is strong.
        const int line = int(std::lround(m.Frequency / hz));
        EXPECT_GT(f.W.FrfCharts->CoherenceSeries()->YValues()[line - 1], 0.99);
        // The phase of an accelerance passes through +90 degrees at a mode.
        const auto& px = f.W.FrfCharts->PhaseSeries()->XValues();
        const auto at = std::lower_bound(px.begin(), px.end(), line * hz) - px.begin();
        EXPECT_NEAR(f.W.FrfCharts->PhaseSeries()->YValues()[at], 90, 20);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.W.FrfCharts->ModeSeries()->MarkText(i), TFrfChartStack::ModeText(f.Modes()[i]));

    // The time area: force and response of the last capture, each on its own
    // axis; no exponential window drawn while it is off.
    EXPECT_TRUE(f.W.SignalChartForce->RightAxis().Visible());
    EXPECT_TRUE(f.W.SeriesResponse->Visible());
    EXPECT_EQ(f.W.SeriesResponse->Count(), f.Session.SigLenSamples());
    EXPECT_EQ(f.W.SeriesForce->Count(), f.Session.SigLenSamples());
    EXPECT_NEAR(
        *std::max_element(f.W.SeriesForce->YValues().begin(), f.W.SeriesForce->YValues().end()),
        50.0, 1.0);
    EXPECT_FALSE(f.W.SeriesExpWindowUpper->Visible());
    EXPECT_EQ(f.W.SignalChartForce->RightAxis().TitleCaption(), "Response (% full scale)");

    // dB and linear: the same |H|.
    const double db = f.W.FrfCharts->MagnitudeSeries()->YValues()[99];
    f.W.LinearScale1->trigger();
    EXPECT_NEAR(20 * std::log10(f.W.FrfCharts->MagnitudeSeries()->YValues()[99]), db, 1e-9);
    EXPECT_EQ(f.W.FrfCharts->MagnitudeChart()->LeftAxis().TitleCaption(), "|H| (FS/FS)");

    // Back to the spectrum: its chart again, the time area as before.
    MeasurementItem(f, "Spectrum")->trigger();
    EXPECT_EQ(f.Session.Measurement(), mtSpectrum);
    EXPECT_TRUE(f.W.SpectrumChartAve->isVisibleTo(&f));
    EXPECT_FALSE(f.W.SignalChartForce->RightAxis().Visible());
    EXPECT_FALSE(f.W.SeriesResponse->Visible());
}

// The charts follow one another: a zoom rectangle in the phase chart, a pan
// in the coherence chart and the undo gesture in |H| move all three.
TEST(FrfWindow, ZoomAndPanMoveAllThreeCharts) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    f.resize(1200, 800);
    f.show();
    Strike(rig, f, 2);
    TFrfChartStack& s = *f.W.FrfCharts;
    s.Draw();
    auto range = [](TChart* c) {
        const QCPRange r = c->BottomAxis().PlotAxis()->range();
        return std::pair(r.lower, r.upper);
    };
    const auto home = range(s.MagnitudeChart());

    TChart* phase = s.PhaseChart();
    const QRect plot = phase->axisRect()->rect();
    const int x0 = plot.left() + plot.width() / 4, x1 = plot.left() + plot.width() / 2;
    phase->MouseDown(mbLeft, ssLeft, x0, plot.top() + 5);
    phase->MouseUp(mbLeft, 0, x1, plot.bottom() - 5);
    s.Draw();
    const auto zoomed = range(phase);
    EXPECT_LT(zoomed.second - zoomed.first, (home.second - home.first) / 3);
    for (TChart* c : {s.MagnitudeChart(), s.CoherenceChart()}) {
        EXPECT_DOUBLE_EQ(range(c).first, zoomed.first);
        EXPECT_DOUBLE_EQ(range(c).second, zoomed.second);
    }

    // Half the plot's width to the right: the range moves left by half its span.
    TChart* coherence = s.CoherenceChart();
    const QRect cp = coherence->axisRect()->rect();
    const int y = cp.center().y();
    coherence->MouseDown(mbRight, ssRight, cp.left() + 10, y);
    coherence->MouseMove(ssRight, cp.left() + 10 + cp.width() / 2, y);
    coherence->MouseUp(mbRight, 0, cp.left() + 10 + cp.width() / 2, y);
    s.Draw();
    const double span = zoomed.second - zoomed.first;
    for (TChart* c : {s.MagnitudeChart(), s.PhaseChart(), s.CoherenceChart()}) {
        EXPECT_NEAR(range(c).first, zoomed.first - span / 2, span * 0.02);
        EXPECT_NEAR(range(c).second - range(c).first, span, span * 1e-9);
    }

    // Dragging up and left in |H| undoes the zoom everywhere.
    TChart* mag = s.MagnitudeChart();
    const QRect mp = mag->axisRect()->rect();
    mag->MouseDown(mbLeft, ssLeft, mp.center().x(), mp.center().y());
    mag->MouseUp(mbLeft, 0, mp.center().x() - 50, mp.center().y() - 30);
    s.Draw();
    for (TChart* c : {s.MagnitudeChart(), s.PhaseChart(), s.CoherenceChart()}) {
        EXPECT_FALSE(c->Zoomed());
        EXPECT_DOUBLE_EQ(range(c).first, home.first);
        EXPECT_DOUBLE_EQ(range(c).second, home.second);
    }
}

TEST(FrfWindow, ChannelsDialogCalibratesTheFrf) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    Strike(rig, f, 2);
    const double uncalibrated = f.Modes().at(0).Magnitude;

    // Only one channel calibrated: refused inside the dialog, which stays
    // open with the reason; Cancel then changes nothing.
    WhenModal<TFrmChannels>([](TFrmChannels* d) {
        d->EditForceSensitivity->setValue(2.25);
        d->ButtonOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->LabelProblem->isVisibleTo(d));
        EXPECT_FALSE(d->LabelProblem->text().isEmpty());
        d->ButtonCancel->click();
    });
    f.W.ChannelsAndCalibration1->trigger();
    EXPECT_EQ(f.Session.FrfOptions(), TFrfOptions{});

    WhenModal<TFrmChannels>([](TFrmChannels* d) {
        d->EditForceSensitivity->setValue(2.25);    // mV/N
        d->EditResponseSensitivity->setValue(10.2); // mV/g
        d->ComboResponseUnit->setCurrentIndex(0);
        d->EditResponseNode->setValue(7);
        d->ComboResponseDirection->setCurrentIndex(3); // -Y
        d->CheckExpWindow->setChecked(true);
        d->EditExpWindowEnd->setValue(20);
        d->ButtonOk->click();
    });
    f.W.ChannelsAndCalibration1->trigger();
    ASSERT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("\n").toStdString();
    const TFrfOptions& o = f.Session.FrfOptions();
    EXPECT_EQ(o.Calibration.ForceSensitivity, 2.25);
    EXPECT_EQ(o.Calibration.ResponseSensitivity, 10.2);
    EXPECT_EQ(o.ResponseNode, 7);
    EXPECT_EQ(o.ResponseDirection, -2);
    EXPECT_EQ(o.ReferenceDirection, 3);
    ASSERT_TRUE(o.ExpWindowEnd.has_value());
    EXPECT_EQ(*o.ExpWindowEnd, 20);
    // New options: the average starts over.
    EXPECT_EQ(f.Session.Frf.Averaged(), 0);
    EXPECT_EQ(f.W.TableModes->rowCount(), 0);

    Strike(rig, f, 2);
    EXPECT_EQ(f.W.SignalChartForce->LeftAxis().TitleCaption(), "Force (N)");
    EXPECT_EQ(f.W.SignalChartForce->RightAxis().TitleCaption(), "Response (m/s^2)");
    EXPECT_EQ(f.W.TableModes->horizontalHeaderItem(3)->text(), "|H| ((m/s^2)/N)");
    // 1 V full scale on both: a percent of full scale is 10 mV, i.e. 10/2.25 N
    // of force and 10/10.2 g of response; H scales by their ratio. The
    // exponential window widens the peak, so the first mode's height is
    // compared loosely.
    const double scale = (10 / 10.2 * 9.80665) / (10 / 2.25);
    EXPECT_NEAR(f.Modes().at(0).Magnitude / uncalibrated, scale, 0.25 * scale);
    // Force in newtons: the 50 % FS strike is 50 * 10/2.25 N.
    EXPECT_NEAR(
        *std::max_element(f.W.SeriesForce->YValues().begin(), f.W.SeriesForce->YValues().end()),
        50 * 10 / 2.25, 1.0);
    // The window drawn: an envelope falling to 20 % of its start at the end.
    ASSERT_TRUE(f.W.SeriesExpWindowUpper->Visible());
    const std::vector<double>& w = f.W.SeriesExpWindowUpper->YValues();
    ASSERT_EQ(int(w.size()), f.Session.SigLenSamples());
    EXPECT_NEAR(w.back() / w.front(), 0.2, 1e-12);
    EXPECT_NEAR(f.W.SeriesExpWindowLower->YValues().back(), -w.back(), 1e-12);
}

// Both saves write the averaged FRF, in the format chosen in the dialog.
TEST(FrfWindow, SavesWriteTheAveragedFrf) {
    FrmRig rig(QuietStructure());
    TAudioFrm& g = rig.Create();
    g.SelectMeasurement(mtFrf);

    // Nothing measured yet: nothing to save, said so.
    g.W.SaveAveragedSpectrum1->trigger();
    ASSERT_EQ(rig.messages.Texts.size(), 1);
    EXPECT_TRUE(rig.messages.Texts[0].startsWith("There is no FRF to save yet"));
    EXPECT_EQ(rig.frfDialogs, 0);

    Strike(rig, g, 3);
    rig.frfSavePath = rig.File("frf.csv");
    rig.frfSaveFilter = TSaveDialogs::FrfFilterCsv;
    g.W.BtnSaveFRF->click();
    rig.frfSavePath = rig.File("frf.uff");
    rig.frfSaveFilter = TSaveDialogs::FrfFilterUff;
    g.W.SaveAveragedSpectrum1->trigger();
    EXPECT_EQ(rig.frfDialogs, 2);
    EXPECT_EQ(rig.spectrumDialogs, 0) << "no spectrum save in FRF mode";

    // The CSV: one row per line from 0 Hz; at each mode |H| and the
    // coherence as the table and the chart show them.
    QFile csv(rig.File("frf.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&csv);
    EXPECT_EQ(in.readLine(), "frequency_Hz,real,imag,coherence");
    std::vector<std::array<double, 4>> rows;
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(',');
        ASSERT_EQ(cells.size(), 4);
        rows.push_back(
            {cells[0].toDouble(), cells[1].toDouble(), cells[2].toDouble(), cells[3].toDouble()});
    }
    ASSERT_EQ(int(rows.size()), g.Session.Frf.Lines());
    const double hz = g.Session.Frf.HzRes();
    for (const TMode& m : g.Modes()) {
        const auto& r = rows[m.Line];
        EXPECT_DOUBLE_EQ(r[0], m.Line * hz);
        EXPECT_NEAR(std::hypot(r[1], r[2]), m.Magnitude, 0.05 * m.Magnitude);
        EXPECT_GT(r[3], 0.99);
    }

    // The universal file: header, units, then four functions (FRF,
    // coherence, two autospectra) at node 1 +Z.
    const QString uff = QString::fromLatin1(ReadFileBytes(rig.File("frf.uff")));
    EXPECT_TRUE(uff.startsWith("    -1\n   151\n"));
    EXPECT_EQ(
        uff.count(QRegularExpression("^    -1\\n    58\\n", QRegularExpression::MultilineOption)),
        4);
}

// What the operator set stays across a restart, under keys of its own: the
// spectrum's keys hold what they held.
TEST(FrfWindow, SettingsKeptAcrossARestart) {
    FrmRig rig(QuietStructure());
    rig.Create().close();
    std::map<QString, QVariant> before;
    {
        auto store = rig.Store();
        for (const QString& k : store->childKeys())
            before[k] = store->value(k);
    }

    TFrfOptions o;
    o.ForceChannel = chRight;
    o.Calibration.ForceSensitivity = 1.1;
    o.Calibration.ResponseSensitivity = 97.5;
    o.Calibration.ResponseUnit = ruPascal;
    o.Calibration.ForceVoltsFullScale = 2.5;
    o.Calibration.ResponseVoltsFullScale = 0.75;
    o.Estimate = feH2;
    o.ExpWindowEnd = 3.5;
    o.ResponseNode = 12;
    o.ResponseDirection = -1;
    o.ReferenceNode = 4;
    o.ReferenceDirection = 2;
    {
        TAudioFrm& f = rig.Create();
        f.SelectMeasurement(mtFrf);
        f.SetFrfOptions(o);
        f.close();
    }
    {
        auto store = rig.Store();
        for (const QString& k : store->childKeys()) {
            SCOPED_TRACE(k.toStdString());
            const bool own = k == "Measurement" || k.startsWith("FRF ");
            if (!own) {
                ASSERT_TRUE(before.count(k)) << "an unexpected key";
                EXPECT_EQ(store->value(k), before[k]) << "a spectrum key changed";
            }
        }
    }
    rig.messages.Texts.clear(); // the close questions
    TAudioFrm& again = rig.Create();
    EXPECT_EQ(again.Session.Measurement(), mtFrf);
    EXPECT_EQ(again.W.BtnMeasurement->text(), "FRF");
    EXPECT_EQ(again.Session.FrfOptions(), o);
    EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("\n").toStdString();

    // Restarted on a device with one channel: the spectrum, with the reason;
    // the FRF settings wait for a device that can take them.
    again.close();
    rig.messages.Texts.clear();
    rig.devices.Simulation(0).Channels = 1;
    TAudioFrm& mono = rig.Create();
    EXPECT_EQ(mono.Session.Measurement(), mtSpectrum);
    ASSERT_EQ(rig.messages.Texts.size(), 1);
    EXPECT_TRUE(rig.messages.Texts[0].startsWith(TAudioFrm::FrfChannelsMessage));
    EXPECT_EQ(mono.Session.FrfOptions(), o);
}

// The hit list in FRF mode: unticking a hit rebuilds the FRF from the other
// hits, as a run that left it out on arrival builds it from the same strikes.
TEST(FrfWindow, HitListTakesAHitOutOfTheFrf) {
    auto frf = [](bool review) {
        FrmRig rig(QuietStructure());
        TAudioFrm& f = rig.Create();
        MeasurementItem(f, "FRF")->trigger();
        if (!review) f.Session.SetExcludedCaptures({2});
        Strike(rig, f, 4);
        if (review) {
            EXPECT_EQ(f.Session.Frf.Averaged(), 4);
            THitListModel& list = *f.W.HitList->Model();
            EXPECT_EQ(list.rowCount(), 4);
            EXPECT_TRUE(
                list.setData(list.index(1, THitListModel::colUse), Qt::Unchecked, Qt::CheckStateRole));
        }
        EXPECT_EQ(f.Session.Frf.Averaged(), 3);
        EXPECT_EQ(f.Session.AverageCount(), 3u);
        TVec h;
        h.Copy(f.Session.Frf.H());
        return h;
    };
    const TVec reviewed = frf(true), fresh = frf(false);
    ASSERT_EQ(reviewed.Length(), fresh.Length());
    double worst = 0, top = 0;
    for (int k = 0; k < fresh.Length(); ++k) {
        worst = std::max(worst, std::abs(reviewed.C(k) - fresh.C(k)));
        top = std::max(top, std::abs(fresh.C(k)));
    }
    EXPECT_LE(worst, 1e-12 * top);
}

// The FRF layout: |H| gets the most height, phase and coherence stay
// readable, the same at every switch and after the window grows; the hit
// list docks below the charts, never taking their width, and comes back
// where the operator put it.
TEST(FrfWindow, LayoutKeepsTheChartsReadable) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    f.setWindowState(Qt::WindowNoState);
    f.resize(955, 550);
    f.show();
    QCoreApplication::processEvents();
    f.SelectMeasurement(mtFrf);
    // The window grows after it is shown (maximised by the window manager).
    f.resize(1600, 1000);
    QCoreApplication::processEvents();
    auto heights = [&] {
        return std::array<int, 4>{
            f.W.FrfCharts->MagnitudeChart()->height(), f.W.FrfCharts->PhaseChart()->height(),
            f.W.FrfCharts->CoherenceChart()->height(), f.W.SignalChartForce->height()};
    };
    const std::array<int, 4> first = heights();
    EXPECT_GT(first[0], first[1]);
    EXPECT_GT(first[0], first[3]) << "|H| has the largest share";
    EXPECT_GE(first[1], 80);
    EXPECT_GE(first[2], 80);
    MeasurementItem(f, "Spectrum")->trigger();
    QCoreApplication::processEvents();
    MeasurementItem(f, "FRF")->trigger();
    QCoreApplication::processEvents();
    const std::array<int, 4> again = heights();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(again[i], first[i], 2) << "chart " << i;

    f.W.ShowHitList1->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dockWidgetArea(f.W.HitList), Qt::BottomDockWidgetArea);
    EXPECT_LE(f.W.HitList->height(), f.height() * 35 / 100);
    EXPECT_GT(f.W.FrfCharts->MagnitudeChart()->width(), 1000);
    EXPECT_GE(f.W.FrfCharts->CoherenceChart()->height(), 80);
    // Beside the charts it takes at most 30 % of the width, and keeps that
    // place across a restart.
    f.addDockWidget(Qt::RightDockWidgetArea, f.W.HitList);
    QCoreApplication::processEvents();
    EXPECT_LE(f.W.HitList->width(), f.width() * 30 / 100 + 1);
    EXPECT_GT(f.W.FrfCharts->MagnitudeChart()->width(), 600);
    f.close();
    rig.messages.Texts.clear();
    TAudioFrm& g = rig.Create();
    g.setWindowState(Qt::WindowNoState);
    g.resize(1600, 1000);
    g.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g.W.HitList->isHidden());
    EXPECT_EQ(g.dockWidgetArea(g.W.HitList), Qt::RightDockWidgetArea);
    EXPECT_LE(g.W.HitList->width(), g.width() * 30 / 100 + 1);
}

// The shared frequency axis from the first capture on: the excited band on
// all three charts (the coherence one, which carries the labels, included),
// the unit of a calibrated H before any capture, and "Full range".
TEST(FrfWindow, FrequencyAxisShowsTheExcitedBand) {
    FrmRig rig(QuietStructure());
    TAudioFrm& f = rig.Create();
    f.SelectMeasurement(mtFrf);
    TFrfOptions o;
    o.Calibration.ForceSensitivity = 2.25;
    o.Calibration.ResponseSensitivity = 10.2;
    f.SetFrfOptions(o);
    EXPECT_EQ(f.W.FrfCharts->MagnitudeChart()->LeftAxis().TitleCaption(),
              "|H| (dB re 1 (m/s^2)/N)");
    f.resize(1600, 1000);
    f.show();
    Strike(rig, f, 1);
    f.W.FrfCharts->Draw();
    auto range = [](TChart* c) {
        const QCPRange r = c->BottomAxis().PlotAxis()->range();
        return std::pair(r.lower, r.upper);
    };
    const auto shown = range(f.W.FrfCharts->MagnitudeChart());
    for (TChart* c : {f.W.FrfCharts->PhaseChart(), f.W.FrfCharts->CoherenceChart()})
        EXPECT_EQ(range(c), shown);
    const double top = TFrfChartStack::ReadableCeiling(
        f.Session.Frf.ExcitedBandLimit(TFrfChartStack::BandDropDb));
    EXPECT_DOUBLE_EQ(shown.first, f.Session.Frf.HzRes());
    EXPECT_DOUBLE_EQ(shown.second, top);
    // The structure's modes lie in the band; the band is far below Nyquist.
    EXPECT_GT(top, 1450);
    EXPECT_LT(top, f.Session.SamplesPerSec() / 4.0);

    f.W.FullRange1->trigger();
    f.W.FrfCharts->Draw();
    EXPECT_DOUBLE_EQ(range(f.W.FrfCharts->CoherenceChart()).second,
                     (f.Session.Frf.Lines() - 1) * f.Session.Frf.HzRes());
    f.W.FullRange1->trigger();
    f.W.FrfCharts->Draw();
    EXPECT_EQ(range(f.W.FrfCharts->CoherenceChart()), shown);
}

// The modal fit of each new average runs on a worker. A strike that comes
// while a fit runs supersedes it: that fit's result is never shown, and the
// table and the marks show the newest average's fit once it is done. The
// fit here names its average in the frequency it returns, and holds the
// first average's fit until the second average is on show.
TEST(FrfWindow, ANewerAverageSupersedesTheRunningFit) {
    FrmRig rig(QuietStructure());
    std::mutex m;
    std::condition_variable cv;
    bool released = false, firstRunning = false;
    std::vector<int> fitted; // the averages fitted, in order
    int running = 0, mostAtOnce = 0;
    rig.liveFit = [&](const TEstimatorFitInput& in) {
        std::unique_lock<std::mutex> lock(m);
        fitted.push_back(in.Averaged);
        mostAtOnce = std::max(mostAtOnce, ++running);
        if (in.Averaged == 1) {
            firstRunning = true;
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
        }
        --running;
        TMode mode;
        mode.Frequency = 100.0 * in.Averaged;
        mode.DampingRatio = 0.01;
        mode.Magnitude = 1;
        return std::vector<TMode>{mode};
    };
    rig.waitForFits = false;
    TAudioFrm& f = rig.Create();
    MeasurementItem(f, "FRF")->trigger();
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return firstRunning; });
    }
    EXPECT_TRUE(f.LiveFitBusy());
    f.W.BtnReset->click();
    ASSERT_TRUE(rig.NextCapture());
    ASSERT_EQ(f.Session.Frf.Averaged(), 2);
    // The first fit still runs: nothing of it is on show.
    for (const TMode& mode : f.Modes())
        EXPECT_NE(mode.Frequency, 100.0);
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
    }
    cv.notify_all();
    rig.FinishFits();
    EXPECT_FALSE(f.LiveFitBusy());
    EXPECT_EQ(fitted, (std::vector<int>{1, 2}));
    EXPECT_EQ(mostAtOnce, 1) << "two fits at once";
    ASSERT_EQ(f.Modes().size(), 1u);
    EXPECT_EQ(f.Modes()[0].Frequency, 200.0);
    ASSERT_EQ(f.W.TableModes->rowCount(), 1);
    EXPECT_NEAR(Cell(f.W.TableModes, 0, 1), 200.0, 1e-9);
    ASSERT_EQ(f.W.FrfCharts->ModeSeries()->Count(), 1);
    EXPECT_EQ(f.W.FrfCharts->ModeSeries()->XValues()[0], 200.0);
    f.W.BtnMonitor->click();
}

// Closing the window while its fit runs waits for the fit and drops its
// result: the result that reaches the queue afterwards finds no window.
TEST(FrfWindow, ClosingWhileAFitRunsDropsItsResult) {
    FrmRig rig(QuietStructure());
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    rig.liveFit = [&](const TEstimatorFitInput& in) {
        {
            std::lock_guard<std::mutex> lock(m);
            started = true;
        }
        cv.notify_all();
        // The real fit, long enough to be running when the window closes.
        return FitEstimatorModes(in);
    };
    rig.waitForFits = false;
    TAudioFrm& f = rig.Create();
    MeasurementItem(f, "FRF")->trigger();
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return started; });
    }
    f.close();
    rig.frm.reset();
    rig.poster.Drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.poster.Pending(), 0);
}
