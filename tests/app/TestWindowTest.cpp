// A roving-hammer test in the main window on the simulated beam and the
// virtual clock: the points measured one after the other from the Points
// panel, each saved once it has its hits, the test reopened where it
// stopped, the axis settings held, and the saved FRFs fitted to the beam's
// modes and shapes.
#include "BeamTestRig.h"

#include "app/ModalView.h"
#include "app/PointsPanel.h"
#include "charts/ShapeView.h"
#include "charts/FrfChartStack.h"
#include "measure/ModalTest.h"
#include "modal/FrfSet.h"
#include "modal/ModalFit.h"
#include "platform/SimulatedBeam.h"

#include <QAction>
#include <QDir>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QTableWidget>
#include <cmath>
#include <sndfile.h>

namespace {

TEST(TestWindow, NinePointsMeasuredInTurnSavedReopenedAndFittedToTheBeam) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest request = BeamTest(rig);
    rig.newTest = [&](TNewTestRequest& r) {
        r = request;
        return true;
    };
    f.W.NewTest1->trigger();
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.W.Points->isVisibleTo(&f));
    EXPECT_EQ(f.CurrentPoint(), 1);
    EXPECT_EQ(f.W.Points->Table->rowCount(), Points);
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColLabel), "end");
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColHits), "0 of 3");

    // While the test is open its axis cannot change.
    const int padding = f.Session.ZeroPadding();
    f.W.ZeroPadding1[padding == 1 ? 1 : 0]->trigger();
    EXPECT_EQ(f.Session.ZeroPadding(), padding);
    ASSERT_FALSE(rig.messages.Texts.isEmpty());
    EXPECT_TRUE(rig.messages.Texts.last().contains(TModalTest::AxisMessage))
        << rig.messages.Texts.last().toStdString();

    f.Start();
    std::vector<int> order;
    // HARKON_PICTURES names a folder: the window mid-test goes there as
    // test-window.png (the README's picture).
    const QString pictures = qEnvironmentVariable("HARKON_PICTURES");
    auto measured = [&](int points, uint32_t hits) {
        return rig.AdvanceUntil(
            [&] {
                if (f.CurrentPoint() != 0 && (order.empty() || order.back() != f.CurrentPoint()))
                    order.push_back(f.CurrentPoint());
                return f.Test()->MeasuredCount() == points && f.Session.AverageCount() >= hits;
            },
            Points * 3 * 2000 + 10000);
    };
    ASSERT_TRUE(measured(5, 2));
    if (!pictures.isEmpty()) {
        f.W.Points->CheckOverlay->setChecked(true);
        // Larger than the offscreen screen, which a window on it keeps to.
        f.hide();
        f.setAttribute(Qt::WA_DontShowOnScreen);
        f.resize(1500, 850);
        f.show();
        QCoreApplication::processEvents();
        rig.Advance(20);
        EXPECT_TRUE(f.grab().save(pictures + "/test-window.png"));
        f.W.Points->CheckOverlay->setChecked(false);
    }
    ASSERT_TRUE(measured(Points, 0)) << "measured " << f.Test()->MeasuredCount();
    // In plan order, one after the other, each with its three hits.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(order, expected);
    for (int n = 1; n <= Points; ++n) {
        EXPECT_EQ(Cell(f, n, TPointsPanel::ColDone), QString::fromUtf8("✔")) << n;
        EXPECT_EQ(f.Test()->Measured(n)->Hits.size(), 3u) << n;
    }
    // A point done sounds, and the last one differently.
    EXPECT_EQ(rig.played.count("Averages done.wav"), Points - 1) << rig.played.join(",").toStdString();
    EXPECT_EQ(rig.played.count("Last point.wav"), 1);
    // The measured points' FRFs under the one on show.
    f.W.Points->CheckOverlay->setChecked(true);
    EXPECT_EQ(f.W.FrfCharts->OverlayCount(), Points);

    // The modal view of the test: the four modes, drawn on its points, and
    // exported; the measurements come back as they were.
    f.StopRecording();
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(f.W.ModalView->isVisibleTo(&f));
    EXPECT_FALSE(f.W.FrfCharts->isVisibleTo(&f));
    ASSERT_TRUE(f.W.ModalView->Session().Fit());
    EXPECT_EQ(f.W.ModalView->Session().Fit()->Modes().size(), size_t(TSimulatedBeam::ModeCount));
    if (!pictures.isEmpty()) {
        f.W.ModalView->SelectMode(1);
        f.setFixedSize(1600, 1000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(pictures + "/window-modal.png"));
    }
    ASSERT_TRUE(f.W.ExportModes1->isEnabled());
    rig.exportModesPath = rig.File("beam-modes.uff");
    f.W.ExportModes1->trigger();
    EXPECT_TRUE(QFile::exists(rig.File("beam-modes.uff")));
    EXPECT_TRUE(QFile::exists(rig.File("beam-modes-shapes.csv")));
    // The same points' files opened as FRFs, with no geometry.
    for (int n = 1; n <= Points; ++n)
        rig.openFrfs << QString::fromStdString(f.Test()->PathOf(f.Test()->Measured(n)->Frf));
    f.W.OpenFrfs1->trigger();
    ASSERT_TRUE(f.ModalShown());
    EXPECT_EQ(f.W.ModalView->Session().FrfSet().Frfs().size(), size_t(Points));
    EXPECT_FALSE(f.W.ModalView->ShapeView()->Painter().Geometry().Placed());
    // The test exported as one universal file carries its geometry too.
    QFile exported(rig.File("beam-test.uff"));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
    exported.write(QByteArray::fromStdString(f.Test()->UffText()));
    exported.close();
    rig.openFrfs = {exported.fileName()};
    f.W.OpenFrfs1->trigger();
    ASSERT_TRUE(f.ModalShown());
    EXPECT_EQ(f.W.ModalView->Session().FrfSet().Frfs().size(), size_t(Points));
    EXPECT_TRUE(f.W.ModalView->ShapeView()->Painter().Geometry().Placed());
    EXPECT_EQ(f.W.ModalView->ShapeView()->Painter().Geometry().Lines().size(), size_t(Points - 1));
    f.W.PopupMenuMeasurement->actions()[1]->trigger();
    EXPECT_FALSE(f.ModalShown());
    EXPECT_TRUE(f.W.FrfCharts->isVisibleTo(&f));

    // Another window opens the test where it stands, starting in its folder.
    const QString folder = request.Folder;
    ASSERT_TRUE(rig.frm->close());
    rig.frm.reset();
    Prepare(rig);
    rig.openTestFolder = folder;
    rig.frm->W.OpenTest1->trigger();
    EXPECT_EQ(rig.offeredTestFolder, folder);
    // A new test is proposed beside it, under the next free number.
    QDir().mkpath(folder + "-2");
    EXPECT_EQ(TAudioFrm::NextTestFolder(folder), folder + "-3");
    EXPECT_EQ(TAudioFrm::NextTestFolder(folder + "-3"), folder + "-4");
    EXPECT_EQ(TAudioFrm::NextTestFolder(folder + "/"), folder + "-3");
    EXPECT_EQ(TAudioFrm::NextTestFolder(""), "");
    ASSERT_TRUE(rig.frm->Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(rig.frm->Test()->MeasuredCount(), Points);
    EXPECT_EQ(rig.frm->Session.MaxAverages(), 3) << "a point takes the test's hits";
    rig.frm->W.CloseTest1->trigger();
    EXPECT_FALSE(rig.frm->Test());
    EXPECT_EQ(rig.frm->Session.MaxAverages(), 4) << "the operator's own settings come back";

    // The saved FRFs are the beam's: four modes, shapes as the theory has them.
    const TModalTest test = TModalTest::Open(QFile::encodeName(folder).toStdString());
    TFitSettings settings;
    settings.BandLow = 20;
    settings.BandHigh = 450;
    const TModalFit fit(test.FrfSet(), settings);
    const TSimulatedBeam beam;
    ASSERT_EQ(fit.Modes().size(), size_t(TSimulatedBeam::ModeCount));
    for (int m = 0; m < TSimulatedBeam::ModeCount; ++m) {
        const TFittedMode& mode = fit.Modes()[size_t(m)];
        EXPECT_NEAR(mode.Frequency, beam.FrequencyHz(m), 0.01 * beam.FrequencyHz(m)) << m;
        std::vector<double> theory;
        for (const TShapePoint& p : fit.Points())
            theory.push_back(beam.Shape(m, X(p.Node)));
        EXPECT_GE(Mac(mode.Shape, theory), 0.99) << "mode " << m;
    }
}

