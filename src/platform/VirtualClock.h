#pragma once
// TVirtualClock: time moves only when Advance is called, so a test can run
// seconds of recording in milliseconds and get the same result every run.
// Listeners are driven event by event in time order during Advance.

#include "platform/Clock.h"

#include <mutex>
#include <vector>

class TVirtualClock : public TClock {
public:
    int64_t NowNs() const override;
    void Attach(TClockListener* listener) override;
    void Detach(TClockListener* listener) override;
    void Advance(int64_t ns);
    void AdvanceMs(double ms) { Advance(static_cast<int64_t>(ms * 1e6)); }

private:
    mutable std::mutex FMutex;
    int64_t FNow = 0;
    std::vector<TClockListener*> FListeners;
};
