// Triggered capture on the simulated hammer: timer ticks of 100 ms call
// CaptureTriggered as the application does.

#include "AudioRig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr double Rate = 44100;

// Calls CaptureTriggered once per 100 ms tick until it returns True or
// maxTicks pass; returns the number of ticks taken (-1: none delivered).
int TickUntilCapture(AudioRig& rig, TSignal* left, TSignal* right, int maxTicks = 100) {
    for (int t = 1; t <= maxTicks; ++t) {
        rig.Advance(100);
        if (rig.in.CaptureTriggered(left, right)) return t;
    }
    return -1;
}

// First frame whose 16-bit value exceeds level.
int64_t FirstAbove(const TSimulation& s, double level) {
    for (int64_t k = 0;; ++k)
        if (StrikeSample(s, Rate, k) > level) return k;
}

TEST(CaptureTriggered, UserPositionBlockAroundTheTrigger) {
    AudioRig rig;
    const TSimulation strike = CleanStrikes(0.9, 500, 0, 2);
    rig.devices.AddDevice(strike);
    rig.Configure(Rate, 16);
    rig.in.SetTriggering(trSingle);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(16384);
    rig.in.SetTriggerBelow(-16384);
    rig.in.SetTriggerPosition(tpUser);
    rig.in.SetTriggerDelay(30);
    ASSERT_TRUE(rig.in.Start());

    const int64_t F = FirstAbove(strike, 16384);
    TSignal force;
    force.SetLength(32768);
    int64_t lastFalseP = -1;
    bool delivered = false;
    for (int t = 0; t < 30 && !delivered; ++t) {
        rig.Advance(100);
        delivered = rig.in.CaptureTriggered(&force, nullptr);
        if (!delivered) lastFalseP = rig.in.Position();
    }
    ASSERT_TRUE(delivered);
    EXPECT_GT(rig.in.Position(), F + 32736) << "delivered once the monitor passed the block end";
    EXPECT_LE(lastFalseP, F + 32736) << "earlier calls kept waiting";
    EXPECT_EQ(force.Length(), 32768);
    EXPECT_EQ(force.SamplingFrequency(), Rate);
    // The block covers frames F-31 ... F+32736: trigger sample at index 31.
    for (int j : {0, 29, 30, 31, 32, 60, 150, 32767})
        EXPECT_EQ(force.Data()[j], StrikeSample(strike, Rate, F - 31 + j)) << "index " << j;
    EXPECT_GT(force.Data()[31], 16384);
    EXPECT_LE(force.Data()[30], 16384);
    EXPECT_TRUE(rig.in.Triggered(0));
}

TEST(CaptureTriggered, SingleShotWaitsForResetTrigger) {
    AudioRig rig;
    const TSimulation strikes = CleanStrikes(0.5, 300, 1000);
    rig.devices.AddDevice(strikes);
    rig.Configure(Rate, 16);
    rig.in.SetTriggering(trSingle);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(8000);
    rig.in.SetTriggerBelow(-8000);
    rig.in.SetTriggerPosition(tpBefore);
    ASSERT_TRUE(rig.in.Start());
    TSignal force;
    force.SetLength(1024);
    // The strike begins at 0.3 s and the monitor is 0.1 s behind: the 0.5 s
    // tick is the first to see it.
    EXPECT_EQ(TickUntilCapture(rig, &force, nullptr, 10), 5);
    // Strikes at 1.3, 2.3, 3.3 s arrive but the trigger stays halted.
    const int64_t scan = rig.in.ScanPosition(0);
    EXPECT_EQ(TickUntilCapture(rig, &force, nullptr, 30), -1);
    EXPECT_EQ(rig.in.ScanPosition(0), scan) << "halted: nothing is read";
    // Re-armed at 3.4 s (the last measured position): the next strike is the
    // one at 4.3 s.
    rig.in.ResetTrigger();
    EXPECT_EQ(rig.in.ScanPosition(0), rig.in.Position());
    EXPECT_FALSE(rig.in.Triggered(0));
    EXPECT_EQ(TickUntilCapture(rig, &force, nullptr, 20), 10);
    int peak;
    force.Data().MaxIdx(peak);
    EXPECT_GE(peak, 1000) << "the block ends at the trigger sample";
}

