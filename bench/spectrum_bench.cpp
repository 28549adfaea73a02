// One analyser update (Hanning window, dB output, running linear average: the
// application's capture path) against the bare FFTW real transform of the
// same length, timed alternately in the same loop so the ratio comes from one
// run. Background planning is on, as in the program: the first update plans
// by estimate and starts the plan tool, and the benchmark waits until the
// measured plan is in before timing (seconds per length on the first run;
// later runs find the plans in the wisdom file). The bare plan is made from
// the same wisdom (an estimate plan only if there is none), so the two
// transforms are the same code.
//
// Counters: ratio (median update / median bare transform), update_us and
// fft_us (medians), measured (1 when both use a measured plan) and
// allocs_per_update (heap allocations inside the timed updates; 0 expected).

#include "spectrum/SpectrumAnalyzer.h"
#include "vec/FFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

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

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

fftw_plan BarePlan(int n, double* in, fftw_complex* out, bool& measured) {
    static bool wisdom = false;
    if (!wisdom) {
        wisdom = true;
        std::string file = FFTWisdomFile();
        if (!file.empty()) fftw_import_wisdom_from_filename(file.c_str());
    }
    fftw_plan p = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    measured = p != nullptr;
    return p ? p : fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
}

void BM_AnalyzerUpdate(benchmark::State& state) {
    const int len = static_cast<int>(state.range(0));
    const int padding = static_cast<int>(state.range(1));

    TSignal signal;
    signal.SetSamplingFrequency(44100);
    signal.SetLength(len);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 0.01);
    for (int i = 0; i < len; ++i)
        signal.Data()[i] = std::exp(-i / 2000.0) * std::sin(0.05 * i) + noise(rng);

    TSpectrumAnalyzer analyzer;
    analyzer.SetInput(&signal);
    analyzer.SetDCDump(false);
    analyzer.SetPhaseMode(pmIgnore);
    analyzer.SetWindow(wtHanning);
    analyzer.SetZeroPadding(padding);
    analyzer.SetLogarithmic(true);
    analyzer.SetLogType(ltRelative);
    analyzer.Stats().SetAveraging(avLinearInf);
    FFTSetBackgroundPlanning(true);
    analyzer.Update(); // sizes the work vectors, builds the window and the plan
    FFTWaitForPlans(600);
    analyzer.Update(); // takes up the measured plan
    const int n = analyzer.FFTLength();

    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    bool wisdomBare = false;
    fftw_plan plan = BarePlan(n, in, out, wisdomBare);
    for (int i = 0; i < n; ++i)
        in[i] = i < len ? signal.Data()[i] : 0.0;
    fftw_execute(plan);

    // Per-iteration times, so the ratio can be taken of medians: on a shared
    // machine a preempted iteration would otherwise weigh on one side only.
    std::vector<double> fftTimes, updateTimes;
    fftTimes.reserve(state.max_iterations);
    updateTimes.reserve(state.max_iterations);
    long allocations = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        fftw_execute(plan);
        auto t1 = Clock::now();
        long a0 = gAllocations.load();
        analyzer.Update();
        allocations += gAllocations.load() - a0;
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(analyzer.Amplt().Values());
        fftTimes.push_back(std::chrono::duration<double>(t1 - t0).count());
        updateTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const double fft = Median(fftTimes), update = Median(updateTimes);
    state.counters["N"] = n;
    state.counters["ratio"] = update / fft;
    state.counters["update_us"] = update * 1e6;
    state.counters["fft_us"] = fft * 1e6;
    state.counters["measured"] = FFTPlanMeasured(fkRealForward, n) && wisdomBare ? 1 : 0;
    state.counters["allocs_per_update"] = double(allocations) / double(state.iterations());

    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

BENCHMARK(BM_AnalyzerUpdate)
    ->ArgNames({"L", "pad"})
    ->ArgsProduct({{8192, 32768, 65536}, {1, 4}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
