// End to end through the real audio stack: a PulseAudio server of our own
// with a null sink, a strike played into the sink with paplay, recorded from
// the sink's monitor by the PortAudio device (through the ALSA pulse plugin)
// with TSignalIn and found by CaptureTriggered.

#include "audio/SignalIn.h"
#include "common/PulseServer.h"
#include "platform/PortAudioWaveInService.h"
#include "platform/QueuePoster.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <numbers>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace pulse_test;

constexpr double Rate = 44100;
constexpr double StrikeLevel = 0.5; // of full scale
constexpr double StrikeWidthMs = 2.0;

// Half a second of silence, one half-sine strike, a second of silence.
void WriteStrikeWav(const std::string& path) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(Rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int total = static_cast<int>(1.5 * Rate);
    const int start = static_cast<int>(0.5 * Rate);
    const int width = static_cast<int>(StrikeWidthMs / 1000 * Rate);
    std::vector<short> s(total, 0);
    for (int k = 0; k < width; ++k)
        s[start + k] = static_cast<short>(
            std::lround(StrikeLevel * 32767 * std::sin(std::numbers::pi * k / width)));
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    sf_writef_short(f, s.data(), total);
    sf_close(f);
}

int FindDevice(TWaveInService& service, const std::string& name) {
    for (int i = 0; i < service.NumDevs(); ++i)
        if (service.ProductName(i) == name) return i;
    return TWaveInService::WaveMapper;
}

void CaptureOneStrike(TPortAudioWaveInService& devices, const std::string& wav, int bits) {
    SCOPED_TRACE(std::to_string(bits) + "-bit");
    TQueuePoster poster;
    TSignalIn in;
    in.SetName("SignalIn");
    in.SetWaveInService(&devices);
    in.SetPoster(&poster);
    in.SetWaveDevice(FindDevice(devices, "pulse"));
    in.SetSamplingFrequency(Rate);
    in.SetQuantization(bits);
    in.SetNumBuffers(12);
    in.SetBufferSize(bits / 8 * static_cast<int>(Rate));
    const double full = std::ldexp(1.0, bits - 1);
    in.SetTriggering(trSingle);
    in.SetTriggerMode(trAboveBelow);
    in.SetTriggerAbove(0.25 * full);
    in.SetTriggerBelow(-0.25 * full);
    in.SetTriggerPosition(tpUser);
    in.SetTriggerDelay(100);
    int stops = 0;
    in.OnStop = [&](TObject*) { ++stops; };
    ASSERT_TRUE(in.Start());

    TSignal force;
    force.SetLength(8192);
    auto tick = [&] {
        poster.WaitAndDrain(100ms);
        return in.CaptureTriggered(&force, nullptr);
    };
    // Audio reaches the monitor about a second after the stream starts.
    for (int i = 0; i < 12; ++i)
        ASSERT_FALSE(tick()) << "a capture from silence";
    pid_t player = Spawn({"paplay", wav});
    ASSERT_GT(player, 0) << "paplay could not be run";
    int captures = 0;
    for (int i = 0; i < 80 && captures == 0; ++i)
        captures += tick();
    for (int i = 0; i < 10; ++i)
        captures += tick(); // halted until re-armed
    int status = 0;
    waitpid(player, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "paplay failed";
    EXPECT_GT(in.DoneBuffers(), 0) << "the device returned no buffer";
    in.Stop();
    for (int i = 0; i < 20 && stops == 0; ++i)
        poster.WaitAndDrain(50ms);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(captures, 1);

    // The trigger sample sits at index delay + 1, the peak just after it.
    const TVec& x = force.Data();
    EXPECT_GT(x[101], 0.25 * full);
    EXPECT_LE(x[100], 0.25 * full);
    int peak;
    const double top = x.MaxIdx(peak);
    EXPECT_GE(peak, 101);
    EXPECT_LE(peak, 101 + static_cast<int>(StrikeWidthMs / 1000 * Rate / 2) + 2);
    EXPECT_NEAR(top / full, StrikeLevel, 0.05 * StrikeLevel) << "peak " << top;
    EXPECT_LT(std::abs(x[0]), 0.01 * full) << "silence before the strike";
}

// The audio library's back ends keep some memory for the process's life, so
// tests that start it stay out of the sanitizer run.
TEST(PortAudioWaveInService, EnumeratesQuietlyAndRejectsBadIdentifiers) {
    // Whatever the back ends print while probing must not reach stderr.
    FILE* captured = std::tmpfile();
    ASSERT_TRUE(captured);
    const int saved = dup(2);
    dup2(fileno(captured), 2);
    auto service = std::make_unique<TPortAudioWaveInService>();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fseek(captured, 0, SEEK_END);
    EXPECT_EQ(std::ftell(captured), 0) << "device probing printed to stderr";
    std::fclose(captured);
    TPortAudioWaveInService& pa = *service;
    TQueuePoster poster;
    std::unique_ptr<TWaveIn> dev;
    EXPECT_EQ(pa.Open(dev, pa.NumDevs(), {1, 44100, 16}, poster, [](TWaveHeader*) {}),
              pa.InitError() ? pa.InitError() : wrBadDeviceId);
    EXPECT_FALSE(dev);
    for (int i = 0; i < pa.NumDevs(); ++i)
        EXPECT_FALSE(pa.ProductName(i).empty());
    EXPECT_FALSE(pa.ErrorText(-9996).empty()); // a library error code has the library's text
}

TEST(EndToEnd, StrikeThroughPulseAudioIsCapturedOnce) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    const std::string wav = (fs::temp_directory_path() / "hk_e2e_strike.wav").string();
    WriteStrikeWav(wav);
    TPortAudioWaveInService devices;
    ASSERT_EQ(devices.InitError(), 0) << devices.ErrorText(devices.InitError());
    ASSERT_GT(devices.NumDevs(), 0) << "no input device through the ALSA pulse plugin";
    for (int bits : {16, 24})
        CaptureOneStrike(devices, wav, bits);
    fs::remove(wav);
}

} // namespace

