// The acquisition controller driven through the real window: START and STOP,
// captures from the simulated hammer, the averaging and re-arming states,
// clipped captures, continuous mode and the force-window marker.
#include "FrmRig.h"

#include "app/DesktopServices.h"
#include "app/FrmAveraging.h"
#include "app/HeadlessRun.h"
#include "charts/ColorBandTool.h"
#include "charts/ColorLineTool.h"
#include "charts/FastLineSeries.h"
#include "charts/SignalChart.h"
#include "platform/SimulatedPlate.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

int AlertCount(const FrmRig& rig, const char* file) {
    return rig.played.count(file);
}

} // namespace

TEST(AudioFrmCapture, LinearFiniteWithManualReset) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    ConfigureAveraging(f, akLinearFinite, rsManual, 3);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Stats().Averages(), 3u);
    f.W.AudioAlerts1->trigger();

    f.W.BtnMonitor->click();
    EXPECT_EQ(f.W.BtnMonitor->text(), "STOP ");
    EXPECT_EQ(TAudioFrm::ButtonImage(f.W.BtnMonitor), 1);
    EXPECT_EQ(f.W.BtnReset->text(), "Searching");
    EXPECT_EQ(TAudioFrm::ButtonImage(f.W.BtnReset), 2);
    EXPECT_TRUE(f.SignalTimer.Enabled());
    EXPECT_FALSE(f.W.BtnNumBits->isEnabled()) << "no bit-depth change while recording";

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_EQ(f.Session.AverageCount(), uint32_t(n));
        EXPECT_EQ(f.W.PanelAverages->text(), QString(" Averages: %1 ").arg(n));
        EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
        EXPECT_TRUE(f.W.BtnResetAve->isEnabled());
        // The strike lies just after the 20-sample pre-trigger delay and is
        // scaled to percent of full scale.
        EXPECT_NEAR(f.Session.RawSignal().Max(), 50.0, 0.01);
        if (n < 3) {
            EXPECT_FALSE(f.SignalTimer.Enabled());
            EXPECT_EQ(f.W.BtnReset->text(), "RESET");
            EXPECT_EQ(TAudioFrm::ButtonImage(f.W.BtnReset), 3);
            EXPECT_TRUE(f.W.BtnReset->isEnabled());
            EXPECT_EQ(AlertCount(rig, "Successful capture.wav"), n);
            // Nothing more arrives until the operator re-arms.
            rig.Advance(3000);
            EXPECT_EQ(f.Session.AverageCount(), uint32_t(n));
            f.W.BtnReset->click();
            EXPECT_EQ(f.W.BtnReset->text(), "Searching");
            EXPECT_TRUE(f.SignalTimer.Enabled());
        }
    }
    // The third capture completes the average: no sound, reset disabled.
    EXPECT_EQ(f.W.BtnReset->text(), "Inactive");
    EXPECT_FALSE(f.W.BtnReset->isEnabled());
    EXPECT_EQ(rig.played.size(), 2);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Stats().Averaged(), 3u);

    // Space first offers the save dialog, then re-arms even so.
    QTest::keyClick(&f, Qt::Key_Space);
    EXPECT_EQ(rig.spectrumDialogs, 1);
    EXPECT_EQ(f.W.BtnReset->text(), "Searching");
    EXPECT_TRUE(f.W.BtnReset->isEnabled());

    // "Reset Ave" restarts the count but does not re-arm.
    f.W.BtnResetAve->click();
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 0 ");
    EXPECT_FALSE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_EQ(f.Session.RawSignal().Max(), 0.0);

    f.W.BtnMonitor->click();
    EXPECT_EQ(f.W.BtnMonitor->text(), "START");
    EXPECT_EQ(f.W.BtnReset->text(), "Inactive");
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_FALSE(f.SignalIn.DeviceOpen());
    rig.poster.Drain(); // the returned buffers, then the recorder's stop
    EXPECT_TRUE(f.W.BtnNumBits->isEnabled());
}

TEST(AudioFrmCapture, NoneWaitsForTheOperatorEvenInAutoMode) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    ConfigureAveraging(f, akNone, rsAuto, 10);
    f.W.BtnMonitor->click();
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_FALSE(f.SignalTimer.Enabled());
        EXPECT_EQ(f.W.BtnReset->text(), "RESET");
        EXPECT_EQ(f.W.PanelAverages->text(), " Averaging off");
        EXPECT_EQ(f.Session.AverageCount(), 0u);
        EXPECT_FALSE(f.W.BtnResetAve->isEnabled());
        EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
        EXPECT_NEAR(f.Session.RawSignal().Max(), 50.0, 0.01);
        f.W.BtnReset->click();
    }
}

