/*
 * Holds the time and the listeners under one mutex. Advance steps time from event to event and
 * calls AdvanceTo outside the lock, so a listener may read the clock, attach or detach during its
 * call.
 */
#include "platform/VirtualClock.h"

#include "platform/ClockListener.h"

#include <algorithm>

int64_t TVirtualClock::NowNs() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FNow;
}

void TVirtualClock::Attach(TClockListener* listener) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
        FListeners.push_back(listener);
}

void TVirtualClock::Detach(TClockListener* listener) {
    std::lock_guard<std::mutex> lock(FMutex);
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TVirtualClock::Advance(int64_t ns) {
    if (ns <= 0) return;
    int64_t target;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        target = FNow + ns;
    }
    // Each pass copies the listeners and the time again, because AdvanceTo may have changed both.
    for (;;) {
        std::vector<TClockListener*> listeners;
        int64_t now;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            listeners = FListeners;
            now = FNow;
        }
        if (now >= target) return;
        // Each step goes to the earliest listener event before the target: with a 10 ms target and
        // events at 3 ms and 7 ms, time moves to 3, 7, then 10 ms.
        int64_t next = target;
        for (auto* l : listeners)
            next = std::min(next, l->NextEventNs());
        // A step of at least one nanosecond stops a listener whose event is at or before now from
        // stalling the loop.
        next = std::max(next, now + 1);
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FNow = next;
        }
        for (auto* l : listeners) {
            // A listener detached by another listener's work is not called.
            bool attached;
            {
                std::lock_guard<std::mutex> lock(FMutex);
                attached = std::find(FListeners.begin(), FListeners.end(), l) != FListeners.end();
            }
            if (attached) l->AdvanceTo(next);
        }
    }
}
