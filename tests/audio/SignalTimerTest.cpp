// The signal timer on a virtual clock, and on a counting timer service where
// what matters is when timers are created.

#include "audio/SignalTimer.h"
#include "audio/OutOfResources.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/RealClock.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

// Counts creations; refuses them on request; timers never tick.
struct CountingTimers : TTimerService {
    // Counts of timers made and of resolution periods begun and ended.
    int created = 0, begun = 0, ended = 0;
    bool refuse = false;
    struct Timer : TPeriodicTimer {};
    // Returns null when refuse is set, and counts only the timers it actually makes.
    std::unique_ptr<TPeriodicTimer> Create(int, int, std::function<void()>) override {
        if (refuse) return nullptr;
        ++created;
        return std::make_unique<Timer>();
    }
    void BeginPeriod(int) override { ++begun; }
    void EndPeriod(int) override { ++ended; }
};

// Interval is in ms and frequency is in Hz, so each is 1000 divided by the other. A written
// interval makes the frequency the rounded quotient: 1000 / 3 gives 333. A written frequency is
// kept as written and gives a truncated interval: 1000 / 0.3 gives 3333. Zero on either side gives
// zero on both.
TEST(SignalTimer, IntervalAndFrequencyFollowEachOther) {
    struct Case {
        bool writeInterval;
        double value;
        uint32_t interval;
        double frequency;
    };
    const Case cases[] = {
        {true, 100, 100, 10},   {true, 3, 3, 333},       {true, 400, 400, 2}, // 2.5 rounds to even
        {false, 3, 333, 3}, // Frequency keeps the value written
        {false, 2.5, 400, 2.5}, {false, 0.3, 3333, 0.3}, {true, 0, 0, 0},     {false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TSignalTimer t;
        if (c.writeInterval)
            t.SetInterval(static_cast<uint32_t>(c.value));
        else
            t.SetFrequency(c.value);
        EXPECT_EQ(t.Interval(), c.interval)
            << (c.writeInterval ? "Interval " : "Frequency ") << c.value;
        EXPECT_EQ(t.Frequency(), c.frequency)
            << (c.writeInterval ? "Interval " : "Frequency ") << c.value;
    }
    TSignalTimer t;
    // Defaults of 1000 ms, 1 Hz and 10 ms resolution, disabled.
    EXPECT_EQ(t.Interval(), 1000u);
    EXPECT_EQ(t.Frequency(), 1);
    EXPECT_EQ(t.Resolution(), 10u);
    EXPECT_FALSE(t.Enabled());
}

TEST(SignalTimer, TicksReachOnTimerThroughThePoster) {
    TVirtualClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    TSignalTimer t;
    t.SetTimerService(&timers);
    t.SetPoster(&poster);
    t.SetInterval(100);
    int ticks = 0;
    TObject* sender = nullptr;
    t.SetOnTimer([&](TObject* s) {
        ++ticks;
        sender = s;
    });
    t.SetEnabled(true);
    // Ten 100 ms periods pass, but each tick is only posted.
    clock.AdvanceMs(1000);
    EXPECT_EQ(ticks, 0) << "ticks wait in the owner's queue";
    poster.Drain();
    EXPECT_EQ(ticks, 10);
    // The handler receives the timer as the sender.
    EXPECT_EQ(sender, &t);
    t.SetEnabled(false);
    clock.AdvanceMs(1000);
    poster.Drain();
    EXPECT_EQ(ticks, 10);
}

TEST(SignalTimer, InThreadTicksRunOnTheTimersThread) {
    TVirtualClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    TSignalTimer t;
    t.SetTimerService(&timers);
    t.SetPoster(&poster);
    t.SetInterval(100);
    // In-thread ticks call the handler directly instead of posting it.
    t.SetInThread(true);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) {
        ++ticks;
        // The exception does not escape AdvanceMs.
        throw std::runtime_error("discarded");
    });
    t.SetEnabled(true);
    clock.AdvanceMs(300);
    EXPECT_EQ(ticks, 3) << "called inside the clock's advance";
    EXPECT_EQ(poster.Pending(), 0);
}

TEST(SignalTimer, AFailingHandlerKeepsTheTimerRunning) {
    TVirtualClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    TSignalTimer t;
    t.SetTimerService(&timers);
    t.SetPoster(&poster);
    t.SetInterval(100);
    int ticks = 0;
    t.SetOnTimer([&](TObject*) {
        ++ticks;
        // Each tick throws, yet Drain finishes and the timer stays running.
        throw std::runtime_error("every tick fails");
    });
    t.SetEnabled(true);
    clock.AdvanceMs(500);
    EXPECT_NO_THROW(poster.Drain());
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(t.Running());
}

