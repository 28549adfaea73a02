// TAudioFrm with a modal test open: the File menu's test commands, the
// Points panel, the hits of the current point saved into the test, the
// measured points' FRFs under |H|, and the settings the test holds.
#include "app/AudioFrm.h"

#include "app/FrmNewTest.h"
#include "app/LocalPath.h"
#include "app/ModalView.h"
#include "app/PointsPanel.h"
#include "charts/FrfChartStack.h"
#include "files/UffFields.h"
#include "measure/ModalTest.h"
#include "measure/SimulatedRoving.h"
#include "measure/TestAcquisition.h"
#include "modal/FrfSet.h"
#include "modal/ModalFit.h"
#include "platform/Poster.h"
#include "platform/SimulatedBeam.h"
#include "platform/SimulatedPlate.h"
#include "platform/SimulatedWaveInService.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// Adds the three test commands to the given File menu and makes the Points dock; Close starts
// disabled and is enabled by StartTest and disabled by DropTest. Callbacks that can throw run
// through Guard; the auto-advance one does not.
void TAudioFrm::BuildTestControls(QMenu* file) {
    W.NewTest1 = file->addAction("New test…");
    W.NewTest1->setToolTip("A roving test: the points to measure, one FRF each, kept in a folder");
    connect(W.NewTest1, &QAction::triggered, this, [this] { Guard([this] { NewTest(); }); });
    W.OpenTest1 = file->addAction("Open test…");
    connect(W.OpenTest1, &QAction::triggered, this, [this] { Guard([this] { OpenTest(); }); });
    W.CloseTest1 = file->addAction("Close test");
    W.CloseTest1->setEnabled(false);
    connect(W.CloseTest1, &QAction::triggered, this, [this] { Guard([this] { CloseTest(); }); });

    // Parented to the window, which owns it the Qt way.
    W.Points = new TPointsPanel(this);
    W.Points->OnMeasurePoint = [this](int node) { Guard([this, node] { MeasurePoint(node); }); };
    W.Points->OnAutoAdvance = [this](bool on) { SetAutoAdvance(on); };
    W.Points->OnOverlay = [this](bool on) { Guard([this, on] { SetOverlayMeasured(on); }); };
    W.Points->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Beside the charts, narrow: the FRF keeps its width.
    addDockWidget(Qt::RightDockWidgetArea, W.Points);
    // Hidden until a test opens; StartTest shows it.
    W.Points->hide();
}

std::string TAudioFrm::TestAxisMessage(const char* setting) {
    return std::string(setting) + " is the test's while a test is open: " +
           TModalTest::AxisMessage + ". Close the test to change it.";
}

void TAudioFrm::CheckNoTest(const char* setting) const {
    // Throws instead of returning, so a caller such as the sample-rate menu stops before changing
    // anything, with a message that names the setting.
    if (FTest) throw std::runtime_error(TestAxisMessage(setting));
}

int TAudioFrm::CurrentPoint() const {
    // 0 when no test acquisition exists; callers treat 0 as no current point.
    return FAcquisition ? FAcquisition->Current() : 0;
}