TEST(AudioFrmCapture, AutomaticResetReArmsAfterEachCapture) {
    for (TAveragingKind kind : {akLinearInfinite, akLinearFinite, akPeakHold}) {
        SCOPED_TRACE(kind);
        FrmRig rig;
        TAudioFrm& f = rig.Create();
        ConfigureAveraging(f, kind, rsAuto, 2);
        f.W.BtnMonitor->click();
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_EQ(f.W.BtnReset->text(), "AUTO");
        EXPECT_TRUE(f.SignalTimer.Enabled());
        // The next strike is taken without the operator.
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_EQ(f.Session.AverageCount(), 2u);
        EXPECT_FALSE(f.W.BtnReset->isEnabled()) << "the count reached its maximum";
        if (kind == akLinearFinite) {
            EXPECT_EQ(f.W.BtnReset->text(), "Inactive");
            // Finished: the recorder is not re-armed.
            rig.Advance(5000);
            EXPECT_EQ(f.Session.AverageCount(), 2u);
        } else {
            EXPECT_EQ(f.W.BtnReset->text(), "AUTO");
            ASSERT_TRUE(rig.NextCapture());
            EXPECT_EQ(f.Session.AverageCount(), 3u) << "infinite kinds go on averaging";
        }
    }
}

TEST(AudioFrmCapture, ClippedCaptureIsAveragedOrRejected) {
    for (bool reject : {false, true}) {
        SCOPED_TRACE(reject ? "auto reject" : "no reject");
        FrmRig rig;
        TAudioFrm& f = rig.Create();
        f.W.AudioAlerts1->trigger();
        if (reject) f.W.AutoRejectBadCapture1->trigger();
        f.W.BtnMonitor->click();
        ASSERT_TRUE(rig.NextCapture());
        ASSERT_EQ(f.Session.AverageCount(), 1u);
        const TVec spectrum = f.SpectrumAnalyzerForce.Amplt();
        f.W.BtnMonitor->click();

        rig.devices.Simulation(0).Amplitude = 1.5; // overdriven
        rig.played.clear();
        f.W.BtnMonitor->click();
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_TRUE(f.Session.BadCapture());
        EXPECT_EQ(rig.played, QStringList({"Capture problem.wav"}));
        EXPECT_EQ(f.W.BtnReset->text(), "RESET");
        EXPECT_NEAR(f.Session.RawSignal().Max(), 100.0, 0.01);
        if (reject) {
            EXPECT_EQ(f.Session.AverageCount(), 1u);
            const TVec& now = f.SpectrumAnalyzerForce.Amplt();
            ASSERT_EQ(now.Length(), spectrum.Length());
            for (int i = 0; i < now.Length(); ++i) ASSERT_EQ(now[i], spectrum[i]) << "line " << i;
        } else {
            EXPECT_EQ(f.Session.AverageCount(), 2u);
        }
    }
}

TEST(AudioFrmCapture, ContinuousModeAnalysesTheLatestBlockAndFinishes) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.W.AudioAlerts1->trigger();
    ConfigureAveraging(f, akLinearInfinite, rsManual, 10, rmContinuous);
    EXPECT_EQ(f.Session.RecordingMode(), rmContinuous);
    EXPECT_FALSE(f.W.SignalMarkerForce->Active());
    EXPECT_FALSE(f.W.ForceColourBand->Active());

    f.W.BtnMonitor->click();
    EXPECT_EQ(f.W.BtnReset->text(), "Searching");
    rig.Advance(1000);
    EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_TRUE(f.W.BtnResetAve->isEnabled());
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Linear inf");
    EXPECT_TRUE(rig.played.isEmpty());
    EXPECT_GT(f.SpectrumAnalyzerForce.Stats().Averaged(), 5u);
    EXPECT_NEAR(f.SignalForce.Data().Max(), 50.0, 0.01) << "the strike at 500 ms is in the block";

    // STOP finishes the queued (one-second) buffers instead of dropping
    // them: the device stays open until they are back, and the bit depth
    // waits for that.
    f.W.BtnMonitor->click();
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_TRUE(f.SignalIn.DeviceOpen());
    EXPECT_FALSE(f.W.BtnNumBits->isEnabled());
    EXPECT_TRUE(rig.AdvanceUntil([&] { return !f.SignalIn.DeviceOpen(); }, 13000));
    EXPECT_TRUE(f.W.BtnNumBits->isEnabled());
}

