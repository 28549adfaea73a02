// A modal test of several channels in the main window: the simulated plate
// struck at a corner while a triaxial accelerometer roves over a 5 x 5
// grid, measured through a four-row channel table from New test to the
// modal view, whose shapes move every point in all three directions.
#include "BeamTestRig.h"

#include "app/ModalView.h"
#include "charts/ShapeView.h"
#include "measure/ModalTest.h"
#include "modal/ModalFit.h"
#include "platform/SimulatedPlate.h"

#include <QFile>
#include <cmath>

namespace {

constexpr int Side = 5;

double PlateX(int node) {
    return TSimulatedPlate().A * ((node - 1) % Side) / (Side - 1);
}
double PlateY(int node) {
    return TSimulatedPlate().B * ((node - 1) / Side) / (Side - 1);
}

// The hammer at node 1 (a corner, where every mode moves), the triaxial
// accelerometer at node 13 when the table is made; a test makes its rows
// rove.
const char* const TriaxialCsv = "channel,role,node,direction,sensitivity,unit,volts\n"
                                "1,force,1,+Z,4,N,1\n"
                                "2,response,13,+X,0.2,m/s2,1\n"
                                "3,response,13,+Y,0.2,m/s2,1\n"
                                "4,response,13,+Z,0.2,m/s2,1\n";

TNewTestRequest PlateTest(const FrmRig& rig, int count = Side * Side) {
    QFile points(rig.File("plate.csv"));
    EXPECT_TRUE(points.open(QIODevice::WriteOnly));
    points.write("node,x,y,z,direction,label\n");
    for (int n = 1; n <= count; ++n)
        points.write(QString("%1,%2,%3,0,+Z,\n").arg(n).arg(PlateX(n)).arg(PlateY(n)).toUtf8());
    points.close();
    QFile lines(rig.File("plate-lines.csv"));
    EXPECT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write("from,to\n");
    for (int n = 1; n <= count; ++n) {
        if ((n - 1) % Side < Side - 1 && n < count)
            lines.write(QString("%1,%2\n").arg(n).arg(n + 1).toUtf8());
        if (n + Side <= count) lines.write(QString("%1,%2\n").arg(n).arg(n + Side).toUtf8());
    }
    lines.close();
    TNewTestRequest r;
    r.Plan = points.fileName();
    r.Lines = lines.fileName();
    r.Folder = rig.File("plate-test");
    r.Roving = rkResponse;
    r.FixedNode = 1;
    r.FixedDirection = 3;
    r.HitsPerPoint = 1;
    return r;
}

// The plate struck at node 1, quietly.
TSimulation CornerStruckPlate() {
    TSimulation plate = HammerAndPlate(0, 0);
    plate.NoiseLevel = 1e-5;
    return plate;
}

// "New test" through the triaxial table, answered with request.
void NewTriaxialTest(FrmRig& rig, const TNewTestRequest& request) {
    rig.frm->SetChannelTable(TChannelTable::ParseCsv(TriaxialCsv, "triaxial"));
    rig.newTest = [request](TNewTestRequest& r) {
        r = request;
        return true;
    };
    rig.frm->W.NewTest1->trigger();
}

TEST(TestWindowChannels, ARovingTriaxialSensorFromNewTestToThreeDimensionalShapes) {
    FrmRig rig(CornerStruckPlate());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    // Captures of 1.5 s: the plate's lowest modes ring long. 24 bits: the
    // in-plane motion a bending mode gives the sensor's X and Y is a few
    // percent of its Z.
    f.W.PopupMenuSigLen->actions()[f.SigLenList().IndexOf(65536)]->trigger();
    f.W.PopupMenuBits->actions()[1]->trigger();
    const TNewTestRequest request = PlateTest(rig);
    NewTriaxialTest(rig, request);
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    ASSERT_TRUE(f.Test()->Setup().Channels);

    f.Start();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->DoneCount() == Side * Side; },
                                 Side * Side * 2000 + 10000))
        << "done " << f.Test()->DoneCount() << "\n"
        << rig.messages.Texts.join("\n").toStdString();
    f.StopRecording();

    // Each point: its three directions there, to the hammer at node 1.
    const TModalTest saved = TModalTest::Open(QFile::encodeName(request.Folder).toStdString());
    EXPECT_EQ(saved.Manifest().Version, 3);
    const TFrfSet set = saved.FrfSet();
    ASSERT_EQ(set.Frfs().size(), size_t(3 * Side * Side));
    for (const TFrf& h : set.Frfs())
        EXPECT_EQ(h.ReferenceNode, 1);

    // The modal view: the plate's well separated modes, each drawn as one
    // deflection per point in all three directions.
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.messages.Texts.join("\n").toStdString();
    const TModalFit* fit = f.W.ModalView->Session().Fit();
    ASSERT_TRUE(fit);
    const TSimulatedPlate model;
    const TShapeGeometry& geometry = f.W.ModalView->ShapeView()->Painter().Geometry();
    EXPECT_TRUE(geometry.Placed());
    int matched = 0;
    const std::vector<TSimulatedPlate::TMode> modes = model.Modes(700);
    for (size_t i = 0; i < modes.size(); ++i) {
        const TSimulatedPlate::TMode& m = modes[i];
        // Only modes with no other within 2 % (56.9, 269.5 and 639.1 Hz): a
        // close pair needs a second reference to be told apart.
        bool alone = true;
        for (size_t j = 0; j < modes.size(); ++j)
            alone = alone && (j == i || std::fabs(modes[j].Hz - m.Hz) > 0.02 * m.Hz);
        if (!alone) continue;
        const TFittedMode* found = nullptr;
        for (const TFittedMode& fm : fit->Modes())
            if (std::fabs(fm.Frequency - m.Hz) < 0.005 * m.Hz) found = &fm;
        ASSERT_TRUE(found) << m.Hz << " Hz";
        ++matched;
        // Per direction, the fitted shape against the model's at the points.
        for (int direction = 1; direction <= 3; ++direction) {
            std::vector<double> fitted, theory;
            for (size_t o = 0; o < fit->Points().size(); ++o)
                if (fit->Points()[o].Direction == direction) {
                    const int node = fit->Points()[o].Node;
                    fitted.push_back(found->Shape[o]);
                    theory.push_back(model.Shape(m, PlateX(node), PlateY(node), direction));
                }
            ASSERT_EQ(fitted.size(), size_t(Side * Side));
            EXPECT_GE(Mac(fitted, theory), 0.99) << m.Hz << " Hz, direction " << direction;
        }
        // One deflection per point, in all three directions at once.
        const auto d = geometry.Deflections(fit->Points(), found->Shape);
        int moving = 0;
        for (const auto& v : d)
            moving += v[0] != 0 && v[1] != 0 && v[2] != 0;
        EXPECT_GT(moving, Side * Side / 2) << m.Hz << " Hz";
    }
    EXPECT_EQ(matched, 3);

    // HARKON_PICTURES names a folder: the modal view of the plate goes
    // there as plate-modal.png (the README's picture), at the (2,2) mode.
    const QString pictures = qEnvironmentVariable("HARKON_PICTURES");
    if (!pictures.isEmpty()) {
        for (size_t i = 0; i < fit->Modes().size(); ++i)
            if (std::fabs(fit->Modes()[i].Frequency - 269.5) < 1) f.W.ModalView->SelectMode(int(i));
        f.setFixedSize(1600, 1000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(pictures + "/plate-modal.png"));
    }
}

