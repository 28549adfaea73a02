// The hit store with captures of several responses: every channel is held
// and counted against the budget, and the oldest go first.

#include "measure/HitStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TVec Filled(int n, double v) {
    TVec x(n);
    x.SetVal(v);
    return x;
}

} // namespace

TEST(HitStore, EveryResponseIsHeldAndCounted) {
    constexpr int n = 64;
    const size_t one = THitStore::CaptureBytes(n, 3 * n);
    THitStore store;
    store.SetBudget(2 * one);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<TVec> responses = {Filled(n, 10 * i + 1), Filled(n, 10 * i + 2),
                                             Filled(n, 10 * i + 3)};
        EXPECT_EQ(store.MustEvict(one), i == 3) << i;
        if (store.MustEvict(one)) {
            // The oldest capture is whole until it goes.
            ASSERT_EQ(store.OldestResponses().size(), 3u);
            EXPECT_EQ(store.OldestResponses()[2][0], 13.0);
            store.EvictOldest();
        }
        THitRecord r;
        r.Capture.Index = i;
        store.Add(r, Filled(n, i), responses, true);
        EXPECT_EQ(store.Bytes(), size_t(std::min(i, 2)) * one) << i;
    }
    ASSERT_EQ(store.Kept().size(), 2u);
    EXPECT_EQ(store.Records().size(), 3u);
    EXPECT_FALSE(store.Records()[0].Kept);
    const THitStore::TKept& last = *store.Kept().back();
    EXPECT_EQ(last.Force[5], 3.0);
    ASSERT_EQ(last.Responses.size(), 3u);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(last.Responses[size_t(r)][n - 1], 31.0 + r) << r;

    // A spectrum capture, with no responses, in the storage the evicted one
    // lent: its responses do not linger.
    store.EvictOldest();
    THitRecord r;
    r.Capture.Index = 4;
    store.Add(r, Filled(n, 4), {}, true);
    EXPECT_TRUE(store.Kept().back()->Responses.empty());
    EXPECT_EQ(store.Bytes(), one + THitStore::CaptureBytes(n, 0));
}