TEST(TestWindow, ContinuesWhereItStoppedAndMeasuresAPointAgain) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    const TNewTestRequest request = BeamTest(rig);
    rig.frm->CreateTest(request);
    rig.frm->Start();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.frm->Test()->MeasuredCount() == 2; }, 20000));
    rig.frm->StopRecording();
    // The hits of point 3 so far are lost with the window; points 1 and 2
    // are not. A byte of point 1's FRF changed by hand marks that point
    // damaged: the test opens all the same.
    const std::string frf1 = rig.frm->Test()->PathOf(rig.frm->Test()->Measured(1)->Frf);
    rig.frm.reset();
    {
        QFile spoil(QString::fromStdString(frf1));
        ASSERT_TRUE(spoil.open(QIODevice::ReadWrite));
        spoil.seek(1000);
        spoil.write("~");
    }
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    f.OpenTestAt(request.Folder);
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_EQ(f.Test()->MeasuredCount(), 2);
    EXPECT_EQ(f.CurrentPoint(), 3);
    EXPECT_EQ(f.W.Points->Table->currentRow(), f.W.Points->RowOf(3));
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColDone), "damaged");
    EXPECT_EQ(Cell(f, 2, TPointsPanel::ColDone), QString::fromUtf8("✔"));

    // Point 1 again, chosen in the list, with auto-advance off: its first
    // take stays until the second is complete; then no point is current and
    // the recording stops, so that more hits cannot replace the new take.
    f.W.Points->CheckAutoAdvance->setChecked(false);
    f.W.Points->Table->setCurrentCell(f.W.Points->RowOf(1), 0);
    f.W.Points->ButtonMeasure->click();
    EXPECT_EQ(f.CurrentPoint(), 1);
    f.Start();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Session.AverageCount() == 2; }, 10000));
    EXPECT_EQ(f.Test()->Measured(1)->Take, 1);
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColHits), "2 of 3");
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->Measured(1)->Take == 2; }, 10000));
    rig.Advance(100);
    EXPECT_EQ(f.CurrentPoint(), 0);
    EXPECT_FALSE(f.Session.Recording());
    EXPECT_EQ(f.Test()->MeasuredCount(), 2);
    EXPECT_EQ(f.Test()->Damage(1), nullptr);
    EXPECT_EQ(Cell(f, 1, TPointsPanel::ColDone), QString::fromUtf8("✔"));
    // START goes on with the first point not yet measured.
    f.W.BtnMonitor->click();
    EXPECT_TRUE(f.Session.Recording());
    EXPECT_EQ(f.CurrentPoint(), 3);
}

