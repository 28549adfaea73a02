// The main window's commands end to end on the simulated hammer: the window
// menu, the trigger file read at start-up, settings kept across a restart,
// the complex-spectrum export of a real capture, the keys that save and
// re-arm, and the pace of continuous mode.
#include "FrmRig.h"

#include "app/DataFiles.h"
#include "app/FrmAveraging.h"
#include "app/HitListModel.h"
#include "app/HitListPanel.h"
#include "charts/ColorLineTool.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// One line of the discrete Fourier transform of x, summed directly.
std::complex<double> Dft(const std::vector<double>& x, int k) {
    const int n = int(x.size());
    std::complex<double> sum = 0;
    for (int i = 0; i < n; ++i) {
        // The angle reduced exactly in integers keeps the sum accurate.
        const double a = -2 * std::numbers::pi * double((int64_t(k) * i) % n) / n;
        sum += x[i] * std::complex<double>(std::cos(a), std::sin(a));
    }
    return sum;
}

} // namespace

TEST(AudioFrmBehaviour, WindowMenuSetsTheCaptionAndTheAnalysersWindow) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    const struct {
        int item;
        const char* caption;
        TSignalWindowType type;
    } cases[] = {
        {1, "Hanning", wtHanning},
        {3, "Flat Top", wtFlatTop},
        {2, "Hamming", wtHamming},
        {0, "Rectangular (no windowing)", wtRectangular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        f.W.PopupMenuWindow->actions()[c.item]->trigger();
        EXPECT_EQ(f.W.BtnWindow->text(), c.caption);
        EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), c.type);
    }
    // The next capture is analysed through the chosen window, which a
    // Hanning window shows by its zero at the first sample and its one in
    // the middle.
    f.W.PopupMenuWindow->actions()[1]->trigger();
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    EXPECT_EQ(f.SpectrumAnalyzerForce.Window(), wtHanning);
    const TVec& w = f.SpectrumAnalyzerForce.WindowData();
    ASSERT_GT(w.Length(), 1000);
    EXPECT_NEAR(w[0], 0.0, 1e-12);
    EXPECT_NEAR(w[w.Length() / 2], 1.0, 1e-6);
}

TEST(AudioFrmBehaviour, SavedTriggerFileIsAppliedAtStart) {
    FrmRig rig;
    TTriggerSettings t = TTriggerSettings::StartDefaults();
    t.DelaySamples = 300;
    t.LevelPos = 25;
    t.LevelNeg = -40;
    TDataFiles::SaveTriggerSettings(rig.File("HKTriggerSettings.dat"), t);
    TAudioFrm& f = rig.Create();
    EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("|").toStdString();
    EXPECT_EQ(f.Session.TriggerSettings().DelaySamples, 300);
    EXPECT_EQ(f.Session.TriggerSettings().LevelPos, 25);
    EXPECT_EQ(f.Session.TriggerSettings().LevelNeg, -40);
    EXPECT_EQ(f.SignalIn.TriggerDelay(), 300);
    EXPECT_EQ(f.SignalIn.TriggerAbove(), 8192.0);   // 25 % of 32767
    EXPECT_EQ(f.SignalIn.TriggerBelow(), -13107.0); // 40 % of -32768
    // The capture keeps 300 samples before the trigger: the half-sine of
    // half full scale passes 25 % a sixth of its 2 ms (15 samples) in, so the
    // strike begins about 286 samples into the block and peaks near 330.
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    const TVec& raw = f.Session.RawSignal();
    for (int i = 0; i < 250; ++i) ASSERT_EQ(raw[i], 0.0) << i;
    EXPECT_GT(raw[320], 20.0);
}