TEST(AudioFrmCapture, MarkerMoveReAnalysesWithoutCounting) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    ASSERT_EQ(f.Session.AverageCount(), 1u);
    const TVec raw = f.Session.RawSignal();
    const double before = f.SpectrumAnalyzerForce.Amplt()[100];
    int updates = 0;
    f.SpectrumAnalyzerForce.OnAfterUpdate = [&](TObject*) { ++updates; };

    // Ending a drag where the marker already is does nothing.
    f.MarkerEndDrag();
    EXPECT_EQ(updates, 0);

    const double dt = 1.0 / 44100;
    const struct {
        double value, pos;
        int index;
    } cases[] = {
        {-0.1, 0.0, 0},                      // before 0: the whole capture is cut
        {25 * dt, 25 * dt, 25},              // inside the strike
        {5.0, 32768 / 44100.0, 32767},       // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        f.W.SignalMarkerForce->SetValue(c.value);
        f.MarkerDrag();
        EXPECT_EQ(f.W.ForceColourBand->StartValue(), c.value) << "the band follows the drag";
        f.MarkerEndDrag();
        EXPECT_DOUBLE_EQ(f.Session.ForcePos(), c.pos);
        EXPECT_EQ(f.Session.ForceIndex(), c.index);
        EXPECT_DOUBLE_EQ(f.W.SignalMarkerForce->Value(), c.pos);
        EXPECT_DOUBLE_EQ(f.W.ForceColourBand->StartValue(), c.pos);
        EXPECT_EQ(f.Session.AverageCount(), 1u);
        EXPECT_EQ(f.SpectrumAnalyzerForce.Stats().Averaged(), 1u);
        EXPECT_FALSE(f.W.BtnSaveFRF->isEnabled());
        // The analysis saw the cut signal; the chart shows the uncut tail.
        const TVec& cut = f.SignalForce.Data();
        const std::vector<double>& shown = f.W.SeriesForce->YValues();
        ASSERT_EQ(int(shown.size()), raw.Length());
        for (int i = 0; i < raw.Length(); ++i) {
            ASSERT_EQ(cut[i], i < c.index ? raw[i] : 0.0) << i;
            ASSERT_EQ(shown[i], raw[i]) << i;
        }
    }
    EXPECT_EQ(updates, 3);
    // Back at the end of the capture: the first analysis, bit for bit.
    EXPECT_EQ(f.SpectrumAnalyzerForce.Amplt()[100], before);
}

TEST(AudioFrmCapture, MarkerDraggedWithTheMouse) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.resize(1000, 700);
    f.show();
    QCoreApplication::processEvents();
    TSignalChart& chart = *f.W.SignalChartForce;
    chart.Draw();
    TChartAxis& x = chart.BottomAxis();
    const int y = int(chart.LeftAxis().CalcPosValue(50));
    const int from = int(x.CalcPosValue(f.Session.ForcePos()) + 0.5);
    const int to = int(x.CalcPosValue(0.2));
    chart.MouseDown(mbLeft, ssLeft, from, y);
    chart.MouseMove(ssLeft, to, y);
    EXPECT_NEAR(f.W.ForceColourBand->StartValue(), 0.2, 0.01);
    chart.MouseUp(mbLeft, 0, to, y);
    EXPECT_NEAR(f.Session.ForcePos(), 0.2, 0.01);
    // 0.2 s is sample 8820; the index is the sample at the marker, within the
    // 0.27 samples by which the marker scale falls short of 44100/s there.
    EXPECT_NEAR(f.Session.ForceIndex(), 8820, 0.01 * 44100);
    EXPECT_NEAR(f.Session.ForceIndex(), f.Session.ForcePos() * 44100, 0.8);
}

TEST(AudioFrmCapture, StartFailureLeavesTheButtonDownAndTheTimerOff) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.SetRecordingDevice(7); // no such device
    f.W.BtnMonitor->click();
    ASSERT_EQ(rig.messages.Kinds.size(), 1u);
    EXPECT_EQ(rig.messages.Kinds[0], mkError);
    EXPECT_TRUE(f.W.BtnMonitor->isChecked());
    EXPECT_EQ(f.W.BtnMonitor->text(), "STOP ");
    EXPECT_FALSE(f.SignalTimer.Enabled());
    // STOP, then START on a device that exists.
    f.W.BtnMonitor->click();
    f.SetRecordingDevice(-1);
    f.W.BtnMonitor->click();
    EXPECT_TRUE(f.SignalTimer.Enabled());
    EXPECT_TRUE(rig.NextCapture());
}

