// The update path runs for every capture and every continuous-mode tick; once
// sizes are stable it must not touch the heap.
#include "Probe.h"
#include "analysis/SignalCollection.h"
#include "analysis/SignalItem.h"
#include "common/AllocationCounter.h"
#include "vec/Vec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <vector>

namespace {

// Where the counter self-test keeps each block, so that the compiler cannot
// drop an allocation whose result nobody uses.
void* volatile gSink = nullptr;

// A counter that misses one allocation function would let a per-update
// temporary pass unseen, so each one the code can reach is tried here.
TEST(AllocationCounter, SeesEveryAllocationFunction) {
    if (!TAllocationCounter::Available()) GTEST_SKIP() << "allocations cannot be counted in this build";
    struct Case {
        const char* name;
        std::function<void()> allocate;
    } cases[] = {
        {"malloc", [] { gSink = std::malloc(24); std::free(gSink); }},
        {"calloc", [] { gSink = std::calloc(3, 8); std::free(gSink); }},
        {"realloc", [] { gSink = std::realloc(nullptr, 24); std::free(gSink); }},
        {"aligned_alloc", [] { gSink = std::aligned_alloc(64, 128); std::free(gSink); }},
        {"posix_memalign",
         [] {
             void* p = nullptr;
             EXPECT_EQ(posix_memalign(&p, 64, 128), 0);
             gSink = p;
             std::free(p);
         }},
        {"memalign", [] { gSink = memalign(64, 128); std::free(gSink); }},
        {"operator new", [] { gSink = ::operator new(24); ::operator delete(gSink); }},
        {"operator new[]", [] { gSink = ::operator new[](24); ::operator delete[](gSink); }},
        {"nothrow operator new",
         [] { gSink = ::operator new(24, std::nothrow); ::operator delete(gSink); }},
        {"aligned operator new",
         [] {
             gSink = ::operator new(24, std::align_val_t{128});
             ::operator delete(gSink, std::align_val_t{128});
         }},
        {"aligned nothrow operator new[]",
         [] {
             gSink = ::operator new[](24, std::align_val_t{128}, std::nothrow);
             ::operator delete[](gSink, std::align_val_t{128});
         }},
        {"std::vector", [] { std::vector<double> v(100); gSink = v.data(); }},
        {"TVec", [] { TVec v(100); gSink = v.Values(); }},
    };
    for (const auto& c : cases) {
        TAllocationCounter counter;
        c.allocate();
        EXPECT_EQ(counter.Count(), 1) << c.name;
    }
}

TEST(UpdatePath, DoesNotAllocateOnceSizesAreStable) {
    if (!TAllocationCounter::Available()) GTEST_SKIP() << "allocations cannot be counted in this build";
    TSignal source;
    source.SetLength(4096);
    source.SetSamplingFrequency(44100);
    TProbe analyzer;
    analyzer.SetName("Analyzer");
    analyzer.SetUsesInputs(true);
    analyzer.SetInput(&source);
    TSignalCollection chart(nullptr);
    int redraws = 0;
    chart.SetOnInputUpdate([&](TObject*) { ++redraws; });
    chart.AddItem()->SetInput(&source);
    analyzer.Update();

    long allocations = 0;
    {
        TAllocationCounter counter;
        for (int i = 0; i < 10; ++i)
            analyzer.Update();
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(redraws, 11);
}

} // namespace