TEST(SignalTimer, OnlyRealChangesRestartTheTimer) {
    CountingTimers timers;
    TSignalTimer t;
    t.SetTimerService(&timers);
    // Enabled with no handler does not create a timer.
    t.SetEnabled(true);
    EXPECT_EQ(timers.created, 0) << "no handler: no timer, no error";
    EXPECT_FALSE(t.Running());
    auto handler = [](TObject*) {};
    t.SetOnTimer(handler);
    EXPECT_EQ(timers.created, 1);
    t.SetEnabled(true);
    // Writing back the default values does not recreate the timer.
    t.SetInterval(1000);
    t.SetFrequency(1);
    t.SetResolution(10);
    EXPECT_EQ(timers.created, 1) << "same values";
    t.SetOnTimer(handler);
    EXPECT_EQ(timers.created, 2) << "the handler always restarts";
    // Each real change recreates the timer: interval 100, resolution 5, then 20 Hz, which is an
    // interval of 50, add three to make five.
    t.SetInterval(100);
    t.SetResolution(5);
    t.SetFrequency(20);
    EXPECT_EQ(timers.created, 5);
    // At interval 0 no timer runs, but the resolution period stays begun.
    t.SetInterval(0);
    EXPECT_FALSE(t.Running()) << "idle at interval 0";
    EXPECT_EQ(timers.begun - timers.ended, 1) << "one resolution request held";
}

TEST(SignalTimer, RefusedCreationRaisesAndStaysIdle) {
    CountingTimers timers;
    timers.refuse = true;
    TSignalTimer t;
    t.SetTimerService(&timers);
    // Setting the handler before enabling means SetEnabled is where creation, and so the refusal,
    // happens.
    t.SetOnTimer([](TObject*) {});
    try {
        t.SetEnabled(true);
        FAIL();
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Unable to create MM timer!");
    }
    EXPECT_FALSE(t.Running());
    // Disabling a timer that never started does not throw.
    EXPECT_NO_THROW(t.SetEnabled(false));
}

TEST(SignalTimer, TicksPostedBeforeDestructionAreDropped) {
    TVirtualClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    int ticks = 0;
    {
        TSignalTimer t;
        t.SetTimerService(&timers);
        t.SetPoster(&poster);
        t.SetInterval(100);
        t.SetOnTimer([&](TObject*) { ++ticks; });
        t.SetEnabled(true);
        // Three ticks are posted before the timer goes out of scope.
        clock.AdvanceMs(300);
    }
    // The ticks were posted by the destroyed timer, so draining them calls nothing.
    poster.Drain();
    EXPECT_EQ(ticks, 0);
}

// On the real clock the ticks come from the clock's thread while the owner
// changes the timer and finally destroys it with ticks still posted: every
// tick reaches the owner thread (or, in-thread, the timer's), none after the
// timer is gone. Run under the thread sanitizer too.
TEST(SignalTimer, RealClockTicksSurviveChangesAndDestruction) {
    TRealClock clock;
    TQueuePoster poster;
    TClockTimerService timers(clock);
    const auto owner = std::this_thread::get_id();
    // Plain int, touched only on the owner thread. The other counter is atomic because ticks
    // arrive from the clock's thread.
    int posted = 0;               // ticks run on the owner thread
    std::atomic<int> inThread{0}; // and on the timer's
    {
        TSignalTimer t;
        t.SetTimerService(&timers);
        t.SetPoster(&poster);
        t.SetInterval(2);
        t.SetOnTimer([&](TObject*) {
            if (std::this_thread::get_id() == owner)
                ++posted;
            else
                ++inThread;
        });
        t.SetEnabled(true);
        for (int round = 0; round < 20; ++round) {
            // Each round handles the posted ticks, then changes the interval among 1 to 3 ms, and
            // every fifth round toggles the timer off and on.
            poster.WaitAndDrain(std::chrono::milliseconds(5));
            EXPECT_EQ(inThread.load(), 0) << "a posted tick ran on the timer's thread";
            t.SetInterval(1 + round % 3);
            if (round % 5 == 4) t.SetEnabled(false);
            t.SetEnabled(true);
        }
        t.SetInThread(true);
        // Waits up to 200 × 2 ms for three in-thread ticks.
        for (int i = 0; i < 200 && inThread < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        t.SetInThread(false);
        // The pause lets posted ticks pile up in the queue before destruction.
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // ticks queued for the owner
    }
    // Counted before the drain. Any tick the drain runs would raise posted past this value.
    const int before = posted;
    poster.Drain();
    EXPECT_GT(before, 3);
    EXPECT_GE(inThread.load(), 3);
    EXPECT_EQ(posted, before) << "a tick ran after the timer was destroyed";
}

} // namespace
