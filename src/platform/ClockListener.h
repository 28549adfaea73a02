#pragma once
// TClockListener: something that does work at points in time (a simulated
// device filling buffers, a timer ticking).

#include <cstdint>
#include <limits>

class TClockListener {
public:
    static constexpr int64_t NoEvent = std::numeric_limits<int64_t>::max();
    virtual ~TClockListener() = default;
    // The next time (ns) at which the listener has something to do, or
    // NoEvent. Must lie after the time of the last AdvanceTo call.
    virtual int64_t NextEventNs() = 0;
    // Do everything due up to and including time nowNs.
    virtual void AdvanceTo(int64_t nowNs) = 0;
};
