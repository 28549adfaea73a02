// Platform services: the queue poster, the virtual clock, simulated devices,
// the combined device list and clock timers.

#include "platform/ClockTimerService.h"
#include "platform/CombinedWaveInService.h"
#include "platform/QueuePoster.h"
#include "platform/RealClock.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"
#include "spectrum/ModeFinder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drain also runs work posted while it is draining, behind what was already queued: 'd' is
// appended after 'c', so the order is abcd and the count of 4 includes the nested item.
TEST(QueuePoster, RunsInOrderIncludingWorkPostedWhileDraining) {
    TQueuePoster poster;
    std::string log;
    poster.Post([&] { log += 'a'; });
    poster.Post([&] {
        log += 'b';
        poster.Post([&] { log += 'd'; });
    });
    poster.Post([&] { log += 'c'; });
    EXPECT_EQ(poster.Drain(), 4);
    EXPECT_EQ(log, "abcd");
}

// An exception from one item leaves Drain at once and reaches the caller; the item behind it stays
// queued (Pending is 1) and runs on the next Drain.
TEST(QueuePoster, ThrowingItemLeavesTheRestQueued) {
    TQueuePoster poster;
    int ran = 0;
    poster.Post([] { throw std::runtime_error("boom"); });
    poster.Post([&] { ++ran; });
    EXPECT_THROW(poster.Drain(), std::runtime_error);
    EXPECT_EQ(poster.Pending(), 1);
    poster.Drain();
    EXPECT_EQ(ran, 1);
}

// A simulated device opened on a virtual clock, with headers the test owns.
struct SimRig {
    // The clock is declared before the service, so it is constructed first and outlives the
    // service that refers to it.
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService service{clock};
    std::unique_ptr<TWaveIn> dev;
    // Headers in the order the device handed them back; this fills only when the poster is
    // drained, never from inside the clock advance.
    std::vector<TWaveHeader*> returned;
    // Byte storage for each header; Open reassigns both vectors, so a second Open replaces every
    // buffer and header.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<TWaveHeader> headers;

    // Builds buffers of the given byte size, points each header at its own storage and opens
    // device id with a callback that records returned headers. On an error the code is returned
    // before any header is prepared; on success every header is prepared but none is queued, so
    // callers still AddBuffer and Start.
    int Open(TDeviceFormat fmt, int buffers, int bytes, int id = 0) {
        storage.assign(buffers, std::vector<uint8_t>(bytes));
        headers.assign(buffers, TWaveHeader{});
        for (int i = 0; i < buffers; ++i) {
            headers[i].Data = storage[i].data();
            headers[i].BufferLength = bytes;
        }
        int r =
            service.Open(dev, id, fmt, poster, [this](TWaveHeader* h) { returned.push_back(h); });
        if (r) return r;
        for (auto& h : headers) {
            EXPECT_EQ(dev->PrepareHeader(h), wrNoError);
        }
        return r;
    }
    int64_t Position() {
        int64_t p = -1;
        dev->GetPosition(p);
        return p;
    }
};

// No noise and no strike amplitude: every sample is zero unless a test sets more fields.
TSimulation Quiet() {
    TSimulation s;
    s.NoiseLevel = 0;
    s.Amplitude = 0;
    return s;
}