QString TAudioFrm::NextTestFolder(const QString& last) {
    // No earlier test: the dialog starts with an empty folder.
    if (last.isEmpty()) return QString();
    // Beside the last test, named after it and numbered: "deck" gives
    // "deck-2", "deck-2" gives "deck-3", the first name not taken.
    const QFileInfo info(QDir::cleanPath(last)); // "deck/" is "deck"
    QString base = info.fileName();
    static const QRegularExpression numbered("-(\\d+)$");
    const QRegularExpressionMatch m = numbered.match(base);
    int n = 2;
    if (m.hasMatch()) {
        n = m.captured(1).toInt() + 1;
        // The suffix is cut so "deck" and "deck-2" share the base "deck"; "deck-9" yields n = 10
        // and "deck-10".
        base.chop(m.capturedLength());
    }
    for (;; ++n) {
        const QString candidate = info.dir().filePath(QString("%1-%2").arg(base).arg(n));
        // The loop ends at the first numbered path that does not exist.
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

namespace {

// What a test made now keeps, in one sentence: all that test.json holds
// besides the plan, so nothing it measures with comes as a surprise.
QString TestKeepsText(const TTestSetup& t) {
    // The type is clamped so a value outside the three names still picks one.
    static const char* types[] = {"accelerance", "mobility", "receptance"};
    const TFrfOptions& o = t.Frf;
    const QString window =
        o.ExpWindowEnd ? QString("exponential window to %1 %").arg(*o.ExpWindowEnd)
                       : QString("no exponential window");
    // The force window is held in seconds and shown in ms.
    const QString force = t.ForceWindow ? QString("force window %1 ms").arg(*t.ForceWindow * 1000)
                                        : QString("force window to the end of the capture");
    // With a channel table: its force channel and what each response measures.
    QString channel = QString::number(int(o.ForceChannel) + 1);
    bool calibrated = o.Calibration.Calibrated();
    if (t.Channels) {
        auto where = [](const TChannelRow& r) {
            const QString d = QString::fromStdString(DirectionText(r.Direction));
            return r.Node ? QString("node %1 %2").arg(*r.Node).arg(d) : "the point " + d;
        };
        const TChannelRow& force = *t.Channels->Force();
        QStringList responses;
        for (const TChannelRow* r : t.Channels->Responses())
            responses << QString("%1 on channel %2").arg(where(*r)).arg(r->Channel);
        channel = QString("%1 (%2), responses at %3")
                      .arg(force.Channel)
                      .arg(where(force), responses.join(", "));
        // With a table, calibrated means the force row has a sensitivity, not what the FRF options
        // say.
        calibrated = t.Channels->Force()->Sensitivity.has_value();
    }
    return QString("The test keeps the settings in use now: %1 samples/s, %2 samples, zero "
                   "padding × %3; force on channel %4, %5 %6, %7, %8; trigger at %9 % of full "
                   "scale with %10 samples before it, %11. Each point's hits are averaged with "
                   "automatic re-arming.")
        .arg(t.SampleRate)
        .arg(t.Length)
        .arg(t.ZeroPadding)
        .arg(channel)
        .arg(o.Estimate == feH2 ? "H2" : "H1")
        .arg(types[std::clamp(int(o.Type), 0, 2)])
        .arg(calibrated ? "calibrated" : "not calibrated (% full scale)")
        .arg(window)
        .arg(t.LevelPos)
        .arg(t.DelaySamples)
        .arg(force);
}

} // namespace

// The request is prefilled from the last test: the next free folder beside it and the same plan
// and lines files. A service dialog, when set, replaces the window's own dialog.
void TAudioFrm::NewTest() {
    TNewTestRequest r;
    r.Folder = NextTestFolder(FLastTestFolder);
    r.Plan = FLastTestPoints;
    r.Lines = FLastTestLines;
    if (FServices.RunNewTestDialog) {
        if (FServices.RunNewTestDialog(r)) CreateTest(r);
        return;
    }
    // The roving arguments here are fixed because the text uses only the acquisition, trigger,
    // window and channel parts of the setup.
    const QString keeps = TestKeepsText(TestSetupFrom(Session, rkHammer, 1, 3, 1));
    ShowNewTestDialog(this, keeps, r, [this](const TNewTestRequest& made) {
        return CreateTest(made);
    });
}

// Every check that can throw runs first: recording, device, plan read and setup check; only then
// is the user asked about unsaved work, so a bad plan costs no question. Cancelling returns false;
// errors are thrown. The plan and lines are remembered only once the test exists.
bool TAudioFrm::CreateTest(const TNewTestRequest& r) {
    if (Session.Recording()) throw std::runtime_error("Stop recording before making a test.");
    CheckFrfDevice();
    // A universal file's geometry gives no directions: its points are +Z.
    const TTestPlan plan = TTestPlan::Read(LocalPath(r.Plan), r.Lines.isEmpty() ? "" : LocalPath(r.Lines));
    const TTestSetup setup =
        TestSetupFrom(Session, r.Roving, r.FixedNode, r.FixedDirection, r.HitsPerPoint);
    CheckTestSetup(setup);
    if (!MayDiscard("making the new test")) return false;
    // Made before the open test is closed: a refusal leaves it open.
    StartTest(TModalTest::Create(LocalPath(r.Folder), plan, setup));
    FLastTestPoints = r.Plan;
    FLastTestLines = r.Lines;
    return true;
}

void TAudioFrm::OpenTest() {
    // Starts in the last test's folder; a service dialog may change the folder in place.
    QString folder = FLastTestFolder;
    const bool ok = FServices.RunOpenTestDialog
                        ? FServices.RunOpenTestDialog(folder)
                        : !(folder = QFileDialog::getExistingDirectory(this, "Open test", folder))
                               .isEmpty();
    if (!ok || folder.isEmpty()) return;
    OpenTestAt(folder);
}

void TAudioFrm::OpenTestAt(const QString& folder) {
    if (Session.Recording()) throw std::runtime_error("Stop recording before opening a test.");
    CheckFrfDevice();
    // Opened before the discard question, so a folder that fails to open throws with the current
    // test still open and nothing asked.
    TModalTest test = TModalTest::Open(LocalPath(folder));
    if (!MayDiscard("opening the test")) return;
    StartTest(std::move(test));
}

void TAudioFrm::StartTest(TModalTest test) {
    auto opened = std::make_unique<TModalTest>(std::move(test));
    // Read before the acquisition is replaced so the new one keeps the panel's setting.
    const bool autoAdvance = W.Points->CheckAutoAdvance->isChecked();
    // Saved only once: opening a test over another keeps the earliest settings, so closing returns
    // to what was in use before any test.
    if (!FBeforeTest)
        FBeforeTest =
            TBeforeTest{Session.Settings(),  Session.TriggerSettings(), Session.FrfOptions(),
                        ChannelTableInUse(), Session.SpectrumWindow(),  Session.Measurement()};
    // Reset before FTest is replaced, because the acquisition is built on a reference to the test.
    FAcquisition.reset();
    FTest = std::move(opened);
    FLastTestFolder = QString::fromStdString(FTest->Folder());
    FAcquisition = std::make_unique<TTestAcquisition>(*FTest, Session);
    FAcquisition->SetAutoAdvance(autoAdvance);
    // Each change of point places the simulated beam or plate for that point.
    FAcquisition->OnCurrentChanged = [this](int node) { PlaceSimulatedBeam(node); };
    try {
        // Where it stopped: the first point not yet measured; none when all are.
        FAcquisition->Begin();
    } catch (...) {
        // On failure the test and acquisition go, the settings from before the test return, and
        // the exception goes on to the caller.
        FAcquisition.reset();
        FTest.reset();
        RestoreBeforeTest();
        ShowPoints();
        throw;
    }
    W.CloseTest1->setEnabled(true);
    if (!W.Points->isVisible()) {
        W.Points->show();
        // Narrow beside the charts: a quarter of the window at most.
        resizeDocks({W.Points}, {std::clamp(width() / 4, 220, 340)}, Qt::Horizontal);
    }
    ShowMeasurement();
    ShowFrf();
    ShowPoints();
    ShowOverlay();
    FollowOpenedTest();
}

void TAudioFrm::CloseTest() {
    if (!FTest) return;
    // Recording stops even when the user then cancels the close.
    if (Session.Recording()) Session.Stop();
    if (!MayDiscard("closing the test")) return;
    DropTest();
}

TSaveAnswer TAudioFrm::AskSave(const QString& text) {
    // A service hook, when set, answers instead of the message box.
    return FServices.AskSave ? FServices.AskSave(text) : TMessageBox::AskSave(this, text);
}

// True with nothing to ask: no test, no current point or no averaged hits. Otherwise cancel
// returns false, discard returns true without saving, and save writes the hits into the test's
// point first. *asked is set only when the question is put.
bool TAudioFrm::MayLeavePoint(const QString& doing, bool* asked) {
    const int hits = Session.Frf.Averaged();
    const int node = CurrentPoint();
    if (!FTest || node == 0 || hits == 0) return true;
    if (asked) *asked = true;
    switch (AskSave(QString("Point %1 has %2 of %3 hits, not yet saved in the test. Save them "
                            "before %4?")
                        .arg(node)
                        .arg(hits)
                        .arg(FTest->Setup().HitsPerPoint)
                        .arg(doing))) {
    case saCancel: return false;
    case saDiscard: break;
    case saSave:
        FTest->SavePoint(node, Session, "");
        ShowPoints();
        ShowOverlay();
        break;
    }
    return true;
}

// Up to two questions in turn: unsaved hits (of the test's point, or outside a test the unsaved
// FRF average), then an unkept fit of the test. Any cancel returns false; *asked tells whether
// anything was asked.
bool TAudioFrm::MayDiscard(const QString& doing, bool* asked) {
    if (asked) *asked = false;
    auto ask = [&](const QString& question) {
        if (asked) *asked = true;
        return AskSave(question);
    };
    const int hits = Session.Frf.Averaged();
    if (FTest && CurrentPoint() != 0 && hits > 0) {
        if (!MayLeavePoint(doing, asked)) return false;
    } else if (!FTest && Session.Measurement() == mtFrf && hits > 0 && !FAverageSaved) {
        switch (ask(QString("The FRF average of %1 hit%2 is not saved. Save it before %3?")
                        .arg(hits)
                        .arg(hits == 1 ? "" : "s")
                        .arg(doing))) {
        case saCancel: return false;
        case saDiscard: break;
        case saSave:
            SaveFrf();
            if (!FAverageSaved) return false; // the file dialog cancelled
            break;
        }
    }
    // The modal view's fit of the test as it stands, not kept in it.
    if (FTest && FFitUnkept && FModalTestRevision == FTest->Manifest().Revision &&
        W.ModalView->Session().Fit() && !W.ModalView->Session().Fit()->Modes().empty()) {
        switch (ask(QString("The modal view's fit of the test (%1 modes) is not kept in the test. "
                            "Keep it before %2?")
                        .arg(W.ModalView->Session().Fit()->Modes().size())
                        .arg(doing))) {
        case saCancel: return false;
        case saDiscard: break;
        case saSave: KeepFit(); break;
        }
    }
    return true;
}

// No question is asked here; CloseTest asks first. The acquisition goes before the test it refers
// to, then the overlay is cleared and the earlier settings return.
void TAudioFrm::DropTest() {
    if (!FTest) return;
    if (Session.Recording()) Session.Stop();
    // The view of the test's fit goes with it.
    ForgetTestFit();
    FAcquisition.reset();
    FTest.reset();
    W.CloseTest1->setEnabled(false);
    if (W.FrfCharts) W.FrfCharts->SetOverlay({}, {});
    RestoreBeforeTest();
    ShowPoints();
    W.Points->hide();
}

void TAudioFrm::RestoreBeforeTest() {
    if (!FBeforeTest) return;
    // Copied and cleared first, so the restore runs once and later reads of the table no longer
    // see the saved one.
    const TBeforeTest b = *FBeforeTest;
    FBeforeTest.reset();
    Session.ApplyTriggerSettings(b.Trigger);
    Session.SetWindow(b.Window);
    Session.Apply(b.Acquisition);
    Session.SetFrfOptions(b.Frf);
    // With no table saved, the session's current table stays.
    if (b.Table) Session.SetChannelTable(*b.Table);
    Session.SetMeasurement(b.Measurement);
    ShowMeasurement();
    ShowFrf();
}

void TAudioFrm::MeasurePoint(int node) {
    // The point measured now: its hits so far stay.
    if (!FAcquisition || node == CurrentPoint()) return;
    // Another point: the hits of this one are not dropped unasked.
    if (!MayLeavePoint(QString("measuring point %1").arg(node))) return;
    FAcquisition->SetCurrent(node);
    ShowPoints();
}

void TAudioFrm::SetAutoAdvance(bool on) {
    // The box is updated only when it differs, so a call from outside the box leaves it matching.
    if (W.Points->CheckAutoAdvance->isChecked() != on) W.Points->CheckAutoAdvance->setChecked(on);
    if (FAcquisition) FAcquisition->SetAutoAdvance(on);
}

void TAudioFrm::SetOverlayMeasured(bool on) {
    if (W.Points->CheckOverlay->isChecked() != on) W.Points->CheckOverlay->setChecked(on);
    FOverlayMeasured = on;
    ShowOverlay();
}

void TAudioFrm::PostTestUpdate() {
    // Without a poster service nothing is updated.
    if (!FAcquisition || FTestUpdatePosted || !FServices.Poster) return;
    // Coalesces requests: the flag stays set until the posted call runs, so many posts before then
    // give one UpdateTest; it is cleared before the update so a post during it queues another.
    FTestUpdatePosted = true;
    FServices.Poster->Post([this] {
        FTestUpdatePosted = false;
        Guard([this] { UpdateTest(); });
    });
}

void TAudioFrm::UpdateTest() {
    if (!FAcquisition) return;
    const int saved = FAcquisition->Update();
    ShowPoints();
    // A zero result leaves the measured points unchanged, so only the panel is redrawn.
    if (saved == 0) return;
    ShowOverlay();
    // The operator hears that the point is done (the session goes on to the
    // next at once, before its own alert of a full average would sound),
    // and when it was the last one.
    if (Session.AudioAlerts()) Alert(FTest->NextToMeasure() == 0 ? alLastPoint : alAveragesDone);
}

void TAudioFrm::ShowPoints() {
    if (!W.Points) return;
    W.Points->ShowTest(FTest.get(), CurrentPoint(), int(Session.AverageCount()));
}

void TAudioFrm::ShowOverlay() {
    if (!W.FrfCharts) return;
    // With overlay off, no test or no measured point, the overlay is cleared and
    // ShowResponsesOverlay runs instead.
    if (!FTest || !FOverlayMeasured || FTest->MeasuredCount() == 0) {
        W.FrfCharts->SetOverlay({}, {});
        ShowResponsesOverlay();
        return;
    }
    // Each measured FRF becomes its |H| per line, all drawn against the set's one frequency axis.
    const TFrfSet set = FTest->FrfSet();
    std::vector<std::vector<double>> magnitudes;
    for (const TFrf& f : set.Frfs()) {
        std::vector<double> m(f.H.size());
        for (size_t k = 0; k < m.size(); ++k)
            m[k] = std::abs(f.H[k]);
        magnitudes.push_back(std::move(m));
    }
    W.FrfCharts->SetOverlay(set.Frequency(), magnitudes);
}

void TAudioFrm::PlaceSimulatedBeam(int node) {
    if (!FServices.Simulated || !FTest) return;
    // Each simulated device named as the beam or the plate is placed for the point; other devices
    // are left alone.
    for (int n = 0; n < FServices.Simulated->DeviceCount(); ++n) {
        TSimulation& s = FServices.Simulated->Simulation(n);
        if (s.Name == SimulatedBeamName) PlaceBeamForPoint(s, *FTest, node);
        if (s.Name == SimulatedPlateName) PlacePlateForPoint(s, *FTest, node);
    }
}