// The interface fails mid-test and comes back with two inputs (a cable or a
// channel lost): the recording stops with the reason, the measured point
// stays as it was saved, and START is refused naming the row the device
// can no longer feed until the channels are back.
TEST(TestWindowChannels, ADeviceThatLosesAChannelMidTestIsRefusedAndNothingIsLost) {
    FrmRig rig(CornerStruckPlate());
    Prepare(rig);
    TAudioFrm& f = *rig.frm;
    const TNewTestRequest request = PlateTest(rig, 3);
    NewTriaxialTest(rig, request);
    ASSERT_TRUE(f.Test()) << rig.messages.Texts.join("\n").toStdString();
    f.Start();
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->DoneCount() == 1; }, 5000));

    // The device stops delivering: the recording stops and says why.
    TSimulation& device = rig.devices.Simulation(0);
    device.StopAfterMs = 1;
    rig.Advance(TMeasureSession::StallMs + 2000);
    EXPECT_FALSE(f.Session.Recording());
    EXPECT_TRUE(rig.messages.Texts.join("\n").contains(TMeasureSession::DeviceStoppedMessage))
        << rig.messages.Texts.join("\n").toStdString();
    const int done = f.Test()->DoneCount();
    ASSERT_LT(done, 3);
    auto manifest = [&] {
        QFile m(request.Folder + "/test.json");
        EXPECT_TRUE(m.open(QIODevice::ReadOnly));
        return m.readAll().toStdString();
    };
    const std::string before = manifest();

    // It comes back with two inputs: refused, naming the first row it lacks.
    device.StopAfterMs = 0;
    device.Channels = 2;
    rig.messages.Texts.clear();
    f.W.BtnMonitor->click(); // START
    EXPECT_FALSE(f.Session.Recording());
    ASSERT_EQ(rig.messages.Texts.size(), 1) << rig.messages.Texts.join("\n").toStdString();
    EXPECT_TRUE(rig.messages.Texts[0].contains("Row 3 (channel 3)"))
        << rig.messages.Texts[0].toStdString();
    // Nothing measured was lost.
    EXPECT_EQ(manifest(), before);
    const TModalTest reopened = TModalTest::Open(QFile::encodeName(request.Folder).toStdString());
    EXPECT_EQ(reopened.DoneCount(), done);
    EXPECT_TRUE(reopened.DamagedNodes().empty());

    // With the channels back the test goes on.
    device.Channels = 5;
    f.W.BtnMonitor->click();
    EXPECT_TRUE(f.Session.Recording());
    ASSERT_TRUE(rig.AdvanceUntil([&] { return f.Test()->DoneCount() == done + 1; }, 5000));
}

} // namespace
