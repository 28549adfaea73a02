#pragma once
// TQueuePoster: a poster whose queue the owner drains itself (tests, headless
// runs). Whoever calls Drain is the owner thread.

#include "platform/Poster.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

class TQueuePoster : public TPoster {
public:
    void Post(std::function<void()> work) override;
    // Runs queued work, including work posted meanwhile, until the queue is
    // empty; returns how many items ran. An exception thrown by an item ends
    // the drain and passes on; the items behind it stay queued.
    int Drain();
    // Waits up to timeout for at least one item, then drains.
    int WaitAndDrain(std::chrono::milliseconds timeout);
    int Pending() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<std::function<void()>> FQueue;
};