// At 1000 Hz mono 16-bit, 200 bytes hold 100 frames, so each millisecond of clock is one frame.
TEST(SimulatedWaveIn, FillsQueuedBuffersInOrderAndLosesFramesWithoutBuffers) {
    SimRig rig;
    rig.service.AddDevice(Quiet());
    ASSERT_EQ(rig.Open({1, 1000, 16}, 3, 200), wrNoError); // 100 frames a buffer
    for (auto& h : rig.headers)
        ASSERT_EQ(rig.dev->AddBuffer(h), wrNoError);
    ASSERT_EQ(rig.dev->Start(), wrNoError);

    // 250 frames fill buffers 0 and 1 and put 50 frames into buffer 2, which is not yet handed
    // back.
    rig.clock.AdvanceMs(250);
    EXPECT_EQ(rig.Position(), 250);
    EXPECT_TRUE(rig.returned.empty()) << "notifications run only when the owner drains";
    rig.poster.Drain();
    ASSERT_EQ(rig.returned.size(), 2u);
    EXPECT_EQ(rig.returned[0], &rig.headers[0]);
    EXPECT_EQ(rig.returned[1], &rig.headers[1]);
    EXPECT_EQ(rig.headers[0].BytesRecorded, 200);
    EXPECT_TRUE(rig.headers[0].Flags & whdrDone);
    EXPECT_FALSE(rig.headers[0].Flags & whdrInQueue);

    // All three filled and none re-queued: later frames are lost.
    rig.clock.AdvanceMs(500);
    // After 750 ms only 300 frames had a buffer to go into; the position stays at 300, so it
    // counts frames stored, not time passed.
    EXPECT_EQ(rig.Position(), 300);
    // A buffer queued now receives only frames that arrive after it.
    ASSERT_EQ(rig.dev->AddBuffer(rig.headers[0]), wrNoError);
    // Header 0 is queued again and takes the next 30 frames, moving the position to 330.
    rig.clock.AdvanceMs(30);
    EXPECT_EQ(rig.Position(), 330);

    // Reset returns the queued buffer partly filled, still reported.
    rig.poster.Drain();
    rig.returned.clear();
    // Close is refused while a buffer is still queued; Reset hands it back with 30 frames, 60
    // bytes, and sets the position to 0, after which Close succeeds.
    EXPECT_EQ(rig.dev->Close(), wrStillRecording);
    ASSERT_EQ(rig.dev->Reset(), wrNoError);
    rig.poster.Drain();
    ASSERT_EQ(rig.returned.size(), 1u);
    EXPECT_EQ(rig.headers[0].BytesRecorded, 60);
    EXPECT_EQ(rig.Position(), 0);
    EXPECT_EQ(rig.dev->Close(), wrNoError);
}

// 12 bits is not an offered depth, identifier 3 is past the one device added, and a header that
// never went through PrepareHeader is refused by AddBuffer.
TEST(SimulatedWaveIn, RefusesUnpreparedBuffersAndBadFormats) {
    SimRig rig;
    rig.service.AddDevice(Quiet());
    EXPECT_EQ(rig.Open({1, 1000, 12}, 1, 64), wrBadFormat);
    EXPECT_EQ(rig.Open({1, 1000, 16}, 1, 64, 3), wrBadDeviceId);
    ASSERT_EQ(rig.Open({1, 1000, 16}, 1, 64), wrNoError);
    TWaveHeader loose;
    uint8_t bytes[16];
    loose.Data = bytes;
    loose.BufferLength = 16;
    EXPECT_EQ(rig.dev->AddBuffer(loose), wrUnprepared);
}

