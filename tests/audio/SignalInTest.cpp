// The recorder's device side: format, buffers, the open/start/stop sequence,
// positions, the ring copy and decoding.

#include "AudioRig.h"

#include "platform/RealClock.h"
#include "platform/WaveInService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// BufferSize is in bytes and is cut to whole frames of bits/8 × channels bytes. 15996 is whole for
// 2- and 6-byte frames, but 15996 / 8 = 1999.5 gives 1999 × 8 = 15992, and 8191 / 3 gives 2730 × 3
// = 8190. A request of 100 is raised to 512 before rounding, and RequestedBufferSize reports that
// raised value.
TEST(SignalInFormat, BufferSizeIsRoundedDownToWholeFrames) {
    struct Case {
        int bits, channels, request, requested, effective;
    };
    const Case cases[] = {
        {16, 1, 15996, 15996, 15996}, {24, 2, 15996, 15996, 15996}, {32, 2, 15996, 15996, 15992},
        {16, 1, 100, 512, 512},       {24, 1, 8191, 8191, 8190},
    };
    for (const Case& c : cases) {
        TSignalIn in;
        in.SetQuantization(c.bits);
        in.SetChannelCount(c.channels);
        in.SetBufferSize(c.request);
        // The streamed bits and channel count name the failing case, because the loop runs every
        // case in one test.
        EXPECT_EQ(in.RequestedBufferSize(), c.requested) << c.bits << "-bit x" << c.channels;
        EXPECT_EQ(in.BufferSize(), c.effective)
            << c.bits << "-bit x" << c.channels << " from " << c.request;
    }
}

// Defaults first, then each writer outside its range: the buffer count is held to 2..24 and the
// aggressiveness to -500..500. A depth of 20 leaves the quantization reading 16.
TEST(SignalInFormat, WritersKeepTheirLimits) {
    TSignalIn in;
    EXPECT_EQ(in.SamplingFrequency(), 22050);
    EXPECT_EQ(in.BufferSize(), 8192);
    EXPECT_EQ(in.NumBuffers(), 4);
    EXPECT_EQ(in.WaveDevice(), -1);
    EXPECT_FALSE(in.Active());
    in.SetNumBuffers(1);
    EXPECT_EQ(in.NumBuffers(), 2);
    in.SetNumBuffers(40);
    EXPECT_EQ(in.NumBuffers(), 24);
    in.SetQuantization(20);
    EXPECT_EQ(in.Quantization(), 16);
    in.SetMonitorAggressiveness(-900);
    EXPECT_EQ(in.MonitorAggressiveness(), -500);
    in.SetMonitorAggressiveness(501);
    EXPECT_EQ(in.MonitorAggressiveness(), 500);
    in.SetActive(true);
    EXPECT_FALSE(in.Active()) << "Active is read-only";
}

TEST(SignalInFormat, RecordDescribesPcmOrExtensible) {
    TSignalIn in;
    // The fractional rate is truncated in the record, and 44100 frames × 2 bytes for 16-bit mono
    // gives 88200 bytes a second.
    in.SetSamplingFrequency(44100.4);
    EXPECT_EQ(in.Format().FormatTag, TWaveFormatRecord::TagPcm);
    EXPECT_EQ(in.Format().SamplesPerSec, 44100u);
    EXPECT_EQ(in.Format().AvgBytesPerSec, 88200u);
    EXPECT_EQ(in.Format().ExtraSize, 0);
    // A depth past 16 bits switches the record to the extensible layout with its 22 extra bytes.
    // One 24-bit mono frame is 3 bytes.
    in.SetQuantization(24);
    const TWaveFormatRecord& f = in.Format();
    EXPECT_EQ(f.FormatTag, TWaveFormatRecord::TagExtensible);
    EXPECT_EQ(f.ExtraSize, 22);
    EXPECT_EQ(f.ValidBitsPerSample, 24);
    EXPECT_EQ(f.ChannelMask, 3u);
    EXPECT_EQ(f.BlockAlign, 3);
    EXPECT_EQ(f.SubFormat, TWaveFormatRecord::SubFormatPcm);
    in.SetQuantization(16);
    // The channel count alone does not refresh the record, hence the buffer-size write that
    // follows.
    in.SetChannelCount(3);
    in.SetBufferSize(in.BufferSize() + 1); // the writer that refreshes the record
    EXPECT_EQ(in.Format().FormatTag, TWaveFormatRecord::TagExtensible) << "more than two channels";
}