TEST(AudioFrmCapture, SettingsChangeWhileRecordingRestartsTheAverage) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    ConfigureAveraging(f, akLinearInfinite, rsAuto, 10);
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    ASSERT_EQ(f.Session.AverageCount(), 1u);
    f.SelectZeroPadding(4);
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.Session.RawSignal().Max(), 0.0);
    EXPECT_EQ(f.W.StatusPanel0->text(), "Hz res: 0.336");
    EXPECT_EQ(f.SpectrumAnalyzerForce.Length(), 65536);
    EXPECT_TRUE(f.SignalIn.DeviceOpen());
    ASSERT_TRUE(rig.NextCapture());
    EXPECT_EQ(f.Session.AverageCount(), 1u);
}

TEST(AudioFrmCapture, CloseWhileRecordingStopsEverythingFirst) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.show();
    f.W.BtnMonitor->click();
    rig.Advance(300);
    ASSERT_TRUE(f.close());
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_FALSE(f.SignalIn.DeviceOpen());
    EXPECT_EQ(f.Session.RawSignal().Length(), 0);
    rig.Advance(3000); // nothing ticks or captures any more
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    rig.frm.reset();
    rig.Advance(100);
}

TEST(HeadlessRun, WritesTheSpectrumTheAudioAndAPicture) {
    QTemporaryDir out;
    const THeadlessRun::TResult r = THeadlessRun::Run(out.filePath("results"), 3);
    EXPECT_EQ(r.Captures, 3);
    ASSERT_EQ(r.Files.size(), 4);
    // 16384 lines, one per row.
    QFile csv(r.Files[0]);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 16384);
    const QByteArray avc = ReadFileBytes(r.Files[1]);
    ASSERT_GT(avc.size(), 86 + 16 * 16384);
    EXPECT_EQ(ReadLE<uint32_t>(avc, 33), 3u);
    SF_INFO info{};
    SNDFILE* wav = sf_open(r.Files[2].toLocal8Bit().constData(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(info.frames, 32768);
    EXPECT_EQ(info.samplerate, 44100);
    sf_close(wav);
    EXPECT_FALSE(QImage(r.Files[3]).isNull());
    // A short pulse is strongest at the bottom of the spectrum.
    EXPECT_LT(r.PeakFrequency, 100.0);
    EXPECT_TRUE(std::isfinite(r.PeakLevel));
}

// The program's own services: real time, the Qt event loop, and on a machine
// without a capture device the simulated hammer as the default device (the
// simulated hammer and structure, the hammer and beam of a roving test, and
// the hammer and plate of several channels follow it in the list).
TEST(DesktopServices, StartRecordsTheSimulatedHammerWithoutASoundCard) {
    TDesktopServices desktop;
    TAudioFrmServices services = desktop.Services();
    if (!services.WaveIn->IsSimulated(0))
        GTEST_SKIP() << "this machine has a capture device of its own";
    ASSERT_EQ(services.WaveIn->NumDevs(), 4);
    EXPECT_EQ(services.WaveIn->ProductName(0), "Simulated hammer");
    EXPECT_EQ(services.WaveIn->ProductName(1), "Simulated hammer and structure");
    EXPECT_EQ(services.WaveIn->ProductName(2), "Simulated hammer and beam");
    EXPECT_EQ(services.WaveIn->InputChannels(1), 2);
    EXPECT_EQ(services.WaveIn->InputChannels(2), 2);
    EXPECT_EQ(services.WaveIn->ProductName(3), SimulatedPlateName);
    EXPECT_EQ(services.WaveIn->InputChannels(3), 5);
    QTemporaryDir dir;
    TMessageLog messages;
    services.DataFolder = dir.path();
    services.SettingsFile = dir.filePath("harkon.ini");
    services.Messages = messages.Handler();
    services.PlaySound = [](const QString&) {};
    {
        TAudioFrm f(services);
        f.W.BtnMonitor->click();
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join("|").toStdString();
        // The first strike comes 500 ms after START, the capture 0.74 s later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.Session.AverageCount() == 1; }, 5000));
        EXPECT_EQ(f.W.BtnReset->text(), "RESET");
        EXPECT_NEAR(f.Session.RawSignal().Max(), 50.0, 0.1);
        f.W.BtnMonitor->click();
    }
}
