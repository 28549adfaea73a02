/*
 * Keeps the process-wide plan cache. Get serves plans from a per-thread table that is checked
 * against a generation counter. On a miss it falls back to GetLocked, which runs under FLock,
 * tries wisdom-only planning and then an estimate, and queues the estimate's (kind, length) with
 * the measurer when background planning is on. When the measurer raises WisdomReady, the next Get
 * calls Adopt, which imports the wisdom file, re-plans the unmeasured entries from wisdom only and
 * bumps the generation, so every thread's table is thrown away. Every planning call in this file
 * runs while FLock is held.
 */
#include "vec/FFTPlanner.h"

#include "vec/WisdomFile.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// With FFTW_WISDOM_ONLY the planner returns a plan only when the wisdom already holds one for this
// problem, and null otherwise. A null result is how the code tells that no measured plan exists,
// without paying for a measurement.
constexpr unsigned kFromWisdom = FFTW_MEASURE | FFTW_WISDOM_ONLY;

// HARKON_FFT_BACKGROUND=0 (or off, no, false) vetoes background planning.
bool BackgroundVetoed() {
    const char* v = std::getenv("HARKON_FFT_BACKGROUND");
    if (!v) return false;
    // The match is exact and case-sensitive: "OFF" or an empty value does not veto.
    for (const char* off : {"0", "off", "no", "false"})
        if (std::strcmp(v, off) == 0) return true;
    return false;
}

} // namespace

// An empty XDG_CACHE_HOME counts as unset. When HOME is also missing or empty, the result is
// empty, and callers then skip background measurement.
std::string TFFTPlanner::DefaultWisdomFile() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string dir;
    if (cache && *cache) {
        dir = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return {};
        dir = std::string(home) + "/.cache";
    }
    return dir + "/harkon3/fftw-wisdom";
}

// The table is zero-filled as a thread_local of trivial type. Its generation of 0 never equals
// FGeneration, which starts at 1, so a thread's first look-up always goes to GetLocked.
thread_local TFFTPlanner::TLocal TFFTPlanner::tLocal;

TFFTPlanner& TFFTPlanner::Instance() {
    // The planner is built on first use and destroyed at exit, which stops the measurer and frees
    // every plan.
    static TFFTPlanner planner;
    return planner;
}

TFFTPlanner::TFFTPlanner() = default;

// The measurer is stopped first, so no worker or child is left behind. Then both live and retired
// plans are destroyed, and fftw_cleanup comes last, after every plan is gone.
TFFTPlanner::~TFFTPlanner() {
    FMeasurer.Stop();
    for (auto& p : FPlans)
        fftw_destroy_plan(p.second.Plan);
    for (fftw_plan p : FRetired)
        fftw_destroy_plan(p);
    fftw_cleanup();
}

// The scratch arrays are freed straight away; the plan stays usable because callers run it with
// the new-array execute functions. When any allocation fails, the result is null, and GetLocked
// treats that as "no plan".
fftw_plan TFFTPlanner::Make(TFFTKind kind, int n, unsigned flags) {
    // Scratch arrays for planning only; with FFTW_ESTIMATE and
    // FFTW_WISDOM_ONLY they are not written.
    fftw_complex* a = fftw_alloc_complex(n);
    // The half spectrum of a real transform: n/2+1 complex values, for example 5 for n = 8.
    fftw_complex* b = fftw_alloc_complex(n / 2 + 1);
    double* r = fftw_alloc_real(n);
    fftw_plan p = nullptr;
    if (a && b && r) {
        switch (kind) {
        case fkForward:
            p = fftw_plan_dft_1d(n, a, a, FFTW_FORWARD, flags);
            break;
        case fkBackward:
            p = fftw_plan_dft_1d(n, a, a, FFTW_BACKWARD, flags);
            break;
        case fkRealForward:
            p = fftw_plan_dft_r2c_1d(n, r, b, flags);
            break;
        case fkRealBackward:
            p = fftw_plan_dft_c2r_1d(n, b, r, flags);
            break;
        }
    }
    fftw_free(a);
    fftw_free(b);
    fftw_free(r);
    return p;
}

fftw_plan TFFTPlanner::Get(TFFTKind kind, int n) {
    // One atomic load per call: the flag is raised only when a measurement
    // has finished, and the import happens here, on a thread that plans.
    if (FMeasurer.WisdomReady.load(std::memory_order_acquire)) Adopt();
    // The generation is read after any Adopt, so a replacement made just now already empties this
    // thread's table.
    const uint64_t generation = FGeneration.load(std::memory_order_acquire);
    TLocal& local = tLocal;
    // A linear scan of at most 16 slots, with no lock and no atomic write.
    if (local.Generation == generation) {
        for (int i = 0; i < local.Count; ++i)
            if (local.Slots[i].N == n && local.Slots[i].Kind == kind) return local.Slots[i].Plan;
    } else {
        local.Generation = generation;
        local.Count = 0;
    }
    fftw_plan p = GetLocked(kind, n);
    // A plan fetched under an older generation is still valid (plans are
    // never freed while the planner lives); the next look-up refreshes it.
    const int slot = local.Count < kLocalSlots ? local.Count++ : (n & (kLocalSlots - 1));
    local.Slots[slot] = {kind, n, p};
    return p;
}

std::string TFFTPlanner::FileLocked() const {
    return FWisdomFile.empty() ? DefaultWisdomFile() : FWisdomFile;
}

