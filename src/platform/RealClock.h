#pragma once
// TRealClock: steady wall time. Each attached listener gets a thread that
// sleeps until the listener's next event (at most a few milliseconds) and
// then advances it.

#include "platform/Clock.h"

#include <map>
#include <memory>
#include <mutex>

class TRealClock : public TClock {
public:
    TRealClock();
    ~TRealClock() override;
    int64_t NowNs() const override;
    void Attach(TClockListener* listener) override;
    void Detach(TClockListener* listener) override;

private:
    struct TPump;
    std::mutex FMutex;
    std::map<TClockListener*, std::unique_ptr<TPump>> FPumps;
};
