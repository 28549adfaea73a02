#pragma once
// Runs plan measurements one at a time in child processes, off every thread
// that transforms. FFTW's planner is not thread-safe and a measured plan takes
// seconds, so the measurement happens in another process that adds its plan
// to the wisdom file; this class only queues, starts, times and reaps those
// processes, and raises a flag the planner polls at its next look-up. It
// never calls FFTW itself.

#include "vec/FFT.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TPlanMeasurer {
public:
    TPlanMeasurer() = default;
    ~TPlanMeasurer();
    TPlanMeasurer(const TPlanMeasurer&) = delete;
    TPlanMeasurer& operator=(const TPlanMeasurer&) = delete;

    // Command prefix; the length, kind name and wisdom file are appended.
    void SetCommand(std::vector<std::string> command);
    void SetTimeout(double seconds);
    void SetWisdomFile(std::string file);

    // Queues (kind, n) unless it is queued or running; starts the worker.
    void Request(TFFTKind kind, int n);
    // Kills a running child, drops the queue and ends the worker.
    void Stop();
    // Until the queue is empty and no child runs; false on timeout.
    bool Wait(double seconds);

    // Set when a child has finished with success: new wisdom is on disk.
    // The planner exchanges it to false when it imports.
    std::atomic<bool> WisdomReady{false};

    int Started() const { return FStarted.load(); }
    int Failed() const { return FFailed.load(); }

private:
    using TJob = std::pair<TFFTKind, int>;
    void Work();
    // Runs one child to its end; false when it could not start, failed, or
    // was stopped or timed out.
    bool RunChild(const std::vector<std::string>& argv, double timeout);

    std::mutex FLock;
    std::condition_variable FWake; // a job arrived, or stop
    std::condition_variable FIdle; // a job finished
    std::deque<TJob> FQueue;
    bool FRunning = false;
    bool FStop = false;
    std::vector<std::string> FCommand;
    std::string FWisdomFile;
    double FTimeout = 300;
    std::thread FWorker;
    std::atomic<int> FStarted{0}, FFailed{0};
};
