// The whole program through the real audio stack: the main window records
// the null sink of a private PulseAudio server through PortAudio; a strike
// played into the sink with paplay becomes one capture, and the count and
// the spectrum move on. When the server goes away mid-recording the window
// says so and stops, and nothing hangs.
#include "AppTestUtil.h"
#include "common/PulseServer.h"
#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "platform/ClockTimerService.h"
#include "platform/PortAudioWaveInService.h"
#include "platform/QueuePoster.h"
#include "platform/RealClock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>
#include <sndfile.h>
#include <thread>

using namespace pulse_test;

namespace {

// Half a second of silence, a 2 ms half-sine strike at half full scale, a
// second of silence.
std::string WriteStrike(const QTemporaryDir& dir) {
    const std::string path = dir.filePath("strike.wav").toStdString();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<short> s(66150, 0);
    const int start = 22050, width = 88;
    for (int k = 0; k < width; ++k)
        s[start + k] = short(std::lround(0.5 * 32767 * std::sin(std::numbers::pi * k / width)));
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return std::string();
    sf_writef_short(f, s.data(), sf_count_t(s.size()));
    sf_close(f);
    return path;
}

bool Same(const TVec& a, const TVec& b) {
    if (a.Length() != b.Length()) return false;
    for (int i = 0; i < a.Length(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Ends the process when a stage takes far longer than it may: a hang in the
// audio stack then fails at once, naming the stage, instead of at the test
// runner's limit.
class TWatchdog {
public:
    TWatchdog() : FThread([this] { Watch(); }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
        }
        FCond.notify_all();
        FThread.join();
    }
    void Stage(const char* name, int seconds) {
        std::lock_guard<std::mutex> lock(FMutex);
        FStage = name;
        FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        FCond.notify_all();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FQuit) {
            if (std::chrono::steady_clock::now() > FDeadline) {
                std::fprintf(stderr, "hung: %s\n", FStage);
                std::fflush(stderr);
                std::_Exit(3);
            }
            FCond.wait_until(lock, FDeadline);
        }
    }
    std::mutex FMutex;
    std::condition_variable FCond;
    const char* FStage = "setting up";
    std::chrono::steady_clock::time_point FDeadline = std::chrono::steady_clock::now() + 60s;
    bool FQuit = false;
    std::thread FThread;
};

// The window on the private server's input, with the real clock and timers.
struct E2eRig {
    QTemporaryDir dir;
    TPortAudioWaveInService devices;
    TRealClock clock;
    TClockTimerService timers{clock};
    TQueuePoster poster;
    TMessageLog messages;
    QStringList played;
    std::unique_ptr<TAudioFrm> frm;

    // The PortAudio device that records the server's default source; -1 if none.
    int PulseDevice() {
        for (int i = 0; i < devices.NumDevs(); ++i)
            if (devices.ProductName(i) == "pulse") return i;
        return -1;
    }
    TAudioFrm& Create() {
        TAudioFrmServices services;
        services.DataFolder = dir.path();
        services.SettingsFile = dir.filePath("harkon.ini");
        services.Messages = messages.Handler();
        services.WaveIn = &devices;
        services.Timers = &timers;
        services.Poster = &poster;
        services.PlaySound = [this](const QString& path) { played << path; };
        frm = std::make_unique<TAudioFrm>(services);
        return *frm;
    }
    void Run(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            poster.WaitAndDrain(std::chrono::milliseconds(20));
            QCoreApplication::processEvents();
        }
    }
    // Runs until done() holds or maxMs have passed; returns done().
    bool RunUntil(const std::function<bool()>& done, int maxMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done() && std::chrono::steady_clock::now() < end)
            Run(50);
        return done();
    }
    // Plays the strike into the sink and waits for paplay to end.
    bool Play(const std::string& wav) {
        const pid_t player = Spawn({"paplay", wav});
        if (player <= 0) return false;
        int status = 0;
        while (waitpid(player, &status, WNOHANG) == 0)
            Run(50);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

} // namespace

TEST(EndToEnd, StrikeThroughPulseAudioBecomesOneCapture) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    E2eRig rig;
    const std::string wav = WriteStrike(rig.dir);
    ASSERT_FALSE(wav.empty());
    ASSERT_EQ(rig.devices.InitError(), 0) << rig.devices.ErrorText(rig.devices.InitError());
    const int device = rig.PulseDevice();
    ASSERT_GE(device, 0) << "no input device through the ALSA pulse plugin";

    TAudioFrm& f = rig.Create();
    f.SetRecordingDevice(device);
    const TVec before = f.SpectrumAnalyzerForce.Amplt();