// Decodes frame k, channel ch of the concatenated returned buffers.
double Sample(const SimRig& rig, const TDeviceFormat& f, int frameBytes, int k, int ch) {
    // Frame k lives in buffer k / fpb at offset (k % fpb) frames; for {2, 10000, 16} with 400-byte
    // buffers, ba is 4, fpb is 100 and frame 120 is frame 20 of storage[1]. This reads the buffers
    // in storage order, so it assumes they were filled in that order.
    const int ba = f.BlockAlign();
    const int fpb = frameBytes / ba;
    const uint8_t* p = rig.storage[k / fpb].data() + (k % fpb) * ba + ch * (f.BitsPerSample / 8);
    switch (f.BitsPerSample) {
    // Eight-bit samples are unsigned with 128 as zero.
    case 8:
        return p[0] - 128.0;
    case 16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    // The three little-endian bytes go into the top of a 32-bit word and the division by 256
    // carries the sign down: bytes 00 00 80 give 0x80000000, which becomes -8388608.
    case 24:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                    static_cast<uint32_t>(p[1]) << 16 |
                                    static_cast<uint32_t>(p[2]) << 24) /
               256;
    // Any other depth is read as a 32-bit integer.
    default: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// The strike starts at frame 100 (10 ms at 10 kHz) and lasts 40 frames, so x = (k - 100) / 40:
// frame 120 gives x = 0.5 and the peak of half of full scale, and frame 140 gives x = 1, past the
// strike, so zero.
TEST(SimulatedWaveIn, StrikesAreHalfSinesAtEveryBitDepth) {
    // 10 kHz, strike at 10 ms, width 4 ms (40 frames), peak at frame 120.
    struct Case {
        int bits;
        double full;
    };
    for (Case c : {Case{8, 128}, Case{16, 32768}, Case{24, 8388608}, Case{32, 2147483648.0}}) {
        SCOPED_TRACE(c.bits);
        SimRig rig;
        TSimulation s = Quiet();
        s.Amplitude = 0.5;
        s.WidthMs = 4;
        s.FirstStrikeMs = 10;
        s.IntervalMs = 0;
        // The second channel carries the strike scaled by 0.25, so its peak is 0.125 of full
        // scale.
        s.OtherChannelsGain = 0.25;
        rig.service.AddDevice(s);
        TDeviceFormat f{2, 10000, c.bits};
        const int bytes = 100 * f.BlockAlign();
        ASSERT_EQ(rig.Open(f, 2, bytes), wrNoError);
        for (auto& h : rig.headers)
            rig.dev->AddBuffer(h);
        rig.dev->Start();
        // 20 ms is 200 frames, exactly the two 100-frame buffers.
        rig.clock.AdvanceMs(20);
        for (int k : {99, 100, 110, 120, 130, 139, 140}) {
            double x = (k - 100) / 40.0;
            double want = (x >= 0 && x < 1)
                              ? std::nearbyint(0.5 * c.full * std::sin(std::numbers::pi * x))
                              : 0;
            EXPECT_EQ(Sample(rig, f, bytes, k, 0), want) << "frame " << k;
            double right = (x >= 0 && x < 1)
                               ? std::nearbyint(0.125 * c.full * std::sin(std::numbers::pi * x))
                               : 0;
            EXPECT_EQ(Sample(rig, f, bytes, k, 1), right) << "frame " << k;
        }
    }
}

// At 1000 Hz a frame is a millisecond and the 100-frame buffer covers frames 0 to 99.
TEST(SimulatedWaveIn, PeriodicDoubleHitsAndClipping) {
    SimRig rig;
    TSimulation s = Quiet();
    s.Amplitude = 1.5; // overdriven: clips at full scale
    s.WidthMs = 10;
    s.FirstStrikeMs = 10;
    s.IntervalMs = 50;
    s.DoubleHitDelayMs = 20;
    s.DoubleHitRatio = 0.4;
    rig.service.AddDevice(s);
    TDeviceFormat f{1, 1000, 16};
    ASSERT_EQ(rig.Open(f, 1, 200), wrNoError);
    rig.dev->AddBuffer(rig.headers[0]);
    rig.dev->Start();
    rig.clock.AdvanceMs(100);
    // Strikes at 10 and 60 ms, peaks at 15 and 65; double hits peak at 35 and 85.
    EXPECT_EQ(Sample(rig, f, 200, 15, 0), 32767);
    EXPECT_EQ(Sample(rig, f, 200, 65, 0), 32767);
    // The double hit is 0.4 of 1.5, which is 0.6 of full scale and stays below clipping:
    // nearbyint(19660.8) is 19661.
    EXPECT_EQ(Sample(rig, f, 200, 35, 0), std::nearbyint(0.6 * 32768));
    EXPECT_EQ(Sample(rig, f, 200, 85, 0), std::nearbyint(0.6 * 32768));
    // Frame 50 falls between the first double hit (20 to 30 ms after the strike) and the next
    // strike at 60 ms, so it is silent.
    EXPECT_EQ(Sample(rig, f, 200, 50, 0), 0);
}

// Two separate rigs must give the same noise sample for sample, so the noise depends only on the
// device's settings.
TEST(SimulatedWaveIn, NoiseIsSmallAndReproducible) {
    std::vector<double> runs[2];
    for (auto& run : runs) {
        SimRig rig;
        TSimulation s = Quiet();
        s.NoiseLevel = 0.001;
        rig.service.AddDevice(s);
        TDeviceFormat f{1, 1000, 16};
        ASSERT_EQ(rig.Open(f, 1, 200), wrNoError);
        rig.dev->AddBuffer(rig.headers[0]);
        rig.dev->Start();
        rig.clock.AdvanceMs(100);
        for (int k = 0; k < 100; ++k)
            run.push_back(Sample(rig, f, 200, k, 0));
    }
    EXPECT_EQ(runs[0], runs[1]);
    double peak = 0;
    for (double v : runs[0])
        peak = std::max(peak, std::abs(v));
    // 0.001 of 32768 is about 32.8, so no sample may pass 33.
    EXPECT_LE(peak, 33); // 0.001 of full scale
    EXPECT_GT(peak, 0);
}

// The file holds a ten-frame ramp 0, 1000, ..., 9000 at the device's own rate of 1000 Hz.
TEST(SimulatedWaveIn, ReplaysAWavFileAsLineInput) {
    auto path = std::filesystem::temp_directory_path() / "hk_sim_replay.wav";
    SF_INFO info{};
    info.samplerate = 1000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* w = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(w);
    std::vector<short> ramp(10);
    for (int i = 0; i < 10; ++i)
        ramp[i] = static_cast<short>(i * 1000);
    sf_writef_short(w, ramp.data(), 10);
    sf_close(w);

    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        SimRig rig;
        TSimulation s = Quiet();
        s.WavFile = path.string();
        s.Loop = loop;
        rig.service.AddDevice(s);
        TDeviceFormat f{2, 1000, 16};
        // 25 stereo 16-bit frames at 4 bytes each fill the buffer in 25 ms.
        ASSERT_EQ(rig.Open(f, 1, 25 * 4), wrNoError);
        rig.dev->AddBuffer(rig.headers[0]);
        rig.dev->Start();
        rig.clock.AdvanceMs(25);
        for (int k : {0, 3, 9, 13, 24}) {
            // With looping, frame 13 reads file frame 3 (3000) and frame 24 reads file frame 4;
            // without it every frame from 10 on is zero.
            double want = (loop || k < 10) ? (k % 10) * 1000 : 0;
            EXPECT_EQ(Sample(rig, f, 100, k, 0), want) << k;
            EXPECT_EQ(Sample(rig, f, 100, k, 1), want) << "mono file feeds every channel, " << k;
        }
    }
    std::filesystem::remove(path);

    SimRig bad;
    TSimulation s = Quiet();
    s.WavFile = "/nonexistent/none.wav";
    bad.service.AddDevice(s);
    // A file that cannot be opened fails the Open itself with wrSourceError.
    EXPECT_EQ(bad.Open({1, 1000, 16}, 1, 100), wrSourceError);
    EXPECT_NE(WaveInErrorText(wrSourceError).find("cannot be read"), std::string::npos);
}

