// The live fit's worker: only the newest input's result is delivered, one
// fit at a time, on the thread that drains the poster, and never after the
// fit is gone. The fits here block until the test lets them go, so every
// interleaving the test names happens (no sleeps, no timing).
#include "modal/LiveFit.h"

#include "platform/QueuePoster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A fit that names its input's average in the frequency it returns and
// holds the averages listed in Hold until Release.
struct TGatedFit {
    std::mutex M;
    std::condition_variable Cv;
    std::vector<int> Hold, Started;
    bool Released = false;
    int Running = 0, MostAtOnce = 0;

    std::vector<TMode> operator()(const TEstimatorFitInput& in) {
        std::unique_lock<std::mutex> lock(M);
        Started.push_back(in.Averaged);
        MostAtOnce = std::max(MostAtOnce, ++Running);
        Cv.notify_all();
        if (std::find(Hold.begin(), Hold.end(), in.Averaged) != Hold.end())
            Cv.wait(lock, [&] { return Released; });
        --Running;
        TMode m;
        m.Frequency = 100.0 * in.Averaged;
        return {m};
    }
    void WaitStarted(std::size_t n) {
        std::unique_lock<std::mutex> lock(M);
        Cv.wait(lock, [&] { return Started.size() >= n; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(M);
            Released = true;
        }
        Cv.notify_all();
    }
};

TEstimatorFitInput Average(int n) {
    TEstimatorFitInput in;
    in.Averaged = n;
    return in;
}

TEST(LiveFit, OnlyTheNewestInputsResultIsDelivered) {
    TQueuePoster poster;
    TGatedFit gate;
    gate.Hold = {1};
    std::vector<double> shown;
    const std::thread::id owner = std::this_thread::get_id();
    bool onOwner = true;
    {
        TLiveFit fit(
            poster,
            [&](std::vector<TMode> modes) {
                onOwner = onOwner && std::this_thread::get_id() == owner;
                for (const TMode& m : modes)
                    shown.push_back(m.Frequency);
            },
            [&](const TEstimatorFitInput& in) { return gate(in); });
        fit.Start(Average(1));
        gate.WaitStarted(1);
        // While 1 runs, 2 waits and 3 replaces it.
        fit.Start(Average(2));
        fit.Start(Average(3));
        EXPECT_TRUE(fit.Busy());
        gate.Release();
        fit.WaitIdle();
        EXPECT_FALSE(fit.Busy());
        poster.Drain();
        EXPECT_EQ(gate.Started, (std::vector<int>{1, 3}));
        EXPECT_EQ(gate.MostAtOnce, 1);
        EXPECT_EQ(shown, (std::vector<double>{300}));
        EXPECT_TRUE(onOwner);

        // A result already queued is dropped by a newer Start or a Cancel.
        fit.Start(Average(4));
        fit.WaitIdle();
        fit.Start(Average(5));
        fit.WaitIdle();
        fit.Cancel();
        poster.Drain();
        EXPECT_EQ(shown, (std::vector<double>{300}));
        fit.Start(Average(6));
        fit.WaitIdle();
    }
    // Gone before its last result was taken: the result finds no one.
    poster.Drain();
    EXPECT_EQ(shown, (std::vector<double>{300}));
}

TEST(LiveFit, DestroyedWhileAFitRunsWaitsAndDeliversNothing) {
    TQueuePoster poster;
    TGatedFit gate;
    gate.Hold = {1};
    int delivered = 0;
    auto fit = std::make_unique<TLiveFit>(
        poster, [&](std::vector<TMode>) { ++delivered; },
        [&](const TEstimatorFitInput& in) { return gate(in); });
    fit->Start(Average(1));
    gate.WaitStarted(1);
    // The fit is held; another thread lets it go, before or while the
    // destructor waits for it: either way nothing is delivered.
    std::thread releaser([&] { gate.Release(); });
    fit.reset();
    releaser.join();
    poster.Drain();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(gate.Started, (std::vector<int>{1}));
}

// The real fit through the worker gives what it gives in place.
TEST(LiveFit, RunsTheModalFitWhenGivenNone) {
    TQueuePoster poster;
    std::vector<TMode> shown;
    bool called = false;
    TLiveFit fit(poster, [&](std::vector<TMode> modes) {
        called = true;
        shown = std::move(modes);
    });
    fit.Start(Average(0));
    fit.WaitIdle();
    poster.Drain();
    EXPECT_TRUE(called);
    EXPECT_TRUE(shown.empty()) << "no average, no mode";
}

} // namespace