namespace {

// Runs the owner's work until n more buffers came back; false when they did
// not within 5 s.
bool BuffersArrive(TSignalIn& in, TQueuePoster& poster, int n) {
    const int until = in.DoneBuffers() + n;
    for (int i = 0; i < 100 && in.DoneBuffers() < until; ++i)
        poster.WaitAndDrain(50ms);
    return in.DoneBuffers() >= until;
}

// Reading the device list again restarts the audio library, so it must
// wait while a stream is open, and must leave the library started for
// everybody else who started it.
TEST(PortAudioWaveInService, RefreshWaitsForOpenStreamsAndKeepsOtherUsersStarted) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.Start()) << pulse.error;
    TPortAudioWaveInService devices, other;
    ASSERT_EQ(devices.InitError(), 0);
    std::vector<std::string> before;
    ListWaveInDevices(devices, before);

    TQueuePoster poster;
    TSignalIn in;
    in.SetWaveInService(&devices);
    in.SetPoster(&poster);
    in.SetWaveDevice(FindDevice(devices, "pulse"));
    in.SetSamplingFrequency(Rate);
    in.SetBufferSize(2 * 4410); // 100 ms a buffer
    ASSERT_TRUE(in.Start());
    ASSERT_TRUE(BuffersArrive(in, poster, 2));
    devices.Refresh(); // a stream is open: nothing happens
    EXPECT_TRUE(BuffersArrive(in, poster, 3)) << "the open stream stopped";
    in.Stop();
    for (int i = 0; i < 20 && in.Active(); ++i)
        poster.WaitAndDrain(50ms);

    devices.Refresh();
    EXPECT_EQ(devices.InitError(), 0);
    std::vector<std::string> after;
    ListWaveInDevices(devices, after);
    EXPECT_EQ(after, before);

    // Both services still record: the library was started again for each.
    for (TPortAudioWaveInService* s : {&devices, &other}) {
        in.SetWaveInService(s);
        in.SetWaveDevice(FindDevice(*s, "pulse"));
        ASSERT_TRUE(in.Start());
        EXPECT_TRUE(BuffersArrive(in, poster, 2));
        in.Stop();
        for (int i = 0; i < 20 && in.Active(); ++i)
            poster.WaitAndDrain(50ms);
    }
}

} // namespace