TEST(SimulatedWaveIn, ReplaysEveryBitOfWideAndFloatFiles) {
    // A 32-bit file keeps its low bits, and a float file is scaled to full
    // scale by value (not by its own peak).
    struct Case {
        int Subtype;
        std::vector<double> Written;
        std::vector<double> Read; // raw 32-bit samples
    } cases[] = {
        {SF_FORMAT_PCM_32, {305419897.0, -7.0, 2147483647.0}, {305419897.0, -7.0, 2147483647.0}},
        {SF_FORMAT_FLOAT, {0.25, -0.5, 1.5}, {536870912.0, -1073741824.0, 2147483647.0}},
    };
    auto path = std::filesystem::temp_directory_path() / "hk_sim_wide.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Subtype);
        SF_INFO info{};
        info.samplerate = 1000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | c.Subtype;
        SNDFILE* w = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(w);
        if (c.Subtype == SF_FORMAT_PCM_32) {
            std::vector<int> v(c.Written.begin(), c.Written.end());
            sf_writef_int(w, v.data(), static_cast<sf_count_t>(v.size()));
        } else {
            // With clipping off the library stores 1.5 as written, so the device's own clipping is
            // what the test sees.
            sf_command(w, SFC_SET_CLIPPING, nullptr, SF_FALSE);
            sf_writef_double(w, c.Written.data(), static_cast<sf_count_t>(c.Written.size()));
        }
        sf_close(w);
        SimRig rig;
        TSimulation s = Quiet();
        s.WavFile = path.string();
        s.Loop = false;
        rig.service.AddDevice(s);
        TDeviceFormat f{1, 1000, 32};
        ASSERT_EQ(rig.Open(f, 1, 10 * 4), wrNoError);
        rig.dev->AddBuffer(rig.headers[0]);
        rig.dev->Start();
        rig.clock.AdvanceMs(10);
        for (size_t k = 0; k < c.Read.size(); ++k) {
            // The device clips one step below positive full scale.
            double want = std::min(c.Read[k], 2147483647.0);
            EXPECT_EQ(Sample(rig, f, 10 * 4, static_cast<int>(k), 0), want) << k;
        }
    }
    std::filesystem::remove(path);
}

