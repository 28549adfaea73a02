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

} // namespace