TEST(SignalIn, ListsDevicesByIdentifier) {
    AudioRig rig;
    // The stale entry shows that listing replaces the contents rather than appending to them.
    std::vector<std::string> list{"stale"};
    ListWaveInDevices(rig.devices, list);
    EXPECT_TRUE(list.empty());
    TSimulation a, b;
    a.Name = "first";
    b.Name = "second";
    rig.devices.AddDevice(a);
    rig.devices.AddDevice(b);
    // Names come back in the order the devices were added.
    ListWaveInDevices(rig.devices, list);
    EXPECT_EQ(list, (std::vector<std::string>{"first", "second"}));
}

// At the default aggressiveness the read position trails the device by 4410 frames, a tenth of a
// second at 44100 Hz, and it never goes below zero.
TEST(SignalIn, MonitorPositionLagsTheDevice) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(44100, 16);
    ASSERT_TRUE(rig.in.Start());
    EXPECT_EQ(rig.in.ReadPosition(), 0);
    rig.clock.Advance(45351474); // first ns at which 2000 frames are in
    EXPECT_EQ(rig.in.ReadPosition(), 0) << "2000 - 4410 is limited to 0";
    // Advancing to exactly one second leaves 44100 frames in, so 44100 - 4410 = 39690.
    rig.Advance(1000 - 45.351474);
    EXPECT_EQ(rig.in.ReadPosition(), 39690);
    // Aggressiveness 0 removes the lag, so the reader sits at the device position.
    rig.in.SetMonitorAggressiveness(0);
    EXPECT_EQ(rig.in.ReadPosition(), 44100);
    rig.in.Stop();
    EXPECT_EQ(rig.in.ReadPosition(), 0) << "no position without a recording";
}

TEST(SignalIn, RecordsContinuouslyThroughTheRing) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    // 10000 Hz mono, 3 buffers of 1000 frames, so each buffer spans 100 ms.
    rig.Configure(10000, 16, 1, 3, 1000);
    ASSERT_TRUE(rig.in.Start());
    EXPECT_EQ(rig.starts, 1);
    EXPECT_TRUE(rig.in.Active());
    EXPECT_EQ(rig.in.QueuedBuffers(), 3);
    // 1050 ms holds 10500 frames, so 10 whole buffers have come back.
    rig.Advance(1050);
    EXPECT_EQ(rig.in.DoneBuffers(), 10);
    EXPECT_EQ(rig.in.QueuedBuffers(), 3) << "every returned buffer is queued again";
    // A second Start while recording reports success without reopening the device.
    EXPECT_TRUE(rig.in.Start()) << "already recording";
    EXPECT_EQ(rig.starts, 1) << "not reopened";
    EXPECT_EQ(rig.stops, 0);
}

TEST(SignalIn, FinishDrainsWithoutRequeuingAndStopsOnce) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    // Four 100 ms buffers. After 250 ms every returned buffer has been queued again, so all four
    // are still out when Finish is called.
    rig.Configure(10000, 16, 1, 4, 1000);
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(250);
    rig.in.Finish();
    EXPECT_TRUE(rig.in.Active()) << "queued buffers still finish";
    EXPECT_EQ(rig.in.QueuedBuffers(), 4);
    // Each further 100 ms returns one buffer, which Finish leaves unqueued. OnStop fires only when
    // the last one is back and the device closes.
    for (int queued = 4; queued >= 1; --queued) {
        EXPECT_EQ(rig.stops, 0);
        rig.Advance(100);
        EXPECT_EQ(rig.in.QueuedBuffers(), queued - 1);
    }
    EXPECT_FALSE(rig.in.Active());
    EXPECT_FALSE(rig.in.DeviceOpen());
    EXPECT_EQ(rig.stops, 1);
    // Time passing after the close brings no second OnStop.
    rig.Advance(1000);
    EXPECT_EQ(rig.stops, 1);
}

TEST(SignalIn, StopClosesAtOnceAndReportsOnStopAfterTheReturnedBuffers) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(150);
    // Stop closes the device at once. The buffers it returns wait in the poster's queue, and
    // OnStop is counted only when they are handled.
    rig.in.Stop();
    EXPECT_FALSE(rig.in.Active());
    EXPECT_FALSE(rig.in.DeviceOpen());
    EXPECT_EQ(rig.stops, 0) << "the reset buffers are still to be handled";
    rig.poster.Drain();
    EXPECT_EQ(rig.stops, 1);
    EXPECT_FALSE(rig.in.Active()) << "late buffers do not revive the stopped recording";
}