// The empty service contributes no devices, so identifiers 0 and 1 lead into the second service
// and 2 is past the end: an empty name and wrBadDeviceId.
TEST(CombinedWaveInService, ListsServicesInOrderAndMapsIdentifiers) {
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService empty(clock), sims(clock);
    TSimulation a = Quiet(), b = Quiet();
    a.Name = "A";
    a.NoiseLevel = 0.25; // B is silent
    b.Name = "B";
    sims.AddDevice(a);
    sims.AddDevice(b);
    TCombinedWaveInService all;
    all.Add(&empty);
    all.Add(&sims);
    ASSERT_EQ(all.NumDevs(), 2);
    EXPECT_EQ(all.ProductName(0), "A");
    EXPECT_EQ(all.ProductName(1), "B");
    EXPECT_EQ(all.ProductName(2), "");
    std::unique_ptr<TWaveIn> dev;
    auto noop = [](TWaveHeader*) {};
    EXPECT_EQ(all.Open(dev, 2, {1, 1000, 16}, poster, noop), wrBadDeviceId);
    EXPECT_EQ(all.Open(dev, TWaveInService::WaveMapper, {1, 1000, 16}, poster, noop), wrNoError)
        << "the default falls through a service without devices";
    EXPECT_TRUE(dev);
    dev.reset();

    // A device taken away and plugged in again leaves the list and comes
    // back last, when the list is read again: not before.
    sims.SetPlugged(0, false);
    EXPECT_EQ(all.ProductName(0), "A");
    all.Refresh();
    ASSERT_EQ(all.NumDevs(), 1);
    EXPECT_EQ(all.ProductName(0), "B");
    sims.SetPlugged(0, true);
    all.Refresh();
    ASSERT_EQ(all.NumDevs(), 2);
    EXPECT_EQ(all.ProductName(1), "A");
    ASSERT_EQ(all.Open(dev, 1, {1, 1000, 16}, poster, noop), wrNoError);
    double loudest = 0;
    for (int k = 0; k < 20; ++k)
        loudest = std::max(loudest, std::abs(dynamic_cast<TSimulatedWaveIn&>(*dev).Value(k, 0)));
    EXPECT_GT(loudest, 0.01) << "device A opened, not B";

    TCombinedWaveInService none;
    // With no services at all there is no driver to fall through to.
    EXPECT_EQ(none.Open(dev, TWaveInService::WaveMapper, {1, 1000, 16}, poster, noop), wrNoDriver);
}

