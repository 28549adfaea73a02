// Once sizes are stable an analyser update or an FRF update must not touch
// the heap: counted here by replacing the global allocation functions of this
// test binary (aligned_alloc included, where vector storage comes from).

#include "spectrum/FrfEstimator.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HK_COUNT_ALLOCATIONS 0 // the sanitizer owns operator new
#else
#define HK_COUNT_ALLOCATIONS 1
#endif

#if HK_COUNT_ALLOCATIONS
namespace {
std::atomic<long> gAllocations{0};
}

// The replacements pair malloc with free; GCC cannot see that through
// inlining and would warn about a new/free mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

// Vector storage comes from aligned_alloc, which operator new does not see.
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++gAllocations;
    void* p = nullptr;
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0)
        return nullptr;
    return p;
}
#endif

TEST(SpectrumAnalyzerAllocation, StableUpdatesAllocateNothing) {
#if !HK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    struct Case {
        const char* name;
        TPhaseMode phase;
        TAveraging averaging;
        int padding;
    } cases[] = {
        {"application setting", pmIgnore, avLinearInf, 1},
        {"with phase, padded", pm360, avLinearInf, 4},
        {"peak hold", pm360, avPeakHoldInf, 2},
        {"complex average", pmIgnore, avCplxLinearInf, 1},
    };
    for (const auto& c : cases) {
        TSignal signal;
        signal.SetSamplingFrequency(44100);
        signal.SetLength(8192);
        for (int i = 0; i < 8192; ++i)
            signal.Data()[i] = std::sin(0.01 * i) + 0.001 * (i % 7);
        TSpectrumAnalyzer a;
        a.SetInput(&signal);
        a.SetWindow(wtHanning);
        a.SetLogarithmic(true);
        a.SetLogType(ltRelative);
        a.SetPhaseMode(c.phase);
        a.SetZeroPadding(c.padding);
        a.Stats().SetAveraging(c.averaging);
        a.Update(); // sizes everything, makes the transform plan
        a.Update();
        long before = gAllocations.load();
        for (int i = 0; i < 3; ++i)
            a.Update();
        EXPECT_EQ(gAllocations.load() - before, 0) << c.name;
        EXPECT_EQ(a.Stats().Averaged(), 5u) << c.name;
    }
#endif
}

TEST(FrfEstimatorAllocation, StableUpdatesAllocateNothing) {
#if !HK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    struct Case {
        const char* name;
        TFrfType type;
        TAveraging averaging;
        int padding;
        bool window;
        int offset; // response samples start this many values into their buffer
    } cases[] = {
        {"accelerance, infinite", ftAccelerance, avLinearInf, 1, false, 0},
        {"mobility, none, padded", ftMobility, avNone, 4, false, 0},
        {"receptance, exponential window", ftReceptance, avLinearInf, 2, true, 0},
        {"response not aligned", ftAccelerance, avLinearInf, 1, false, 1},
    };
    for (const auto& c : cases) {
        TFrfSettings s;
        s.Length = 8192;
        s.ZeroPadding = c.padding;
        s.Type = c.type;
        s.Averaging = c.averaging;
        if (c.window) s.ExpWindowEnd = 5.0;
        TFrfEstimator e(s);
        TVec force(8192), response(8193);
        for (int i = 0; i < 8192; ++i) {
            force[i] = i < 10 ? 1.0 : 0.001 * (i % 5);
            response[i + c.offset] = std::sin(0.01 * i) * std::exp(-i / 900.0);
        }
        const double* x = response.Values() + c.offset;
        e.Add(force.Values(), x, 300); // makes the plans
        e.Add(force.Values(), x, 300);
        long before = gAllocations.load();
        for (int i = 0; i < 3; ++i)
            e.Add(force.Values(), x, 300 - 50 * i); // the force window moves
        EXPECT_EQ(gAllocations.load() - before, 0) << c.name;
        EXPECT_EQ(e.Averaged(), c.averaging == avNone ? 1 : 5) << c.name;
    }
#endif
}