TEST(SignalIn, StartAfterStopIgnoresTheStoppedRecordingsBuffers) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(150);
    rig.in.Stop();
    // The new recording opens while the old device's buffers are still waiting in the poster.
    ASSERT_TRUE(rig.in.Start()); // before the stopped device's buffers were handled
    EXPECT_EQ(rig.starts, 2);
    // Draining handles the old buffers. They count for the old recording's single OnStop, but not
    // toward the new one's done or queued totals.
    rig.poster.Drain();
    EXPECT_EQ(rig.stops, 1) << "the stopped recording still reports its end once";
    EXPECT_EQ(rig.in.QueuedBuffers(), 4);
    EXPECT_EQ(rig.in.DoneBuffers(), 0);
    EXPECT_TRUE(rig.in.Active());
    // 450 ms brings back four of the new recording's 100 ms buffers, each queued again.
    rig.Advance(450);
    EXPECT_EQ(rig.in.DoneBuffers(), 4);
    EXPECT_EQ(rig.in.QueuedBuffers(), 4);
    EXPECT_EQ(rig.stops, 1);
}

TEST(SignalIn, StartWhileFinishingBeginsANewRecording) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(150);
    // Finish is followed at once by Start, so the finishing recording's remaining buffers and the
    // new recording overlap.
    rig.in.Finish();
    ASSERT_TRUE(rig.in.Start());
    EXPECT_TRUE(rig.in.Recording());
    // The finished recording reports its end once, while the new one keeps its four buffers
    // queued.
    rig.Advance(1000);
    EXPECT_EQ(rig.stops, 1);
    EXPECT_TRUE(rig.in.Active());
    EXPECT_EQ(rig.in.QueuedBuffers(), 4);
}

TEST(SignalIn, FormatWritersAreIgnoredWhileActive) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    ASSERT_TRUE(rig.in.Start());
    // Each writer is ignored during the recording, so the values set by Configure remain. 2000
    // bytes is 1000 frames of 16-bit mono.
    rig.in.SetNumBuffers(8);
    rig.in.SetBufferSize(4000);
    rig.in.SetQuantization(24);
    EXPECT_EQ(rig.in.NumBuffers(), 4);
    EXPECT_EQ(rig.in.BufferSize(), 2000);
    EXPECT_EQ(rig.in.Quantization(), 16);
}

TEST(SignalIn, CopyFromRingBeforeTheRingWraps) {
    // Ramp 0, 1, 2, ... so every frame shows where it came from.
    std::vector<int16_t> ramp(30000);
    // Sample i holds i, so a decoded value gives its frame number.
    for (int i = 0; i < 30000; ++i)
        ramp[i] = static_cast<int16_t>(i);
    WavSource wav(ramp);
    AudioRig rig;
    rig.devices.AddDevice(wav.Simulation());
    rig.Configure(44100, 16);
    rig.in.SetMonitorAggressiveness(0);
    ASSERT_TRUE(rig.in.Start());
    // 10000 / 44100 s is about 226757370 ns.
    rig.clock.Advance(226757370); // first ns with 10000 frames in
    // Buffers returned so far are handled before the position is read.
    rig.poster.Drain();
    rig.in.UpdatePosition();
    ASSERT_EQ(rig.in.Position(), 10000);
    TVec dst(32768);
    // Filling with 7 shows that the copy writes every entry, zeros included, rather than leaving
    // the entries past the position alone.
    dst.SetVal(7);
    rig.in.CopyFromRing(dst);
    // Before the position has wrapped, the copy starts at frame 0, and the entries past the
    // position come back as 0.
    for (int j : {0, 1, 5000, 9999})
        EXPECT_EQ(dst[j], j) << j;
    for (int j : {10000, 20000, 32767})
        EXPECT_EQ(dst[j], 0) << j;

    // Later, across a buffer boundary: the frames just before the position.
    rig.Advance(1000);
    rig.in.UpdatePosition();
    const int64_t p = rig.in.Position();
    ASSERT_GT(p, 44100);
    TVec recent(1000);
    rig.in.CopyFromRing(recent);
    for (int j : {0, 999}) {
        int64_t frame = p - 1000 + j;
        // Frames past the end of the 30000-sample source are recorded as silence.
        EXPECT_EQ(recent[j], frame < 30000 ? frame : 0) << j;
    }
}

