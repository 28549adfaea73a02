/*
 * A mutex-guarded queue of work. Post appends and wakes waiters. Drain pops one item at a time and
 * runs it with the lock released, so an item may Post more work that runs in the same drain.
 */
#include "platform/QueuePoster.h"

void TQueuePoster::Post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FQueue.push_back(std::move(work));
    }
    FCond.notify_all();
}

int TQueuePoster::Drain() {
    int count = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FQueue.empty()) return count;
            work = std::move(FQueue.front());
            FQueue.pop_front();
        }
        ++count;
        work();
    }
}

int TQueuePoster::WaitAndDrain(std::chrono::milliseconds timeout) {
    {
        std::unique_lock<std::mutex> lock(FMutex);
        // This returns at the timeout even when nothing came; the predicate rules out spurious
        // wake-ups.
        FCond.wait_for(lock, timeout, [this] { return !FQueue.empty(); });
    }
    return Drain();
}

int TQueuePoster::Pending() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return static_cast<int>(FQueue.size());
}