// Stereo silence with one strike at rate samples/s.
QString StereoWav(const FrmRig& rig, const char* name, int rate) {
    const QString path = rig.File(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    EXPECT_TRUE(f);
    std::vector<short> frames(size_t(2 * rate), 0);
    frames[size_t(rate)] = 16000;
    sf_writef_short(f, frames.data(), rate);
    sf_close(f);
    return path;
}

TEST(TestWindow, RefusesWhatWouldSpoilATestWithOneMessageAndChangesNothing) {
    FrmRig rig(QuietBeam());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest good = BeamTest(rig);
    QFile dup(rig.File("dup.csv"));
    ASSERT_TRUE(dup.open(QIODevice::WriteOnly));
    dup.write("node,x,y,z,direction\n1,0,0,0,+Z\n1,0.5,0,0,+Z\n");
    dup.close();
    struct TCase {
        const char* What;
        std::function<void(TNewTestRequest&)> Spoil;
        const char* Said;
    } cases[] = {
        {"no plan file", [&](TNewTestRequest& r) { r.Plan = rig.File("none.csv"); }, "none.csv"},
        {"a node twice", [&](TNewTestRequest& r) { r.Plan = dup.fileName(); }, "appears twice"},
        {"a folder holding other files",
         [&](TNewTestRequest& r) { r.Folder = rig.dir.path(); }, "not empty"},
    };
    for (const TCase& c : cases) {
        TNewTestRequest r = good;
        c.Spoil(r);
        rig.newTest = [&](TNewTestRequest& asked) {
            asked = r;
            return true;
        };
        const int before = int(rig.messages.Texts.size());
        f.W.NewTest1->trigger();
        EXPECT_FALSE(f.Test()) << c.What;
        ASSERT_EQ(int(rig.messages.Texts.size()), before + 1) << c.What;
        EXPECT_TRUE(rig.messages.Texts.last().contains(c.Said))
            << c.What << ": " << rig.messages.Texts.last().toStdString();
        EXPECT_EQ(f.Session.MaxAverages(), 4) << c.What;
    }
    // The modal view with nothing to fit yet.
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    EXPECT_FALSE(f.ModalShown());
    EXPECT_EQ(rig.messages.Texts.last(), TAudioFrm::NothingToFitMessage);
    // FRF files that are not FRFs.
    rig.openFrfs = {dup.fileName()};
    f.W.OpenFrfs1->trigger();
    EXPECT_FALSE(f.ModalShown());
    EXPECT_TRUE(rig.messages.Texts.last().contains("dup.csv"))
        << rig.messages.Texts.last().toStdString();
    // A folder with no test in it.
    rig.openTestFolder = rig.File("nothing-here");
    QDir().mkpath(rig.openTestFolder);
    f.W.OpenTest1->trigger();
    EXPECT_FALSE(f.Test());
    EXPECT_TRUE(rig.messages.Texts.last().contains("test.json"))
        << rig.messages.Texts.last().toStdString();

    // With a test open: a recording at another rate, and another rate chosen.
    f.CreateTest(good);
    ASSERT_TRUE(f.Test());
    rig.wavOpenPath = StereoWav(rig, "other-rate.wav", 48000);
    const int before = int(rig.messages.Texts.size());
    f.W.OpenWavFile1->trigger();
    ASSERT_EQ(int(rig.messages.Texts.size()), before + 1);
    EXPECT_TRUE(rig.messages.Texts.last().contains(TModalTest::AxisMessage))
        << rig.messages.Texts.last().toStdString();
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.Session.SamplesPerSec(), 44100);
    for (int i = 0; i < f.SampleRateList().Count(); ++i)
        if (f.SampleRateList()[i].Value != 44100) {
            f.W.PopupMenuSampleRate->actions()[i]->trigger();
            break;
        }
    EXPECT_EQ(f.Session.SamplesPerSec(), 44100);
    EXPECT_TRUE(rig.messages.Texts.last().startsWith("The sample rate is the test's"))
        << rig.messages.Texts.last().toStdString();
}

} // namespace
