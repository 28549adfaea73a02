/*
 * Periodic timers driven by a clock. Each timer is a clock listener whose next event is its next
 * tick time, and the clock calls AdvanceTo to run the ticks that are due. A timer attaches itself
 * when built and detaches when destroyed.
 */
#include "platform/ClockTimerService.h"

#include "platform/Clock.h"
#include "platform/ClockListener.h"

#include <mutex>

namespace {

class TClockTimer : public TPeriodicTimer, public TClockListener {
public:
    TClockTimer(TClock& clock, int periodMs, std::function<void()> tick)
        : FClock(clock), FPeriod(static_cast<int64_t>(periodMs) * 1000000),
          FNext(clock.NowNs() + FPeriod), FTick(std::move(tick)) {
        FClock.Attach(this);
    }
    ~TClockTimer() override { FClock.Detach(this); }

    int64_t NextEventNs() override {
        std::lock_guard<std::mutex> lock(FMutex);
        return FNext;
    }
    void AdvanceTo(int64_t nowNs) override {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(FMutex);
                if (nowNs < FNext) return;
                // Missed periods are caught up one tick each. With a 10 ms period, FNext at 100 ms
                // and nowNs at 125 ms, ticks run for 100, 110 and 120, leaving FNext at 130.
                FNext += FPeriod;
            }
            // The tick runs outside the lock, so a NextEventNs call from the clock's thread does
            // not wait on it.
            FTick();
        }
    }

private:
    TClock& FClock;
    std::mutex FMutex;
    int64_t FPeriod;
    int64_t FNext;
    std::function<void()> FTick;
};

} // namespace

std::unique_ptr<TPeriodicTimer> TClockTimerService::Create(int periodMs, int,
                                                           std::function<void()> tick) {
    // resolutionMs is not used. A zero or negative period, or an empty tick, gives no timer.
    if (periodMs <= 0 || !tick) return nullptr;
    return std::make_unique<TClockTimer>(FClock, periodMs, std::move(tick));
}
