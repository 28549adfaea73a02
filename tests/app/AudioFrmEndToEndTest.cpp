// The whole program through the real audio stack: the main window records
// the null sink of a private PulseAudio server through PortAudio; a strike
// played into the sink with paplay becomes one capture, and the count and
// the spectrum move on.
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
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>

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

} // namespace

TEST(EndToEnd, StrikeThroughPulseAudioBecomesOneCapture) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    QTemporaryDir dir;
    const std::string wav = WriteStrike(dir);
    ASSERT_FALSE(wav.empty());

    TPortAudioWaveInService devices;
    ASSERT_EQ(devices.InitError(), 0) << devices.ErrorText(devices.InitError());
    int device = -1;
    for (int i = 0; i < devices.NumDevs(); ++i)
        if (devices.ProductName(i) == "pulse") device = i;
    ASSERT_GE(device, 0) << "no input device through the ALSA pulse plugin";

    TRealClock clock;
    TClockTimerService timers(clock);
    TQueuePoster poster;
    TMessageLog messages;
    QStringList played;
    TAudioFrmServices services;
    services.DataFolder = dir.path();
    services.SettingsFile = dir.filePath("harkon.ini");
    services.Messages = messages.Handler();
    services.WaveIn = &devices;
    services.Timers = &timers;
    services.Poster = &poster;
    services.PlaySound = [&](const QString& path) { played << path; };
    {
        TAudioFrm f(services);
        f.SetRecordingDevice(device);
        const TVec before = f.SpectrumAnalyzerForce.Amplt();
        auto run = [&](int ms) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end) {
                poster.WaitAndDrain(std::chrono::milliseconds(20));
                QCoreApplication::processEvents();
            }
        };

        f.BtnMonitor->click();
        ASSERT_TRUE(f.SignalTimer.Enabled()) << messages.Texts.join("|").toStdString();
        run(1500); // silence: nothing triggers
        EXPECT_EQ(f.AverageCount(), 0u);
        EXPECT_EQ(f.BtnReset->text(), "Searching");

        const pid_t player = Spawn({"paplay", wav});
        ASSERT_GT(player, 0) << "paplay could not be run";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (f.AverageCount() == 0 && std::chrono::steady_clock::now() < deadline) run(50);
        int status = 0;
        waitpid(player, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "paplay failed";
        run(1000); // manual reset: nothing more arrives

        EXPECT_EQ(f.AverageCount(), 1u);
        EXPECT_EQ(f.PanelAverages->text(), " Averages: 1 ");
        EXPECT_EQ(f.BtnReset->text(), "RESET");
        EXPECT_FALSE(f.SignalTimer.Enabled());
        EXPECT_TRUE(f.BtnSaveFRF->isEnabled());
        EXPECT_NEAR(f.RawSignal().Max(), 50.0, 2.5) << "the strike in percent of full scale";
        const TVec& after = f.SpectrumAnalyzerForce.Amplt();
        ASSERT_EQ(after.Length(), before.Length());
        int changed = 0;
        for (int i = 0; i < after.Length(); ++i) changed += after[i] != before[i];
        EXPECT_GT(changed, after.Length() / 2) << "the spectrum did not move on";

        f.BtnMonitor->click();
        run(300);
        EXPECT_FALSE(f.SignalIn.DeviceOpen());
    }
}
