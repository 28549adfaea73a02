#include "platform/RealClock.h"

#include "platform/ClockListener.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {
// Upper bound of a pump's sleep, so listeners whose next event moves earlier
// (a buffer queued, a position read) are served soon.
constexpr int64_t MaxSleepNs = 5'000'000;

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

struct TRealClock::TPump {
    TClockListener* Listener = nullptr;
    std::mutex Mutex;
    std::condition_variable Cond;
    bool Quit = false;
    std::thread Thread;

    void Run() {
        std::unique_lock<std::mutex> lock(Mutex);
        while (!Quit) {
            lock.unlock();
            int64_t now = SteadyNs();
            Listener->AdvanceTo(now);
            int64_t next = std::min(Listener->NextEventNs(), SteadyNs() + MaxSleepNs);
            lock.lock();
            auto until = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next));
            Cond.wait_until(lock, until, [this] { return Quit; });
        }
    }
};

TRealClock::TRealClock() = default;

TRealClock::~TRealClock() {
    std::vector<TClockListener*> all;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (auto& p : FPumps)
            all.push_back(p.first);
    }
    for (auto* l : all)
        Detach(l);
}

int64_t TRealClock::NowNs() const {
    return SteadyNs();
}

void TRealClock::Attach(TClockListener* listener) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FPumps.count(listener)) return;
    auto pump = std::make_unique<TPump>();
    pump->Listener = listener;
    TPump* p = pump.get();
    FPumps[listener] = std::move(pump);
    p->Thread = std::thread([p] { p->Run(); });
}

void TRealClock::Detach(TClockListener* listener) {
    std::unique_ptr<TPump> pump;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        auto it = FPumps.find(listener);
        if (it == FPumps.end()) return;
        pump = std::move(it->second);
        FPumps.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(pump->Mutex);
        pump->Quit = true;
    }
    pump->Cond.notify_all();
    if (pump->Thread.get_id() == std::this_thread::get_id()) {
        // Detached from its own AdvanceTo: it cannot join itself, so the
        // pump is left to finish on its own (a few bytes, rare).
        pump->Thread.detach();
        pump.release();
    } else {
        pump->Thread.join();
    }
}