TEST(AudioFrmBehaviour, SettingsChangedInTheWindowSurviveARestart) {
    FrmRig rig;
    {
        TAudioFrm& f = rig.Create();
        f.W.PopupMenuBits->actions()[1]->trigger(); // 24 bits
        f.W.PopupMenuSampleRate->actions()[f.SampleRateList().IndexOf(22050)]->trigger();
        f.W.PopupMenuSigLen->actions()[f.SigLenList().IndexOf(16384)]->trigger();
        f.W.ZeroPadding1[2]->trigger();
        ConfigureAveraging(f, akLinearInfinite, rsAuto, 25);
        f.W.AudioAlerts1->trigger();
        f.W.AutoRejectBadCapture1->trigger();
        f.W.AutoRejectDoubleHits1->trigger();
        f.W.ShowHitList1->trigger();
        f.W.LinearScale1->trigger();
        f.W.SignalMarkerForce->SetValue(0.1);
        f.MarkerEndDrag();
        ASSERT_TRUE(f.close());
    }
    rig.frm.reset();
    TAudioFrm& f = rig.Create();
    EXPECT_EQ(f.Session.BitsPerSample(), 24);
    EXPECT_EQ(f.W.BtnNumBits->text(), "24 bits");
    EXPECT_EQ(f.SignalIn.Quantization(), 24);
    EXPECT_EQ(f.Session.SamplesPerSec(), 22050);
    EXPECT_EQ(f.W.BtnSampleRate->text(), "22050 samps/sec");
    EXPECT_EQ(f.Session.SigLenSamples(), 16384);
    EXPECT_EQ(f.W.BtnSigLen->text(), "16384 samps");
    EXPECT_EQ(f.Session.ZeroPadding(), 3);
    EXPECT_TRUE(f.W.ZeroPadding1[2]->isChecked());
    EXPECT_EQ(f.Session.AveragingKind(), akLinearInfinite);
    EXPECT_EQ(f.Session.ResetMode(), rsAuto);
    EXPECT_EQ(f.Session.MaxAverages(), 25);
    EXPECT_TRUE(f.Session.AudioAlerts());
    EXPECT_TRUE(f.W.AudioAlerts1->isChecked());
    EXPECT_TRUE(f.Session.AutoReject());
    EXPECT_TRUE(f.W.AutoRejectBadCapture1->isChecked());
    EXPECT_TRUE(f.Session.RejectDoubleHits());
    EXPECT_TRUE(f.W.AutoRejectDoubleHits1->isChecked());
    EXPECT_FALSE(f.W.HitList->isHidden());
    EXPECT_FALSE(f.Session.Logarithmic());
    EXPECT_TRUE(f.W.LinearScale1->isChecked());
    EXPECT_DOUBLE_EQ(f.Session.ForcePos(), 0.1);
    // 0.1 s at 22050/s is sample 2205 (2204.87 on the marker scale).
    EXPECT_EQ(f.Session.ForceIndex(), 2205);
}

// A real capture exported as ".csv" and ".avC": every line checked holds the
// transform of the captured signal in percent of full scale, cut at the force
// window, computed here by a direct sum.
TEST(AudioFrmBehaviour, ExportedComplexSpectrumIsTheTransformOfTheCutCapture) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.W.SignalMarkerForce->SetValue(50.0 / 44100); // inside the strike
    f.MarkerEndDrag();
    ASSERT_EQ(f.Session.ForceIndex(), 50);
    f.W.BtnMonitor->click();
    ASSERT_TRUE(rig.NextCapture());
    f.W.BtnMonitor->click();
    rig.poster.Drain();
    ASSERT_EQ(f.Session.AverageCount(), 1u);

    const TVec& raw = f.Session.RawSignal();
    ASSERT_EQ(raw.Length(), 32768);
    std::vector<double> x(32768, 0.0);
    double sumAbs = 0;
    for (int i = 0; i < 50; ++i) {
        x[i] = raw[i];
        sumAbs += std::abs(x[i]);
    }
    ASSERT_GT(sumAbs, 100.0) << "the strike lies before the cut";

    f.SaveSpectrumTo(rig.File("s.csv"), 2);
    f.SaveSpectrumTo(rig.File("s.avC"), 1);
    const QList<QByteArray> rows = ReadFileBytes(rig.File("s.csv")).split('\n');
    const QByteArray avc = ReadFileBytes(rig.File("s.avC"));
    const int lines = 16384;
    ASSERT_EQ(rows.size(), lines + 1);
    const int header = 1 + 4 * 8 + 4 + 1 + 11 * 4 + 4; // 86 bytes before the lines
    ASSERT_GE(avc.size(), header + 16 * lines);
    EXPECT_EQ(ReadLE<double>(avc, 1), 44100.0 / 32768);
    EXPECT_EQ(ReadLE<uint32_t>(avc, 33), 1u);

    // The ".avC" holds the doubles themselves; the ".csv" rounds to six
    // decimals.
    const double tol = 1e-11 * sumAbs, csvTol = tol + 5e-7;
    for (int k : {0, 1, 2, 7, 100, 441, 1000, 4321, 8192, 12345, 16000, 16383}) {
        SCOPED_TRACE(k);
        const std::complex<double> expected = Dft(x, k);
        const QList<QByteArray> fields = rows[k].trimmed().split(',');
        ASSERT_EQ(fields.size(), 3);
        EXPECT_NEAR(fields[0].toDouble(), k * 44100.0 / 32768, 5e-7);
        EXPECT_NEAR(fields[1].toDouble(), expected.real(), csvTol);
        EXPECT_NEAR(fields[2].toDouble(), expected.imag(), csvTol);
        EXPECT_NEAR(ReadLE<double>(avc, header + 16 * k), expected.real(), tol);
        EXPECT_NEAR(ReadLE<double>(avc, header + 16 * k + 8), expected.imag(), tol);
    }
}