TEST(CaptureTriggered, AutoRetriggersOnTheNextFrameWhileAboveTheLevel) {
    AudioRig rig;
    const TSimulation wide = CleanStrikes(0.9, 300, 0, 200);
    rig.devices.AddDevice(wide);
    rig.Configure(Rate, 16);
    rig.in.SetTriggering(trAuto);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(1000);
    rig.in.SetTriggerBelow(-1000);
    rig.in.SetTriggerPosition(tpAfter);
    ASSERT_TRUE(rig.in.Start());
    TSignal a, b;
    a.SetLength(64);
    b.SetLength(64);
    ASSERT_GT(TickUntilCapture(rig, &a, nullptr, 10), 0);
    const int64_t first = rig.in.ScanPosition(0);
    ASSERT_TRUE(rig.in.CaptureTriggered(&b, nullptr)) << "no new audio needed";
    EXPECT_EQ(rig.in.ScanPosition(0), first + 1);
    for (int j = 0; j < 63; ++j)
        ASSERT_EQ(b.Data()[j], a.Data()[j + 1]) << j;
}

// Triggering on a few samples of known values (a WAV replayed as line
// input). The search starts at the frame where the first call finds the
// position, so the samples are laid out after a stretch of zeros.
struct ModeCase {
    const char* name;
    TTriggerMode mode;
    double above, below;
    std::vector<int16_t> tail; // after 1000 zeros
    int64_t trigger;           // expected trigger frame, -1: none
};

TEST(CaptureTriggered, TriggerModes) {
    const ModeCase cases[] = {
        {"crossing upward", trCrossing, 100, -100, {50, 150, 20}, 1001},
        {"crossing downward", trCrossing, 100, -100, {-50, -150, 0}, 1001},
        {"crossing: prev = cur = A", trCrossing, 0, -100, {}, 1},
        {"above", trAboveBelow, 100, -100, {100, 101}, 1001},
        {"below", trAboveBelow, 100, -100, {-100, -101}, 1001},
        {"at the levels is no trigger", trAboveBelow, 100, -100, {100, -100, 100}, -1},
        {"peak: the maximum after the rise", trPeak, 100, -100, {150, 300, 500, 400, 0}, 1002},
        {"valley alone", trPeak, 100, -100, {-150, -300, -120, 0}, 1001},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> samples(1000, 0);
        samples.insert(samples.end(), c.tail.begin(), c.tail.end());
        samples.resize(3000, 0);
        WavSource wav(samples);
        AudioRig rig;
        rig.devices.AddDevice(wav.Simulation());
        rig.Configure(Rate, 16);
        rig.in.SetMonitorAggressiveness(0);
        rig.in.SetTriggering(trSingle);
        rig.in.SetTriggerMode(c.mode);
        rig.in.SetTriggerAbove(c.above);
        rig.in.SetTriggerBelow(c.below);
        rig.in.SetTriggerPosition(tpAfter);
        ASSERT_TRUE(rig.in.Start());
        TSignal out;
        out.SetLength(8);
        rig.Advance(100);
        bool got = rig.in.CaptureTriggered(&out, nullptr);
        if (c.trigger < 0) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        // tpAfter: the block starts one frame before the trigger frame.
        EXPECT_EQ(rig.in.ScanPosition(0), c.trigger);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(out.Data()[j], samples[c.trigger - 1 + j]) << j;
    }
}

TEST(CaptureTriggered, PlacementOfTheBlock) {
    struct Case {
        TTriggerPosition pos;
        int delay;
        int triggerIndex;
    };
    const int L = 100;
    const Case cases[] = {
        {tpAfter, 0, 1}, {tpBefore, 0, L - 1}, {tpCenter, 0, L / 2}, {tpUser, 10, 11}};
    std::vector<int16_t> samples(3000, 0);
    samples[1500] = 5000;
    WavSource wav(samples);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        AudioRig rig;
        rig.devices.AddDevice(wav.Simulation());
        rig.Configure(Rate, 16);
        rig.in.SetMonitorAggressiveness(0);
        rig.in.SetTriggering(trSingle);
        rig.in.SetTriggerMode(trAboveBelow);
        rig.in.SetTriggerAbove(1000);
        rig.in.SetTriggerBelow(-1000);
        rig.in.SetTriggerPosition(c.pos);
        rig.in.SetTriggerDelay(c.delay);
        ASSERT_TRUE(rig.in.Start());
        TSignal out;
        out.SetLength(L);
        rig.Advance(100);
        ASSERT_TRUE(rig.in.CaptureTriggered(&out, nullptr));
        int idx;
        out.Data().MaxIdx(idx);
        EXPECT_EQ(idx, c.triggerIndex);
    }
}

