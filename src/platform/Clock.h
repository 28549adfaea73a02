#pragma once
// TClock: the time base of simulated devices and timers. Listeners are
// driven by the clock: a virtual clock drives them from Advance on the
// caller's thread; a real clock drives each from a thread of its own.

#include <cstdint>

class TClockListener;

class TClock {
public:
    virtual ~TClock() = default;
    // Nanoseconds since an arbitrary origin; never decreases.
    virtual int64_t NowNs() const = 0;
    // Start / stop driving a listener. Detach returns only when the listener
    // will not be called again.
    virtual void Attach(TClockListener* listener) = 0;
    virtual void Detach(TClockListener* listener) = 0;
};
