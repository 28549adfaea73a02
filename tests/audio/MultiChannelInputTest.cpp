// A recording of more than two channels (one force, several responses):
// every channel reaches its own signal, in every sample format a
// multi-channel interface delivers, and the device list tells how many
// channels a device has.

#include "AudioRig.h"

#include <gtest/gtest.h>

#include <array>
#include <unistd.h>

namespace {

constexpr double Rate = 10000;
constexpr int Channels = 4;

struct TFormat {
    int Bits;
    bool Float;
};
const TFormat kFormats[] = {{16, false}, {24, false}, {32, false}, {32, true}};

// Channel c of file frame i, in steps of 1/32768 of full scale: a ramp with
// the channel in its lowest bits, so a channel swapped, shifted or dropped
// shows, and exact in every format.
int Step(int c, int64_t i) {
    return int(i % 4000) * Channels + c + 1;
}

// What the recorder decodes from that step: integers in their own units,
// floats as fractions of full scale.
double RawOf(const TFormat& f, int step) {
    return f.Float ? step / 32768.0 : step * std::ldexp(1.0, f.Bits - 16);
}

// The ramp as a 4-channel 32-bit file, replayed as line input.
struct TRampFile {
    std::string Path =
        (std::filesystem::temp_directory_path() / ("hk_ramp4_" + std::to_string(getpid()) + ".wav"))
            .string();
    TRampFile() {
        SF_INFO info{};
        info.samplerate = int(Rate);
        info.channels = Channels;
        info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_32;
        std::vector<int32_t> frames(4000 * Channels);
        for (int i = 0; i < 4000; ++i)
            for (int c = 0; c < Channels; ++c)
                frames[size_t(i) * Channels + c] = Step(c, i) * 65536;
        SNDFILE* f = sf_open(Path.c_str(), SFM_WRITE, &info);
        sf_writef_int(f, frames.data(), 4000);
        sf_close(f);
    }
    ~TRampFile() { std::filesystem::remove(Path); }
    TSimulation Simulation() const {
        TSimulation s;
        s.NoiseLevel = 0;
        s.WavFile = Path;
        s.Channels = Channels;
        return s;
    }
};

void Start(AudioRig& rig, const TFormat& f, const TRampFile& ramp) {
    rig.devices.AddDevice(ramp.Simulation());
    rig.Configure(Rate, f.Bits, Channels);
    rig.in.SetFloatingPoint(f.Float);
    rig.in.SetMonitorAggressiveness(0);
    ASSERT_TRUE(rig.in.Start());
}

std::string Name(const TFormat& f) {
    return std::to_string(f.Bits) + (f.Float ? "-bit float" : "-bit integer");
}

TEST(MultiChannelInput, EveryChannelReachesItsOwnSignalInEveryFormat) {
    TRampFile ramp;
    for (const TFormat& f : kFormats) {
        SCOPED_TRACE(Name(f));
        AudioRig rig;
        Start(rig, f, ramp);
        EXPECT_EQ(rig.in.Format().Channels, Channels);
        rig.Advance(300);
        std::array<TSignal, Channels> out;
        std::array<TSignal*, Channels> to{};
        for (int c = 0; c < Channels; ++c) {
            out[c].SetLength(c == 2 ? 50 : 100); // the longest sets the frames
            to[c] = &out[c];
        }
        to[1] = nullptr; // a channel not wanted
        rig.in.CopyLatest(to);
        const int64_t p = rig.in.Position();
        ASSERT_GE(p, 100);
        EXPECT_EQ(out[1].Length(), 100) << "not wanted: left alone";
        for (int c : {0, 2, 3}) {
            ASSERT_EQ(out[c].Length(), 100) << "channel " << c;
            EXPECT_EQ(out[c].SamplingFrequency(), Rate);
            for (int j = 0; j < 100; ++j)
                ASSERT_EQ(out[c].Data()[j], RawOf(f, Step(c, p - 100 + j)))
                    << "channel " << c << " frame " << j;
        }
        rig.in.Stop();
    }
}

TEST(MultiChannelInput, ATriggeredBlockCarriesEveryChannel) {
    // The ramp on channel 0 passes the level at file frame 1000; the block
    // starts one frame before the trigger.
    TRampFile ramp;
    for (const TFormat& f : kFormats) {
        SCOPED_TRACE(Name(f));
        AudioRig rig;
        Start(rig, f, ramp);
        rig.in.SetTriggering(trSingle);
        rig.in.SetTriggerMode(trAboveBelow);
        rig.in.SetTriggerChannel(chLeft);
        rig.in.SetTriggerAbove(RawOf(f, Step(0, 1000)) - RawOf(f, 1) / 2);
        rig.in.SetTriggerBelow(-1e12);
        rig.in.SetTriggerPosition(tpAfter);
        std::array<TSignal, Channels> out;
        std::array<TSignal*, Channels> to{};
        for (int c = 0; c < Channels; ++c) {
            out[c].SetLength(64);
            to[c] = &out[c];
        }
        bool captured = false;
        for (int t = 0; t < 10 && !captured; ++t) {
            rig.Advance(100);
            captured = rig.in.CaptureTriggered(to);
        }
        ASSERT_TRUE(captured);
        for (int c = 0; c < Channels; ++c)
            for (int j = 0; j < 64; ++j)
                ASSERT_EQ(out[c].Data()[j], RawOf(f, Step(c, 999 + j)))
                    << "channel " << c << " frame " << j;
        rig.in.Stop();
    }
    AudioRig rig;
    rig.devices.AddDevice(ramp.Simulation());
    rig.Configure(Rate, 16, Channels);
    rig.in.SetTriggering(trSingle);
    ASSERT_TRUE(rig.in.Start());
    std::array<TSignal*, Channels> none{};
    EXPECT_THROW(rig.in.CaptureTriggered(none), std::runtime_error);
}

TEST(MultiChannelInput, DevicesTellTheirChannelsAndRefuseMore) {
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices(clock);
    for (int channels : {1, 2, 8, 32}) {
        TSimulation s;
        s.Channels = channels;
        devices.AddDevice(s);
    }
    const int expected[] = {1, 2, 8, 32};
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(devices.InputChannels(id), expected[id]) << "device " << id;
    std::unique_ptr<TWaveIn> dev;
    auto noop = [](TWaveHeader*) {};
    EXPECT_EQ(devices.Open(dev, 3, {32, 48000, 32, true}, poster, noop), wrNoError);
    EXPECT_EQ(devices.Open(dev, 2, {9, 48000, 24}, poster, noop), wrBadFormat);
    // Floats come in 32 bits only.
    EXPECT_EQ(devices.Open(dev, 2, {8, 48000, 24, true}, poster, noop), wrBadFormat);
    EXPECT_FALSE(dev);
}

} // namespace