    f.W.BtnMonitor->click();
    ASSERT_TRUE(f.SignalTimer.Enabled()) << rig.messages.Texts.join("|").toStdString();
    rig.Run(1500); // silence: nothing triggers
    EXPECT_EQ(f.Session.AverageCount(), 0u);
    EXPECT_EQ(f.W.BtnReset->text(), "Searching");

    EXPECT_TRUE(rig.Play(wav)) << "paplay failed";
    rig.RunUntil([&] { return f.Session.AverageCount() > 0; }, 15000);
    rig.Run(1000); // manual reset: nothing more arrives

    EXPECT_EQ(f.Session.AverageCount(), 1u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 1 ");
    EXPECT_EQ(f.W.BtnReset->text(), "RESET");
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_NEAR(f.Session.RawSignal().Max(), 50.0, 2.5) << "the strike in percent of full scale";
    const TVec& after = f.SpectrumAnalyzerForce.Amplt();
    ASSERT_EQ(after.Length(), before.Length());
    int changed = 0;
    for (int i = 0; i < after.Length(); ++i) changed += after[i] != before[i];
    EXPECT_GT(changed, after.Length() / 2) << "the spectrum did not move on";

    f.W.BtnMonitor->click();
    rig.Run(300);
    EXPECT_FALSE(f.SignalIn.DeviceOpen());
}

TEST(EndToEnd, SoundServerStoppedWhileRecordingStopsTheWindow) {
    TWatchdog watchdog;
    PulseServer pulse;
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    E2eRig rig;
    const std::string wav = WriteStrike(rig.dir);
    ASSERT_FALSE(wav.empty());
    const int device = rig.PulseDevice();
    ASSERT_GE(device, 0) << "no input device through the ALSA pulse plugin";

    watchdog.Stage("recording a strike", 40);
    TAudioFrm& f = rig.Create();
    f.SetRecordingDevice(device);
    f.Session.SetResetMode(rsAuto); // searching again after the capture: the ticks go on
    f.W.BtnMonitor->click();
    ASSERT_TRUE(f.SignalTimer.Enabled()) << rig.messages.Texts.join("|").toStdString();
    EXPECT_TRUE(rig.Play(wav)) << "paplay failed";
    ASSERT_TRUE(rig.RunUntil([&] { return f.Session.AverageCount() > 0; }, 15000));
    const uint32_t count = f.Session.AverageCount();
    const TVec capture = f.Session.RawSignal();
    const TVec average = f.SpectrumAnalyzerForce.Amplt();
    ASSERT_TRUE(f.SignalTimer.Enabled());
    ASSERT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("|").toStdString();

    watchdog.Stage("stopping the sound server", 20);
    pulse.Stop();
    watchdog.Stage("noticing the device stopped", 20);
    // The stall limit and a few ticks; the wait is generous for a busy machine.
    EXPECT_TRUE(rig.RunUntil([&] { return !f.W.BtnMonitor->isChecked(); }, 10000))
        << "still recording 10 s after the server went away";
    ASSERT_EQ(rig.messages.Texts.size(), 1) << rig.messages.Texts.join("|").toStdString();
    EXPECT_TRUE(rig.messages.Texts[0].startsWith(TMeasureSession::DeviceStoppedMessage))
        << rig.messages.Texts[0].toStdString();
    EXPECT_EQ(f.W.BtnMonitor->text(), "START");
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_EQ(f.Session.AverageCount(), count);
    EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_TRUE(Same(f.Session.RawSignal(), capture)) << "the last capture is kept";
    EXPECT_TRUE(Same(f.SpectrumAnalyzerForce.Amplt(), average)) << "the average is kept";

    // START with the server gone: an error, not a hang; the window stays usable.
    watchdog.Stage("starting without a server", 20);
    f.W.BtnMonitor->click();
    rig.Run(500);
    ASSERT_GE(rig.messages.Texts.size(), 2);
    EXPECT_TRUE(rig.messages.Texts[1].endsWith("is not connected, and there is no other input."))
        << rig.messages.Texts.join("|").toStdString();
    f.StopRecording();
    rig.Run(200);
    EXPECT_FALSE(f.SignalIn.DeviceOpen());
    EXPECT_EQ(f.Session.AverageCount(), count);

    // The server is back: START reads the device list again and records.
    watchdog.Stage("recording after the server came back", 40);
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    const int shown = rig.messages.Texts.size();
    f.W.BtnMonitor->click();
    EXPECT_TRUE(f.SignalTimer.Enabled());
    rig.Run(1000);
    EXPECT_TRUE(rig.Play(wav)) << "paplay failed";
    EXPECT_TRUE(rig.RunUntil([&] { return f.Session.AverageCount() > count; }, 15000));
    EXPECT_EQ(rig.messages.Texts.size(), shown) << rig.messages.Texts.join("|").toStdString();
    f.W.BtnMonitor->click();

    watchdog.Stage("closing the window", 20);
    rig.frm.reset();
}
