#pragma once
// TClockTimerService: timers on a clock. On the real clock a tick runs on the
// clock's thread for the timer, on time to well under a millisecond; on a
// virtual clock ticks run inside Advance, exactly every period.

#include "platform/TimerService.h"

class TClock;

class TClockTimerService : public TTimerService {
public:
    explicit TClockTimerService(TClock& clock) : FClock(clock) {}
    std::unique_ptr<TPeriodicTimer> Create(int periodMs, int resolutionMs,
                                           std::function<void()> tick) override;

private:
    TClock& FClock;
};
