// The update path runs for every capture and every continuous-mode tick; once
// sizes are stable it must not touch the heap.
#include "Probe.h"
#include "analysis/SignalCollection.h"
#include "analysis/SignalItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
} // namespace

// The replacements pair malloc with free; GCC cannot see that through
// inlining and would warn about a new/free mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(UpdatePath, DoesNotAllocateOnceSizesAreStable) {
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

    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 10; ++i)
        analyzer.Update();
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(redraws, 11);
}

} // namespace