TEST(SignalIn, CopyFromRingAfterWrapReadsAcrossTheRingEnd) {
    // Periodic ramp: frame k holds k mod 20000.
    std::vector<int16_t> ramp(20000);
    for (int i = 0; i < 20000; ++i)
        ramp[i] = static_cast<int16_t>(i);
    WavSource wav(ramp);
    AudioRig rig;
    TSimulation s = wav.Simulation();
    s.Loop = true;
    rig.devices.AddDevice(s);
    // 10 buffers of 1000 frames at 10000 Hz, so a ring of 10000 frames.
    rig.Configure(10000, 16, 1, 10, 1000); // a ring of 10000 frames
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(2345);
    rig.in.UpdatePosition();
    const int64_t p = rig.in.Position();
    // 2345 ms brings in 23450 frames. At the default aggressiveness the position trails them by
    // 100 ms, which is 1000 frames here.
    ASSERT_EQ(p, 23450 - 1000);
    auto frame = [](int64_t k) { return static_cast<double>(k % 20000); };
    TVec dst(5000);
    rig.in.CopyFromRing(dst);
    // p - 5000 = 17450, so j = 550 and 1550 are frames 18000 and 19000, where buffers begin. Each
    // checked pair straddles a buffer boundary.
    for (int j : {0, 549, 550, 1549, 1550, 4999})
        EXPECT_EQ(dst[j], frame(p - 5000 + j)) << j;
    // More than the ring holds: zeroed, the ring's frames at the start.
    TVec tooMany(12000);
    tooMany.SetVal(5);
    // Index i receives frame p - 10000 + i for the first 10000 entries, so index 5000 is p - 5000
    // and index 9999 is p - 1.
    rig.in.CopyFromRing(tooMany);
    EXPECT_EQ(tooMany[9999], frame(p - 1));
    EXPECT_EQ(tooMany[5000], frame(p - 5000));
    EXPECT_EQ(tooMany[10000], 0);
    EXPECT_EQ(tooMany[11999], 0);
}

TEST(SignalIn, DecodesEveryBitDepthAndChannel) {
    // The edges of the 16-bit range and a small value, which shows the rounding at low depths.
    std::vector<int16_t> samples{1000, -2000, 32767, -32768, 77};
    WavSource wav(samples);
    // The 16-bit values at each depth: rounded to whole steps, the top of the
    // 8-bit range clipped at 127.
    struct Case {
        // Each expected value is the 16-bit value scaled to the depth. At 24 bits 1000 × 256 =
        // 256000, and at 32 bits 1000 × 65536 = 65536000. At 8 bits 1000 / 256 = 3.9 gives 4, and
        // 77 / 256 gives 0.
        int bits;
        double values[5];
    } cases[] = {
        {8, {4, -8, 127, -128, 0}},
        {16, {1000, -2000, 32767, -32768, 77}},
        {24, {256000, -512000, 8388352, -8388608, 19712}},
        {32, {65536000, -131072000, 2147418112, -2147483648.0, 5046272}},
    };
    for (const Case& c : cases) {
        const int bits = c.bits;
        SCOPED_TRACE(bits);
        AudioRig rig;
        rig.devices.AddDevice(wav.Simulation());
        // 1000 Hz stereo, so 5 ms brings exactly the five samples. With no lag, CopyLatest returns
        // all five.
        rig.Configure(1000, bits, 2, 4, 512);
        rig.in.SetMonitorAggressiveness(0);
        ASSERT_TRUE(rig.in.Start());
        rig.Advance(5);
        TSignal left, right;
        left.SetLength(5);
        right.SetLength(5);
        rig.in.CopyLatest(&left, &right);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(left.Data()[j], c.values[j]) << j;
            // The source has one channel, and the test expects its samples decoded identically on
            // both sides.
            EXPECT_EQ(right.Data()[j], c.values[j]) << j;
        }
        // The sampling frequency is carried onto the destination signal.
        EXPECT_EQ(left.SamplingFrequency(), 1000);
    }
}

TEST(SignalIn, DecodeBufferChecksItsRanges) {
    TSignalIn in; // 16-bit mono, 4096 frames a buffer
    // One buffer's worth of bytes: 8192 bytes of 16-bit mono is 4096 frames.
    std::vector<uint8_t> raw(8192);
    TVec dst(10);
    // A zero count passes even with offsets far outside both buffers.
    EXPECT_NO_THROW(in.DecodeBuffer(raw.data(), dst, 0, 100, 100000));
    try {
        // 4095 + 2 = 4097 frames runs past the 4096 in the source buffer.
        in.DecodeBuffer(raw.data(), dst, 2, 0, 4095);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DecodeBuffer: (SrcIndex+Len) > aLen");
    }
    try {
        // (6 + 5) × 1 channel = 11 entries exceeds dst's 10.
        in.DecodeBuffer(raw.data(), dst, 5, 6, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "(Index+Len)*ChannelCount > Dst.Length");
    }
}