// F6 does what Space does: the save dialog when a capture can be saved, then
// the recorder re-armed; with nothing to save only the re-arm.
TEST(AudioFrmBehaviour, F6AndSpaceSaveThenReArm) {
    for (Qt::Key key : {Qt::Key_F6, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_F6 ? "F6" : "Space");
        FrmRig rig;
        TAudioFrm& f = rig.Create();
        QTest::keyClick(&f, key); // idle: nothing to save, nothing to arm
        EXPECT_EQ(rig.spectrumDialogs, 0);
        EXPECT_FALSE(f.SignalTimer.Enabled());

        f.W.BtnMonitor->click();
        ASSERT_TRUE(rig.NextCapture());
        ASSERT_EQ(f.Session.AverageCount(), 1u);
        ASSERT_FALSE(f.SignalTimer.Enabled());
        ASSERT_EQ(f.W.BtnReset->text(), "RESET");
        QTest::keyClick(&f, key);
        EXPECT_EQ(rig.spectrumDialogs, 1);
        EXPECT_EQ(f.W.BtnReset->text(), "Searching");
        EXPECT_TRUE(f.SignalTimer.Enabled());
        ASSERT_TRUE(rig.NextCapture());
        EXPECT_EQ(f.Session.AverageCount(), 2u);
    }
}

TEST(AudioFrmBehaviour, ContinuousModeAnalysesTenTimesASecond) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    ConfigureAveraging(f, akLinearInfinite, rsManual, 10, rmContinuous);
    int analyses = 0;
    f.SpectrumAnalyzerForce.OnAfterUpdate = [&](TObject*) { ++analyses; };
    f.W.BtnMonitor->click();
    rig.Advance(1000);
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        analyses = 0;
        rig.Advance(1000);
        EXPECT_EQ(analyses, 10);
    }
    f.W.BtnMonitor->click();
    analyses = 0;
    rig.Advance(1000);
    EXPECT_EQ(analyses, 0) << "no analysis after STOP";
}

// The operator unticks the second hit of a finished average of three: the
// average opens again, RESET re-arms, and the next strike takes the free
// place; the result is the average a run that left that hit out on arrival
// builds from the same strikes.
TEST(AudioFrmBehaviour, HitListTakesAHitBackAndTheNextStrikeTakesItsPlace) {
    TSimulation sim = Strikes();
    sim.NoiseLevel = 1e-3; // every capture a little different
    auto average = [&](bool review) {
        FrmRig rig(sim);
        TAudioFrm& f = rig.Create();
        ConfigureAveraging(f, akLinearFinite, rsAuto, 3);
        if (!review) f.Session.SetExcludedCaptures({2});
        f.W.BtnMonitor->click();
        EXPECT_TRUE(rig.AdvanceUntil([&] { return f.Session.AverageCount() == 3; }, 10000));
        if (review) {
            f.W.ShowHitList1->trigger();
            EXPECT_FALSE(f.W.HitList->isHidden());
            THitListModel& list = *f.W.HitList->Model();
            EXPECT_EQ(list.rowCount(), 3);
            EXPECT_EQ(f.Session.State(), ssFinished);
            EXPECT_FALSE(f.W.BtnReset->isEnabled());
            const QModelIndex use = list.index(1, THitListModel::colUse);
            EXPECT_TRUE(list.flags(use) & Qt::ItemIsUserCheckable);
            EXPECT_TRUE(list.setData(use, Qt::Unchecked, Qt::CheckStateRole));
            EXPECT_EQ(f.Session.AverageCount(), 2u);
            EXPECT_EQ(list.data(list.index(1, THitListModel::colCounted), Qt::DisplayRole), "no");
            EXPECT_EQ(list.data(use, Qt::CheckStateRole), Qt::Unchecked);
            EXPECT_EQ(f.W.BtnReset->text(), "RESET");
            EXPECT_TRUE(f.W.BtnReset->isEnabled());
            EXPECT_TRUE(f.W.HitList->Summary()->text().startsWith("3 hits, 2 counted, 1 rejected"));
            f.W.BtnReset->click();
            EXPECT_TRUE(rig.AdvanceUntil([&] { return f.Session.AverageCount() == 3; }, 10000));
            EXPECT_EQ(list.rowCount(), 4);
        }
        EXPECT_EQ(f.Session.Hits().size(), 4u);
        TVec out;
        out.Copy(f.SpectrumAnalyzerForce.Amplt());
        return out;
    };
    const TVec reviewed = average(true);
    const TVec fresh = average(false);
    ASSERT_EQ(reviewed.Length(), fresh.Length());
    double worst = 0, top = 0;
    for (int i = 0; i < fresh.Length(); ++i) {
        worst = std::max(worst, std::fabs(reviewed[i] - fresh[i]));
        top = std::max(top, std::fabs(fresh[i]));
    }
    EXPECT_LE(worst, 1e-12 * top);
}
