// Once sizes are stable an analyser update or an FRF update must not touch
// the heap, through any allocation function.

#include "common/AllocationCounter.h"
#include "spectrum/FrfEstimator.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Each case builds a 44100 Hz, 8192-sample signal and lets two updates size the buffers and plans,
// then counts allocations over three more updates; five updates in all must leave Averaged at 5,
// showing averaging still ran.
TEST(SpectrumAnalyzerAllocation, StableUpdatesAllocateNothing) {
    // Builds that cannot count allocations skip instead of reporting a zero count.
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
            // Only allocations made while the counter exists are counted; Count is read before it
            // goes out of scope.
            TAllocationCounter counter;
            for (int i = 0; i < 3; ++i)
                a.Update();
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0) << c.name;
        EXPECT_EQ(a.Stats().Averaged(), 5u) << c.name;
    }
}

// Same pattern for the FRF estimator: two Add calls make the plans, and three more are counted
// while the force window moves each time.
TEST(FrfEstimatorAllocation, StableUpdatesAllocateNothing) {
    if (!TAllocationCounter::Available()) GTEST_SKIP() << "allocations cannot be counted in this build";
    struct Case {
        const char* name;
        TFrfType type;
        TAveraging averaging;
        int padding;
        bool window;
        int offset; // response samples start this many values into their buffer
        int responses;
    } cases[] = {
        {"accelerance, infinite", ftAccelerance, avLinearInf, 1, false, 0, 1},
        {"mobility, none, padded", ftMobility, avNone, 4, false, 0, 1},
        {"receptance, exponential window", ftReceptance, avLinearInf, 2, true, 0, 1},
        {"response not aligned", ftAccelerance, avLinearInf, 1, false, 1, 1},
        {"seven responses", ftMobility, avLinearInf, 1, false, 0, 7},
        {"seven responses, window, padded", ftAccelerance, avLinearInf, 2, true, 0, 7},
    };
    for (const auto& c : cases) {
        TFrfSettings s;
        s.Length = 8192;
        s.ZeroPadding = c.padding;
        s.Type = c.type;
        s.Averaging = c.averaging;
        if (c.window) s.ExpWindowEnd = 5.0;
        if (c.responses > 1) s.Responses.assign(size_t(c.responses), TFrfCalibration{});
        TFrfEstimator e(s);
        // The response buffer holds one extra value so that offset 1 still fits 8192 samples.
        TVec force(8192), response(8193);
        for (int i = 0; i < 8192; ++i) {
            // The force is ten ones followed by small ripple; the response is a decaying sine.
            force[i] = i < 10 ? 1.0 : 0.001 * (i % 5);
            response[i + c.offset] = std::sin(0.01 * i) * std::exp(-i / 900.0);
        }
        // Every response the same samples: only the bookkeeping is under test.
        const std::vector<const double*> x(size_t(c.responses), response.Values() + c.offset);
        e.Add(force.Values(), x, 300); // makes the plans
        e.Add(force.Values(), x, 300);
        long allocations = 0;
        {
            TAllocationCounter counter;
            for (int i = 0; i < 3; ++i)
                e.Add(force.Values(), x, 300 - 50 * i); // the force window moves
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0) << c.name;
        // With avNone the count stays 1; otherwise all five Add calls are counted.
        EXPECT_EQ(e.Averaged(), c.averaging == avNone ? 1 : 5) << c.name;
    }
}