TEST(SignalIn, HandsEachBufferToItsConsumer) {
    std::vector<int16_t> ramp(10000);
    for (int i = 0; i < 10000; ++i)
        ramp[i] = static_cast<int16_t>(i);
    WavSource wav(ramp);
    AudioRig rig;
    rig.devices.AddDevice(wav.Simulation());
    rig.Configure(10000, 16, 1, 3, 1000);
    std::vector<double> firsts;
    // The handler sees the recorder itself as a signal holding one buffer's 1000 frames. Its
    // return value decides whether that buffer is queued again.
    rig.in.OnBufferFilled = [&](TObject* sender) {
        auto* in = static_cast<TSignalIn*>(sender);
        EXPECT_EQ(in->Length(), 1000);
        firsts.push_back(in->Data()[0]);
        return firsts.size() < 2; // the second buffer is the last one queued again
    };
    ASSERT_TRUE(rig.in.Start());
    rig.Advance(1000);
    // The three first-queued buffers plus one queued again make four, starting at frames 0, 1000,
    // 2000 and 3000.
    EXPECT_EQ(firsts, (std::vector<double>{0, 1000, 2000, 3000}));
    // With nothing left queued, the recording ends and OnStop fires once.
    EXPECT_FALSE(rig.in.Active()) << "the ring ran dry";
    EXPECT_EQ(rig.stops, 1);
}

TEST(SignalIn, PausedRequeuesWithoutHandingOn) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 3, 1000);
    int handed = 0;
    // This handler always returns true and counts its calls.
    rig.in.OnBufferFilled = [&](TObject*) { return ++handed > 0; };
    ASSERT_TRUE(rig.in.Start());
    rig.in.SetPaused(true);
    // While paused, each returned buffer is queued again without calling the handler: 5 buffers in
    // 500 ms.
    rig.Advance(500);
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(rig.in.DoneBuffers(), 5);
    EXPECT_EQ(rig.in.QueuedBuffers(), 3);
    rig.in.SetPaused(false);
    rig.Advance(200);
    // After unpausing, 200 ms brings two buffers to the handler.
    EXPECT_EQ(handed, 2);
}

TEST(SignalIn, AConsumerErrorEndsTheRecordingOnce) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    // Every buffer makes the consumer throw.
    rig.in.OnBufferFilled = [](TObject*) -> bool { throw std::runtime_error("consumer failed"); };
    ASSERT_TRUE(rig.in.Start());
    // The clock alone moves the device. The returned buffer waits until the poster is drained.
    rig.clock.AdvanceMs(150);
    EXPECT_THROW(rig.poster.Drain(), std::runtime_error) << "passed on to the message loop";
    EXPECT_FALSE(rig.in.DeviceOpen());
    EXPECT_FALSE(rig.in.Active());
    EXPECT_EQ(rig.stops, 1);
    // Buffers from the closed device still arrive, but they add no second OnStop.
    rig.Advance(500); // the closed device's buffers come back
    EXPECT_EQ(rig.stops, 1);
}

TEST(SignalIn, RecordsInRealTimeOnTheRealClock) {
    TRealClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices(clock);
    devices.AddDevice(CleanStrikes(0.5, 10, 20));
    TSignalIn in;
    in.SetWaveInService(&devices);
    in.SetPoster(&poster);
    in.SetSamplingFrequency(10000);
    in.SetBufferSize(1000); // 50 ms a buffer
    ASSERT_TRUE(in.Start());
    // Waits at most 200 × 20 ms for four buffers on the wall clock.
    for (int i = 0; i < 200 && in.DoneBuffers() < 4; ++i)
        poster.WaitAndDrain(std::chrono::milliseconds(20));
    EXPECT_GE(in.DoneBuffers(), 4);
    // The default four buffers stay queued, because each one is requeued on return.
    EXPECT_EQ(in.QueuedBuffers(), 4);
    in.Stop();
    // Stop leaves the reset buffers posted, so they are drained before the checks.
    poster.Drain();
    EXPECT_FALSE(in.Active());
}

