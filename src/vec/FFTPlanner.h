#pragma once
// The plan cache behind TVec's transforms: one plan per (kind, length), made
// once and reused through FFTW's new-array interface.
//
// Look-ups of a cached plan take no lock: each thread keeps its own small
// table, valid while the planner's generation number is unchanged. Only
// making a plan (FFTW's planner is not thread-safe) takes the planner lock.
// A new length is planned by estimate (microseconds) and, with background
// planning on, queued for measurement in a child process; once a child has
// stored its wisdom, the next look-up on any thread imports it and re-plans
// from wisdom only. A replaced plan is kept until the planner goes, since
// another thread may still be executing it.

#include "vec/FFT.h"
#include "vec/PlanMeasurer.h"

#include <fftw3.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TFFTPlanner {
public:
    static TFFTPlanner& Instance();
    ~TFFTPlanner();

    // The plan for (kind, n), n >= 2. Never waits for a measurement.
    fftw_plan Get(TFFTKind kind, int n);

    // Makes a plan on scratch arrays, as every plan here is made (in place
    // for complex, out of place for real), so wisdom from the plan tool fits.
    static fftw_plan Make(TFFTKind kind, int n, unsigned flags);

    // $XDG_CACHE_HOME/harkon3/fftw-wisdom or ~/.cache/harkon3/fftw-wisdom.
    static std::string DefaultWisdomFile();
    void SetWisdomFile(const std::string& file);
    std::string WisdomFile();
    void SetBackground(bool on);
    bool Background();
    void SetMeasureCommand(const std::vector<std::string>& command) {
        FMeasurer.SetCommand(command);
    }
    void SetMeasureTimeout(double seconds) { FMeasurer.SetTimeout(seconds); }
    bool Wait(double seconds) { return FMeasurer.Wait(seconds); }
    bool Measured(TFFTKind kind, int n);
    TFFTPlanCounts Counts();
    // Measures plans in this process (holding the planner lock) and stores
    // the wisdom in `file`.
    void MeasureInto(const std::string& file, const std::vector<std::pair<TFFTKind, int>>& plans);

private:
    TFFTPlanner();

    struct TEntry {
        fftw_plan Plan = nullptr;
        bool Measured = false;
        bool Requested = false; // once per process: a failed length is not retried
    };
    struct TSlot {
        TFFTKind Kind;
        int N;
        fftw_plan Plan;
    };
    static constexpr int kLocalSlots = 16;
    // Trivially constructible, so a thread's table needs no guard on access.
    struct TLocal {
        uint64_t Generation;
        int Count;
        TSlot Slots[kLocalSlots];
    };
    static thread_local TLocal tLocal;

    fftw_plan GetLocked(TFFTKind kind, int n);
    void Adopt();
    void LoadWisdomLocked();
    std::string FileLocked() const;

    std::mutex FLock; // FFTW's planner and everything below
    std::map<std::pair<TFFTKind, int>, TEntry> FPlans;
    std::vector<fftw_plan> FRetired;
    std::string FWisdomFile; // empty: the default
    bool FWisdomLoaded = false;
    bool FBackground = false;
    TFFTPlanCounts FCounts;
    // Bumped whenever a cached plan is replaced; starts at 1 so a thread's
    // zeroed table is stale.
    std::atomic<uint64_t> FGeneration{1};
    TPlanMeasurer FMeasurer;
};