// A device offers so many input channels; a wider format does not open. The
// combined list answers for the device an identifier (or the default) leads to.
TEST(CombinedWaveInService, InputChannelsOfEachDevice) {
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService empty(clock), sims(clock);
    TSimulation mono = Quiet(), stereo = Quiet();
    mono.Channels = 1;
    sims.AddDevice(mono);
    sims.AddDevice(stereo);
    TCombinedWaveInService all;
    all.Add(&empty);
    all.Add(&sims);
    const struct {
        int Id, Channels;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {-5, 0}, {TWaveInService::WaveMapper, 1}};
    // Identifiers past the list or negative give 0 channels; the default leads to the first real
    // device, the mono one.
    for (const auto& c : cases) EXPECT_EQ(all.InputChannels(c.Id), c.Channels) << c.Id;
    EXPECT_EQ(empty.InputChannels(TWaveInService::WaveMapper), 0);

    std::unique_ptr<TWaveIn> dev;
    auto noop = [](TWaveHeader*) {};
    // Asking the mono device for two channels fails with wrBadFormat and leaves dev empty.
    EXPECT_EQ(all.Open(dev, 0, {2, 1000, 16}, poster, noop), wrBadFormat);
    EXPECT_FALSE(dev);
    EXPECT_EQ(all.Open(dev, 0, {1, 1000, 16}, poster, noop), wrNoError);
    EXPECT_EQ(all.Open(dev, 1, {2, 1000, 16}, poster, noop), wrNoError);
}

TEST(ClockTimer, TicksEveryPeriodInTimeOrderWithTheDevice) {
    TVirtualClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    TSimulatedWaveInService sims(clock);
    sims.AddDevice(Quiet());
    std::string log;
    // The timer callback only posts; the log changes when the poster is drained, in the order the
    // clock raised the work.
    auto timer = timers.Create(100, 10, [&] { poster.Post([&] { log += 't'; }); });
    ASSERT_TRUE(timer);
    // 150 mono 16-bit frames (300 bytes) fill at 150 ms, between the ticks at 100 and 200 ms.
    std::vector<uint8_t> buf(2 * 150);
    TWaveHeader h{buf.data(), 300, 0, 0};
    std::unique_ptr<TWaveIn> dev;
    ASSERT_EQ(sims.Open(dev, 0, {1, 1000, 16}, poster, [&](TWaveHeader*) { log += 'B'; }), 0);
    dev->PrepareHeader(h);
    dev->AddBuffer(h);
    dev->Start();
    clock.AdvanceMs(350);
    poster.Drain();
    EXPECT_EQ(log, "tBtt") << "ticks at 100, 200, 300 ms; the buffer fills at 150 ms";
    // With the timer gone nothing ticks, and the buffer was not queued again, so a further 500 ms
    // adds nothing to the log.
    timer.reset();
    clock.AdvanceMs(500);
    poster.Drain();
    EXPECT_EQ(log, "tBtt");
    // A zero period or an empty callback gives no timer.
    EXPECT_FALSE(timers.Create(0, 10, [] {}));
    EXPECT_FALSE(timers.Create(100, 10, nullptr));
}

TEST(ClockTimer, RealClockTicksArriveOnTheTimerThread) {
    TRealClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    int ticks = 0;
    // On the real clock the callback runs off the test thread and posts; WaitAndDrain runs the
    // increments here, waiting up to 400 times 50 ms.
    auto timer = timers.Create(5, 1, [&] { poster.Post([&] { ++ticks; }); });
    for (int i = 0; i < 400 && ticks < 3; ++i)
        poster.WaitAndDrain(std::chrono::milliseconds(50));
    timer.reset();
    EXPECT_GE(ticks, 3);
}

} // namespace

namespace {

// n frames from frame `from` of an opened simulated device, both channels,
// in fractions of full scale.
void Frames(TWaveIn& dev, int64_t from, int n, std::vector<double>& left,
            std::vector<double>& right) {
    // Reads the simulation's values directly through Value, not through buffers, so the device
    // needs neither queued buffers nor Start.
    auto& sim = dynamic_cast<TSimulatedWaveIn&>(dev);
    left.resize(n);
    right.resize(n);
    for (int i = 0; i < n; ++i) {
        left[i] = sim.Value(from + i, 0);
        right[i] = sim.Value(from + i, 1);
    }
}

} // namespace