TEST(SignalIn, FailuresCarryTheirMessages) {
    {
        TSignalIn in;
        in.SetName("Rec");
        // Starting with no wave-in service set fails.
        EXPECT_THROW(in.Start(), std::runtime_error) << "no device service";
        try {
            in.Update();
            FAIL();
        } catch (const std::runtime_error& e) {
            // Update before any buffer has been delivered fails, and the message is prefixed with
            // the component's name.
            EXPECT_STREQ(e.what(), "Rec: Buffer not ready!");
        }
    }
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    rig.Configure(10000, 16, 1, 4, 1000);
    // Only one device exists, so id 5 fails to open with the bad-device text.
    rig.in.SetWaveDevice(5);
    try {
        rig.in.Start();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), WaveInErrorText(wrBadDeviceId));
    }
    EXPECT_FALSE(rig.in.Active());
    rig.in.SetWaveDevice(0);
    ASSERT_TRUE(rig.in.Start());
    try {
        // Opening a second time while recording raises its own message.
        rig.in.OpenDevice();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Wave Input device is already open");
    }
    // Executing the recorder outside buffer handling stops it.
    EXPECT_THROW(rig.in.Update(), std::runtime_error);
    EXPECT_FALSE(rig.in.DeviceOpen());
    // The closing buffers must be handled before OnStop is counted.
    rig.poster.Drain();
    EXPECT_EQ(rig.stops, 1);
}

// A device that fails on request, for the failure paths a working device
// never takes.
struct FailingService : TWaveInService {
    // Calls are forwarded to the simulated service, except where a fail field asks for an error
    // code.
    TSimulatedWaveInService* inner;
    // A nonzero failStart or failPrepare is returned in place of the real result. failAddAfter
    // lets that many AddBuffer calls through per opened device, and -1 never fails.
    int failStart = 0, failAddAfter = -1, failPrepare = 0;
    struct Dev : TWaveIn {
        std::unique_ptr<TWaveIn> d;
        FailingService* s;
        // Counted only while failAddAfter is set, and fresh for each Open.
        int adds = 0;
        int PrepareHeader(TWaveHeader& h) override {
            return s->failPrepare ? s->failPrepare : d->PrepareHeader(h);
        }
        int AddBuffer(TWaveHeader& h) override {
            if (s->failAddAfter >= 0 && adds++ >= s->failAddAfter) return wrNoMem;
            return d->AddBuffer(h);
        }
        int Start() override { return s->failStart ? s->failStart : d->Start(); }
        int Reset() override { return d->Reset(); }
        int GetPosition(int64_t& f) override { return d->GetPosition(f); }
        int Close() override { return d->Close(); }
    };
    int NumDevs() override { return 1; }
    std::string ProductName(int) override { return "failing"; }
    int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& f, TPoster& p,
             TWaveInNotify n) override {
        auto dev = std::make_unique<Dev>();
        dev->s = this;
        // Opens the real device into d, so every call not failed goes through to it, and its
        // notifications reach the recorder.
        int r = inner->Open(dev->d, id, f, p, std::move(n));
        if (r) return r;
        out = std::move(dev);
        return 0;
    }
};

TEST(SignalIn, DeviceFailuresCloseTheDevice) {
    AudioRig rig;
    rig.devices.AddDevice(CleanStrikes(0, 0, 0));
    FailingService failing;
    failing.inner = &rig.devices;
    rig.in.SetWaveInService(&failing);
    rig.Configure(10000, 16, 1, 4, 1000);

    failing.failPrepare = wrNoMem;
    EXPECT_THROW(rig.in.Start(), std::runtime_error);
    EXPECT_FALSE(rig.in.DeviceOpen());
    failing.failPrepare = 0;

    // A failed start raises the prefixed message and leaves the device closed.
    failing.failStart = wrError;
    try {
        rig.in.Start();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error starting wave record: " + WaveInErrorText(wrError));
    }
    EXPECT_FALSE(rig.in.DeviceOpen());
    failing.failStart = 0;

    // The third buffer cannot be queued: the two queued ones drain, then OnStop.
    failing.failAddAfter = 2;
    try {
        rig.in.Start();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), WaveInErrorText(wrNoMem));
    }
    EXPECT_EQ(rig.stops, 0);
    rig.Advance(300);
    EXPECT_EQ(rig.stops, 1);
    EXPECT_FALSE(rig.in.DeviceOpen());

    // Not even the first buffer: nothing would come back, so it ends at once.
    failing.failAddAfter = 0;
    EXPECT_THROW(rig.in.Start(), std::runtime_error);
    EXPECT_EQ(rig.stops, 2);
    EXPECT_FALSE(rig.in.Active());
}

} // namespace
