// Once sizes are stable an analyser update must not touch the heap, through
// any allocation function.

#include "common/AllocationCounter.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SpectrumAnalyzerAllocation, StableUpdatesAllocateNothing) {
    if (!TAllocationCounter::Available()) GTEST_SKIP() << "allocations cannot be counted in this build";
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
        long allocations = 0;
        {
            TAllocationCounter counter;
            for (int i = 0; i < 3; ++i)
                a.Update();
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0) << c.name;
        EXPECT_EQ(a.Stats().Averaged(), 5u) << c.name;
    }
}