TEST(SimulatedWaveIn, StructureOnTheSecondChannelHasTheModesItWasGiven) {
    // Five strikes on the preset structure, each analysed as a two-channel
    // capture: the FRF's modes are the simulation's.
    SimRig rig;
    TSimulation s = HammerAndStructure();
    s.IntervalMs = 1000;
    s.NoiseLevel = 1e-4;
    rig.service.AddDevice(s);
    // The single 48-byte buffer is never queued; all samples come from Frames.
    ASSERT_EQ(rig.Open({2, 48000, 24}, 1, 48), wrNoError);
    TFrfSettings fs;
    fs.Length = 32768;
    fs.SampleRate = 48000;
    TFrfEstimator frf(fs);
    std::vector<double> force, response;
    for (int strike = 0; strike < 5; ++strike) {
        // Each window begins 200 frames before frame 24000 + 48000 times the strike number.
        const int64_t at = 24000 + 48000 * strike - 200; // 200 frames before the strike
        Frames(*rig.dev, at, fs.Length, force, response);
        for (int i = 0; i < fs.Length; ++i)
            force[i] *= 100, response[i] *= 100; // percent of full scale
        frf.Add(force.data(), response.data(), 400);
    }
    // |H| at each resonance is about 1/(2 zeta m) full scale per full scale.
    TModeFinder finder;
    finder.Search().MinFrequency = 50;
    std::vector<TMode> modes = finder.Find(frf);
    ASSERT_EQ(modes.size(), s.Modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const TSimulatedMode& m = s.Modes[i];
        // Frequency must agree within 0.2 %, damping within 5 % and magnitude within 10 % of 1 /
        // (2 zeta m).
        EXPECT_NEAR(modes[i].Frequency, m.FrequencyHz, 0.002 * m.FrequencyHz);
        EXPECT_NEAR(modes[i].DampingRatio, m.Zeta, 0.05 * m.Zeta);
        EXPECT_NEAR(modes[i].Magnitude, 1 / (2 * m.Zeta * m.Mass), 0.1 / (2 * m.Zeta * m.Mass));
    }
    // The response stays inside full scale.
    Frames(*rig.dev, 24000, 4800, force, response);
    double peak = 0;
    for (double v : response)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, 0.9);
}

TEST(SimulatedWaveIn, StructureLeavesTheForceChannelAndTheNoiseAlone) {
    // The same strikes and the same noise on the first channel with and
    // without a structure on the second.
    TSimulation plain;
    // Defaults are kept except for these, so both devices have the same noise setting.
    plain.WidthMs = 0.5;
    plain.IntervalMs = 100;
    plain.FirstStrikeMs = 10;
    TSimulation structure = plain;
    structure.Modes = HammerAndStructure().Modes;
    std::vector<double> l1, r1, l2, r2;
    SimRig a, b;
    a.service.AddDevice(plain);
    b.service.AddDevice(structure);
    // At 8 kHz, 4000 frames is half a second and the first strike at 10 ms is frame 80.
    ASSERT_EQ(a.Open({2, 8000, 16}, 1, 16), wrNoError);
    ASSERT_EQ(b.Open({2, 8000, 16}, 1, 16), wrNoError);
    Frames(*a.dev, 0, 4000, l1, r1);
    Frames(*b.dev, 0, 4000, l2, r2);
    EXPECT_EQ(l1, l2);
    // The structure changes only the second channel: the first channel matches exactly while the
    // second differs.
    EXPECT_NE(r1, r2);
    // Before the first strike the response is noise only.
    for (int i = 0; i < 80; ++i)
        EXPECT_LE(std::abs(r2[i]), plain.NoiseLevel) << i;
}
