// The input in use is always named in the status bar, and a simulated one is
// marked; a remembered device is found by its name, and one that went away
// gives way to the default input with a message, never silently to the
// simulator.

#include "app/AudioFrm.h"
#include "app/AudioSettings.h"
#include "measure/SimulatedRig.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Devices that stand for real sound cards: they record what a simulation
// gives them but do not say they are simulated.
class TRealLookingDevices : public TSimulatedWaveInService {
public:
    using TSimulatedWaveInService::TSimulatedWaveInService;
    bool IsSimulated(int) override { return false; }
};

struct TBadgeRig {
    QTemporaryDir dir;
    TSimulatedRig rig;
    TRealLookingDevices real{rig.Clock};
    QStringList messages;

    TAudioFrmServices Services(TWaveInService* devices) {
        TAudioFrmServices s;
        s.WaveIn = devices;
        s.Timers = &rig.Timers;
        s.Poster = &rig.Poster;
        s.PlaySound = [](const QString&) {};
        s.DataFolder = dir.path();
        s.SettingsFile = dir.filePath("harkon3.ini");
        s.Messages = [this](TMessageKind kind, const QString& text) {
            if (kind != mkQuestion) messages << text;
            return true;
        };
        return s;
    }
    void StoreDevice(int index, const QString& name) {
        QSettings q(dir.filePath("harkon3.ini"), QSettings::IniFormat);
        q.setValue("AudioFrm/Recording Device", index);
        q.setValue("AudioFrm/Recording Device Name", name);
    }
};

TEST(InputBadge, SimulatedInputIsMarkedARealOneIsNamed) {
    TBadgeRig r;
    r.rig.Devices.AddDevice(TSimulation{});
    {
        TAudioFrm frm(r.Services(&r.rig.Devices));
        EXPECT_TRUE(frm.W.StatusInput->text().startsWith("SIMULATED INPUT: Simulated hammer"))
            << frm.W.StatusInput->text().toStdString();
        EXPECT_FALSE(frm.W.StatusInput->styleSheet().isEmpty());
    }
    TSimulation card;
    card.Name = "Card A";
    r.real.AddDevice(card);
    TAudioFrm frm(r.Services(&r.real));
    EXPECT_EQ(frm.W.StatusInput->text(), "Input: Card A (default)");
    EXPECT_TRUE(frm.W.StatusInput->styleSheet().isEmpty());
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(InputBadge, StoredDeviceIsFoundByNameOrGivesWayToTheDefault) {
    TBadgeRig r;
    for (const char* name : {"Card A", "USB B"}) {
        TSimulation s;
        s.Name = name;
        r.real.AddDevice(s);
    }
    // The USB interface moved from the first place to the second.
    r.StoreDevice(0, "USB B");
    {
        TAudioFrm frm(r.Services(&r.real));
        EXPECT_EQ(frm.Session.RecordingDevice(), 1);
        EXPECT_EQ(frm.W.StatusInput->text(), "Input: USB B");
        EXPECT_TRUE(r.messages.isEmpty());
        ASSERT_TRUE(frm.close());
    }
    QSettings q(r.dir.filePath("harkon3.ini"), QSettings::IniFormat);
    EXPECT_EQ(q.value("AudioFrm/Recording Device").toInt(), 1);
    EXPECT_EQ(q.value("AudioFrm/Recording Device Name").toString(), "USB B");

    // Unplugged: the default input, and the operator is told.
    r.StoreDevice(1, "USB gone");
    TAudioFrm frm(r.Services(&r.real));
    EXPECT_EQ(frm.Session.RecordingDevice(), -1);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages[0].contains("\"USB gone\" is not connected")) << r.messages[0].toStdString();
    EXPECT_TRUE(r.messages[0].contains("Card A"));
    EXPECT_EQ(frm.W.StatusInput->text(), "Input: Card A (default)");
}

// START reads the device list again. An interface unplugged and plugged in
// again while the window was open comes back elsewhere in the list and is
// found by its name; one that is gone gives way to the default input, with
// a message. Distinct strike levels show which device recorded. Capture and
// continuous recording of the spectrum, and the FRF.
TEST(InputBadge, StartFindsTheChosenDeviceInTheListReadAgain) {
    const struct {
        const char* Name;
        TRecordingMode Mode;
        TMeasurement Measurement;
    } cases[] = {{"capture", rmCapture, mtSpectrum},
                 {"continuous", rmContinuous, mtSpectrum},
                 {"FRF", rmCapture, mtFrf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBadgeRig r;
        auto add = [&](const char* name, double amplitude) {
            TSimulation s;
            s.Name = name;
            s.NoiseLevel = 0;
            s.Amplitude = amplitude;
            return r.real.AddDevice(s);
        };
        add("Card A", 0.3);
        const int usb = add("USB B", 0.7);
        const int other = add("USB C", 0.5);
        r.real.SetPlugged(other, false);
        r.real.Refresh();
        TAudioFrm frm(r.Services(&r.real));
        frm.Session.SetMeasurement(c.Measurement);
        frm.Session.SetRecordingMode(c.Mode);
        frm.SetRecordingDevice(1);
        // The peak of what the device in use records, in percent of full scale.
        auto recorded = [&] {
            const TVec& x = frm.SignalForce.Data();
            r.rig.AdvanceUntil([&] { return x.Length() > 0 && x.Max() > 10; }, 3000);
            return x.Length() > 0 ? x.Max() : 0.0;
        };

        r.real.SetPlugged(usb, false);
        r.real.SetPlugged(other, true);
        r.real.SetPlugged(usb, true); // list now: Card A, USB C, USB B
        frm.Start();
        EXPECT_EQ(frm.Session.RecordingDevice(), 2);
        EXPECT_EQ(frm.W.StatusInput->text(), "Input: USB B");
        EXPECT_NEAR(recorded(), 70, 1);
        EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
        frm.StopRecording();
        EXPECT_EQ(frm.CurrentSettings().RecordingDevice, 2);
        EXPECT_EQ(frm.CurrentSettings().RecordingDeviceName, "USB B");

        r.real.SetPlugged(usb, false);
        frm.Start();
        EXPECT_EQ(frm.Session.RecordingDevice(), -1);
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages[0].contains("\"USB B\" is not connected"))
            << r.messages[0].toStdString();
        EXPECT_TRUE(r.messages[0].contains("\"Card A\""));
        EXPECT_EQ(frm.W.StatusInput->text(), "Input: Card A (default)");
        frm.SignalForce.Data().SetZero(); // the last recording's strike
        EXPECT_NEAR(recorded(), 30, 1);
        frm.StopRecording();
    }
}

TEST(InputBadge, MissingMaximizedKeyOpensMaximised) {
    TBadgeRig r;
    r.rig.Devices.AddDevice(TSimulation{});
    TAudioFrm frm(r.Services(&r.rig.Devices));
    EXPECT_TRUE(frm.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(frm.CurrentSettings().Maximized);
}

} // namespace

namespace {

TEST(ToolBar, EveryControlStaysInViewAtTheRestoredSize) {
    TBadgeRig r;
    r.rig.Devices.AddDevice(TSimulation{});
    TAudioFrm frm(r.Services(&r.rig.Devices));
    frm.setWindowState(Qt::WindowNoState);
    frm.resize(955, 550); // the restored size of a first start
    frm.show();
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{frm.W.BtnWindow, frm.W.PanelAverages,
                                                      frm.W.BtnResetAve, frm.W.BtnSaveFRF})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
}

} // namespace
