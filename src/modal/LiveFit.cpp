#include "modal/LiveFit.h"

#include "platform/Poster.h"

#include <Eigen/Core>
#include <exception>
#include <optional>

// What the worker and the owner share: the input waiting, the generations
// and the owner's callback (touched on the owner's thread only).
struct TLiveFit::TShared {
    mutable std::mutex Mutex;
    std::condition_variable Wake, Idle;
    std::optional<TEstimatorFitInput> Waiting;
    std::uint64_t WaitingGeneration = 0;
    std::uint64_t Latest = 0; // the generation a result must carry to be shown
    bool Running = false, Stop = false;
    TDone Done; // owner's thread only; empty once the owner is gone
};

TLiveFit::TLiveFit(TPoster& poster, TDone done, TFit fit)
    : FPoster(poster), FFit(fit ? std::move(fit) : TFit([](const TEstimatorFitInput& in) {
          return FitEstimatorModes(in);
      })),
      FShared(std::make_shared<TShared>()) {
    FShared->Done = std::move(done);
    // Eigen keeps its cache sizes in statics set on first use: set them here,
    // before a second thread can use Eigen.
    Eigen::initParallel();
}

TLiveFit::~TLiveFit() {
    {
        std::lock_guard<std::mutex> lock(FShared->Mutex);
        FShared->Stop = true;
        FShared->Waiting.reset();
        ++FShared->Latest;
    }
    FShared->Wake.notify_all();
    if (FWorker.joinable()) FWorker.join();
    // A result already posted finds no one to give it to.
    FShared->Done = nullptr;
}

void TLiveFit::Start(TEstimatorFitInput input) {
    {
        std::lock_guard<std::mutex> lock(FShared->Mutex);
        FShared->Waiting = std::move(input);
        FShared->WaitingGeneration = ++FShared->Latest;
    }
    // The worker starts with the first fit: a window that never fits runs
    // no thread.
    if (!FWorker.joinable()) FWorker = std::thread([this] { Work(); });
    FShared->Wake.notify_all();
}

void TLiveFit::Cancel() {
    std::lock_guard<std::mutex> lock(FShared->Mutex);
    FShared->Waiting.reset();
    ++FShared->Latest;
    FShared->Idle.notify_all();
}

void TLiveFit::WaitIdle() {
    std::unique_lock<std::mutex> lock(FShared->Mutex);
    FShared->Idle.wait(lock, [&] { return !FShared->Running && !FShared->Waiting; });
}

bool TLiveFit::Busy() const {
    std::lock_guard<std::mutex> lock(FShared->Mutex);
    return FShared->Running || FShared->Waiting.has_value();
}

void TLiveFit::Work() {
    const std::shared_ptr<TShared> shared = FShared;
    std::unique_lock<std::mutex> lock(shared->Mutex);
    for (;;) {
        shared->Wake.wait(lock, [&] { return shared->Stop || shared->Waiting; });
        if (shared->Stop) break;
        const TEstimatorFitInput input = std::move(*shared->Waiting);
        const std::uint64_t generation = shared->WaitingGeneration;
        shared->Waiting.reset();
        shared->Running = true;
        lock.unlock();
        std::vector<TMode> modes;
        try {
            modes = FFit(input);
        } catch (const std::exception&) {
            // A fit that fails finds no mode: the owner falls back to peaks.
            modes.clear();
        }
        lock.lock();
        // Superseded while it ran: the next input is waiting already.
        const bool deliver = generation == shared->Latest && !shared->Stop;
        lock.unlock();
        if (deliver) {
            std::weak_ptr<TShared> weak = shared;
            FPoster.Post([weak, generation, m = std::move(modes)]() mutable {
                const std::shared_ptr<TShared> s = weak.lock();
                if (!s) return;
                {
                    std::lock_guard<std::mutex> guard(s->Mutex);
                    if (generation != s->Latest) return;
                }
                if (s->Done) s->Done(std::move(m));
            });
        }
        lock.lock();
        // Idle only once the result is on the poster's queue.
        shared->Running = false;
        shared->Idle.notify_all();
    }
    shared->Idle.notify_all();
}
