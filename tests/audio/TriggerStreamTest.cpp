// The recorder's trigger settings as a stream or a caller hands them over:
// a value outside an enumeration is refused, never acted on (an unknown
// position used to place the block at the scan start).

#include "audio/SignalIn.h"
#include "common/StreamPatch.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerSettings, ValuesOutsideTheirListsAreRefused) {
    TSignalIn in;
    in.SetTriggering(trAuto);
    in.SetTriggerMode(trAboveBelow);
    in.SetTriggerPosition(tpUser);
    in.SetTriggerChannel(chRight);
    in.SetTriggerDelay(30);
    // Triggering, TriggerMode, TriggerPosition, TriggerChannel.
    EXPECT_EQ(ExpectEnumerationsChecked(in), 4);

    EXPECT_THROW(in.SetTriggering(TTrigger(3)), std::runtime_error);
    EXPECT_THROW(in.SetTriggerMode(TTriggerMode(3)), std::runtime_error);
    EXPECT_THROW(in.SetTriggerChannel(TChannel(6)), std::runtime_error);
    EXPECT_EQ(in.Triggering(), trAuto);
    EXPECT_EQ(in.TriggerMode(), trAboveBelow);
    EXPECT_EQ(in.TriggerPosition(), tpUser);
    EXPECT_EQ(in.TriggerChannel(), chRight);
}

// A channel table's force may be on any of 32 inputs; the trigger state has
// no room beyond them.
TEST(TriggerSettings, AnyInputOfARecordingCanTrigger) {
    TSignalIn in;
    in.SetTriggerInput(TAudioSignal::MaxTriggerChannels - 1);
    EXPECT_EQ(int(in.TriggerChannel()), TAudioSignal::MaxTriggerChannels - 1);
    EXPECT_THROW(in.SetTriggerInput(TAudioSignal::MaxTriggerChannels), std::runtime_error);
    EXPECT_THROW(in.SetTriggerInput(-1), std::runtime_error);
    EXPECT_EQ(int(in.TriggerChannel()), TAudioSignal::MaxTriggerChannels - 1);
}

TEST(RecorderStream, SizesThatWouldExhaustMemoryAreRefusedBeforeAllocating) {
    // Found by the stream fuzzer: the ring is allocated when BufferSize is
    // set, a signal's vector when Length is.
    TSignalIn in;
    const std::string good = SaveComponent(in);
    const struct {
        const char* Name;
        int64_t Value;
        const char* Message;
    } cases[] = {
        {"BufferSize", int64_t(1) << 30, "Value out of range: BufferSize = 1073741824 (at most 33554432)"},
        {"Length", INT32_MAX, "Value out of range: Length = 2147483647 (at most 16777216)"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        ASSERT_TRUE(PatchInteger(bytes, c.Name, c.Value)) << c.Name;
        try {
            LoadComponent(in, bytes);
            ADD_FAILURE() << c.Name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(SaveComponent(in), good);
    }
}

} // namespace
