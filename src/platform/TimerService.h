#pragma once
// TTimerService: periodic timers. A timer calls its tick on a thread of the
// service's choosing (a timer thread, or the thread advancing a virtual
// clock); whoever needs the tick on the owner thread posts it from there.

#include <functional>
#include <memory>

class TPeriodicTimer {
public:
    // Stops the timer; no tick runs after the destructor has returned.
    virtual ~TPeriodicTimer() = default;
};

class TTimerService {
public:
    virtual ~TTimerService() = default;
    // A timer ticking every periodMs, first one period from now; nullptr when
    // the service refuses (no resources).
    virtual std::unique_ptr<TPeriodicTimer> Create(int periodMs, int resolutionMs,
                                                   std::function<void()> tick) = 0;
    // Request / release a timer resolution for the process.
    virtual void BeginPeriod(int /*resolutionMs*/) {}
    virtual void EndPeriod(int /*resolutionMs*/) {}
};