TEST(CaptureTriggered, BeforePositionDeliversOnTheFirstFindingCall) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0.5, 1000, 0));
    rig.Configure(Rate, 16);
    rig.in.SetTriggering(trSingle);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(8000);
    rig.in.SetTriggerBelow(-8000);
    rig.in.SetTriggerPosition(tpBefore);
    ASSERT_TRUE(rig.in.Start());
    TSignal force;
    force.SetLength(32768);
    // The strike at 1.0 s is behind the monitor from the 1.2 s tick on.
    EXPECT_EQ(TickUntilCapture(rig, &force, nullptr), 12);
}

TEST(CaptureTriggered, DropsATriggerWhoseBlockStartsBeforeTheRing) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0.5, 500, 0));
    // Two buffers of 0.1 s: the ring holds 8820 frames.
    rig.Configure(Rate, 16, 1, 2, 4410);
    rig.in.SetTriggering(trSingle);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(8000);
    rig.in.SetTriggerBelow(-8000);
    rig.in.SetTriggerPosition(tpBefore);
    ASSERT_TRUE(rig.in.Start());
    TSignal force;
    force.SetLength(8000);
    rig.Advance(500);
    EXPECT_FALSE(rig.in.CaptureTriggered(&force, nullptr)); // monitor at 0.4 s
    rig.Advance(150);
    // Found at ~0.5 s, but its block would start ~0.32 s, before the ring's
    // oldest frame at 0.55 - 0.2 s.
    EXPECT_FALSE(rig.in.CaptureTriggered(&force, nullptr));
    EXPECT_EQ(rig.in.ScanPosition(0), rig.in.Position());
    EXPECT_FALSE(rig.in.Triggered(0));
}

TEST(CaptureTriggered, RestartsTheScanAfterARingOverrun) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0.5, 500, 0));
    rig.Configure(Rate, 16, 1, 2, 4410);
    rig.in.SetTriggering(trSingle);
    rig.in.SetTriggerMode(trAboveBelow);
    rig.in.SetTriggerAbove(8000);
    rig.in.SetTriggerBelow(-8000);
    rig.in.SetTriggerPosition(tpAfter);
    ASSERT_TRUE(rig.in.Start());
    TSignal force;
    force.SetLength(100);
    rig.Advance(1000); // the timer stalled for longer than the ring holds
    EXPECT_FALSE(rig.in.CaptureTriggered(&force, nullptr));
    EXPECT_EQ(rig.in.ScanPosition(0), rig.in.Position());
    EXPECT_EQ(TickUntilCapture(rig, &force, nullptr, 10), -1) << "the strike was overwritten";
}

TEST(CaptureTriggered, ChannelsAndOutputs) {
    // Stereo: the right channel carries the strike at half the level.
    struct Case {
        TChannel ch;
        bool left, right;
        double refGain;
    };
    const Case cases[] = {
        {chLeft, true, false, 1.0},
        {chRight, true, true, 0.5},
        {chLeft, false, true, 0.5}, // only SignalRight: it is the reference, from channel 1
    };
    const TSimulation strike = CleanStrikes(0.8, 300, 0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        AudioRig rig;
        rig.devices.AddDevice(strike);
        rig.Configure(Rate, 16, 2);
        rig.in.SetTriggering(trSingle);
        rig.in.SetTriggerMode(trAboveBelow);
        rig.in.SetTriggerAbove(6000);
        rig.in.SetTriggerBelow(-6000);
        rig.in.SetTriggerPosition(tpBefore);
        rig.in.SetTriggerChannel(c.ch);
        ASSERT_TRUE(rig.in.Start());
        TSignal left, right;
        left.SetLength(256);
        right.SetLength(256);
        ASSERT_GT(TickUntilCapture(rig, c.left ? &left : nullptr, c.right ? &right : nullptr, 10),
                  0);
        TSignal& ref = c.ch == chLeft ? (c.left ? left : right) : right;
        // The block ends at the trigger sample of the trigger channel, so
        // with half the level the right channel triggers later.
        const int64_t F = [&] {
            for (int64_t k = 0;; ++k)
                if (StrikeSample(strike, Rate, k, c.ch == chRight ? 0.5 : 1.0) > 6000) return k;
        }();
        EXPECT_EQ(ref.Data()[255], StrikeSample(strike, Rate, F, c.refGain));
        if (c.left && c.right) {
            EXPECT_EQ(left.Data()[255], StrikeSample(strike, Rate, F, 1.0));
        }
    }
}