// Wisdom is imported once per file. SetWisdomFile clears the flag, so the next plan look-up reads
// the new file.
void TFFTPlanner::LoadWisdomLocked() {
    if (FWisdomLoaded) return;
    FWisdomLoaded = true;
    TWisdomFile(FileLocked()).Import();
}

// The map is checked again under the lock, because another thread may have made the plan since
// this thread's table missed. An entry is created once and is changed afterwards only by Adopt.
fftw_plan TFFTPlanner::GetLocked(TFFTKind kind, int n) {
    std::lock_guard<std::mutex> guard(FLock);
    const auto key = std::make_pair(kind, n);
    auto it = FPlans.find(key);
    if (it != FPlans.end()) return it->second.Plan;
    LoadWisdomLocked();
    TEntry e;
    e.Plan = Make(kind, n, kFromWisdom);
    if (e.Plan) {
        e.Measured = true;
        ++FCounts.FromWisdom;
    } else {
        e.Plan = Make(kind, n, FFTW_ESTIMATE);
        if (!e.Plan)
            throw std::runtime_error("TVec.FFT: FFTW could not make a plan for length " +
                                     std::to_string(n));
        ++FCounts.Estimated;
        // Requested marks the entry, so SetBackground does not queue it a second time.
        if (FBackground) {
            const std::string file = FileLocked();
            if (!file.empty()) {
                FMeasurer.SetWisdomFile(file);
                FMeasurer.Request(kind, n);
                e.Requested = true;
            }
        }
    }
    FPlans.emplace(key, e);
    return e.Plan;
}

// exchange(false) lets only one thread import for each ready signal. Entries still without wisdom
// keep their estimate plan. A replaced plan goes to FRetired rather than being destroyed, since
// another thread may be running it.
void TFFTPlanner::Adopt() {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FMeasurer.WisdomReady.exchange(false)) return; // another thread was first
    TWisdomFile(FileLocked()).Import();
    bool changed = false;
    for (auto& [key, e] : FPlans) {
        if (e.Measured) continue;
        fftw_plan p = Make(key.first, key.second, kFromWisdom);
        if (!p) continue; // not measured yet: the estimate plan stays
        FRetired.push_back(e.Plan);
        e.Plan = p;
        e.Measured = true;
        ++FCounts.Adopted;
        changed = true;
    }
    // The generation is bumped only when a plan was replaced, so thread tables survive an import
    // that changed nothing.
    if (changed) FGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Forgets the imported wisdom without reading the new file; LoadWisdomLocked does that on the next
// miss. Plans already in FPlans stay.
void TFFTPlanner::SetWisdomFile(const std::string& file) {
    std::lock_guard<std::mutex> guard(FLock);
    FWisdomFile = file;
    fftw_forget_wisdom();
    FWisdomLoaded = false;
}

std::string TFFTPlanner::WisdomFile() {
    std::lock_guard<std::mutex> guard(FLock);
    return FileLocked();
}

// The veto is checked on every call, so the environment always wins. Turning planning off stops
// the measurer and drops its queue, but the Requested flags stay set, so those lengths are not
// queued again when it is turned back on.
void TFFTPlanner::SetBackground(bool on) {
    std::lock_guard<std::mutex> guard(FLock);
    on = on && !BackgroundVetoed();
    if (on == FBackground) return;
    FBackground = on;
    if (!on) {
        FMeasurer.Stop();
        return;
    }
    // Lengths already in use by estimate get their measurement now.
    const std::string file = FileLocked();
    if (file.empty()) return;
    FMeasurer.SetWisdomFile(file);
    for (auto& [key, e] : FPlans)
        if (!e.Measured && !e.Requested) {
            FMeasurer.Request(key.first, key.second);
            e.Requested = true;
        }
}

bool TFFTPlanner::Background() {
    std::lock_guard<std::mutex> guard(FLock);
    return FBackground;
}

bool TFFTPlanner::Measured(TFFTKind kind, int n) {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FPlans.find({kind, n});
    return it != FPlans.end() && it->second.Measured;
}

// Started and Failed come from the measurer; the other counts are the planner's own.
TFFTPlanCounts TFFTPlanner::Counts() {
    std::lock_guard<std::mutex> guard(FLock);
    TFFTPlanCounts c = FCounts;
    c.Started = FMeasurer.Started();
    c.Failed = FMeasurer.Failed();
    return c;
}

// The existing file is imported first, so the stored file holds both the old and the new plans.
// Each measured plan is destroyed at once, because only the wisdom it leaves behind is wanted.
void TFFTPlanner::MeasureInto(const std::string& file,
                              const std::vector<std::pair<TFFTKind, int>>& plans) {
    std::lock_guard<std::mutex> guard(FLock);
    TWisdomFile wisdom(file);
    wisdom.Import();
    for (const auto& [kind, n] : plans) {
        // Lengths below 2 are skipped silently here, while TVec's transforms raise for them.
        if (n < 2) continue;
        fftw_plan p = Make(kind, n, FFTW_MEASURE);
        if (!p)
            throw std::runtime_error("FFTW could not measure a plan for length " +
                                     std::to_string(n));
        fftw_destroy_plan(p);
    }
    wisdom.Store();
    // Plans of this process still made by estimate may now have wisdom.
    FMeasurer.WisdomReady.store(true, std::memory_order_release);
}
