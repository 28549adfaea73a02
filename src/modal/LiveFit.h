#pragma once
// TLiveFit: the modal fit of the latest measured FRF, on a worker thread, so
// that a new average goes on show without waiting for its fit.
//
// One worker, one fit at a time. Start hands it a copy of what the fit
// needs (nothing it reads is shared with the owner); a fit already running
// finishes, but its result is dropped, and an input still waiting is
// replaced: only the newest average's fit is ever delivered. The result is
// handed back by value through the poster, on the owner's thread, and only
// while this object lives and no newer Start or Cancel came after it.
// Destruction waits for a running fit to end.

#include "modal/EstimatorFit.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPoster;

class TLiveFit {
public:
    using TFit = std::function<std::vector<TMode>(const TEstimatorFitInput&)>;
    using TDone = std::function<void(std::vector<TMode>)>;

    // done runs on the thread that drains poster; fit (FitEstimatorModes when
    // null) on the worker.
    TLiveFit(TPoster& poster, TDone done, TFit fit = nullptr);
    ~TLiveFit();
    TLiveFit(const TLiveFit&) = delete;
    TLiveFit& operator=(const TLiveFit&) = delete;

    // Fits input next, superseding every earlier Start.
    void Start(TEstimatorFitInput input);
    // No result of an earlier Start will be delivered.
    void Cancel();
    // Blocks until the worker has nothing running or waiting; the last
    // result may still be queued on the poster.
    void WaitIdle();
    // A fit waiting or running.
    bool Busy() const;

private:
    struct TShared;
    void Work();

    TPoster& FPoster;
    TFit FFit;
    std::shared_ptr<TShared> FShared;
    std::thread FWorker;
};