TEST(CaptureTriggered, NoTriggerCopiesTheLatestFramesEveryCall) {
    std::vector<int16_t> ramp(20000);
    for (int i = 0; i < 20000; ++i)
        ramp[i] = static_cast<int16_t>(i);
    WavSource wav(ramp);
    AudioRig rig;
    rig.devices.AddDevice(wav.Simulation()); // the mono file feeds both channels
    rig.Configure(Rate, 16, 2);
    rig.in.SetMonitorAggressiveness(0);
    ASSERT_TRUE(rig.in.Start());
    TSignal a, b;
    a.SetLength(100);
    b.SetLength(300);
    rig.Advance(200);
    EXPECT_TRUE(rig.in.CaptureTriggered(&a, nullptr));
    const int64_t p = rig.in.Position();
    EXPECT_EQ(a.Data()[99], p - 1);
    EXPECT_TRUE(rig.in.CaptureTriggered(&a, nullptr)) << "also without new frames";
    // Both outputs end with max(Length) frames of their channel.
    EXPECT_TRUE(rig.in.CaptureTriggered(&b, &a));
    EXPECT_EQ(a.Length(), 300);
    EXPECT_EQ(b.Data()[299], p - 1);
    EXPECT_EQ(a.Data()[0], p - 300);
    EXPECT_EQ(a.SamplingFrequency(), Rate);
}

TEST(CaptureTriggered, RefusesBadArguments) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(Rate, 16);
    ASSERT_TRUE(rig.in.Start());
    rig.in.SetTriggering(trAuto);
    try {
        rig.in.CaptureTriggered(nullptr, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SignalLeft = nil and SignalRight = nil!");
    }
    TSignal s;
    rig.in.SetTriggerChannel(chThird);
    EXPECT_THROW(rig.in.CaptureTriggered(&s, nullptr), std::runtime_error);
    rig.in.SetTriggerChannel(chRight);
    rig.Advance(300);
    try {
        rig.in.CaptureTriggered(&s, nullptr); // mono recording has no channel 1
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Phase >= Factor");
    }
}

TEST(CaptureTriggered, NoNewFramesMovesNothing) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(Rate, 16);
    rig.in.SetTriggering(trAuto);
    ASSERT_TRUE(rig.in.Start());
    TSignal s;
    s.SetLength(16);
    rig.Advance(50); // monitor still at 0
    EXPECT_FALSE(rig.in.CaptureTriggered(&s, nullptr));
    EXPECT_EQ(rig.in.ScanPosition(0), 0);
}

TEST(FindPeak, ScansToTheTurningPoint) {
    struct Case {
        std::vector<double> x;
        int from;
        bool peak;
        int peakEnd;
        bool valley;
        int valleyEnd;
    };
    const Case cases[] = {
        {{0, 1, 3, 2, 1}, 1, true, 2, false, 4},
        {{0, 1, 2, 3}, 1, false, 3, false, 3},
        {{5, 4, 2, 3, 1}, 1, true, 3, true, 2},
        {{1, 1, 1}, 0, false, 2, false, 2},
    };
    for (const Case& c : cases) {
        TVec x(static_cast<int>(c.x.size()));
        for (size_t k = 0; k < c.x.size(); ++k)
            x[static_cast<int>(k)] = c.x[k];
        int i = c.from;
        EXPECT_EQ(TSignalIn::FindPeak(x, i), c.peak);
        EXPECT_EQ(i, c.peakEnd);
        i = c.from;
        EXPECT_EQ(TSignalIn::FindValley(x, i), c.valley);
        EXPECT_EQ(i, c.valleyEnd);
    }
    TVec z(4, true);
    int i = 0;
    try {
        TSignalIn::FindPeak(z, i);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Src.Complex = True");
    }
}

} // namespace
