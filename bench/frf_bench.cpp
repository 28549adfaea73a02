// One FRF update (two captured blocks in, Gff, Gxx, Gfx, H1, H2 and the
// coherence updated) against one bare FFTW real transform of the same length
// N, timed alternately in the same loop so the ratio comes from one run. The
// update holds two transforms of N, so 2 is its floor; the target is 2.6 for
// N >= 131072. The bare plan is made by the vector layer's policy (measured
// wisdom when present, else an estimate plan), so both sides run the same
// transform code.
//
// BM_FrfResponses: the same for one force and R responses against R + 1
// bare transforms, each of its own block; the goal is 1.3 for seven
// responses at 32768 samples.
//
// Counters: ratio (median update / median bare transform, wall time),
// ratio_cpu (the same in this thread's CPU time, which leaves out the time the
// scheduler gave to other processes on a shared machine), update_us and
// fft_us (medians) and allocs_per_update (heap allocations inside the timed
// updates, aligned_alloc included; 0 expected).

#include "spectrum/FrfEstimator.h"
#include "vec/FFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>
#include <random>
#include <string>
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

// The vector layer's storage comes from aligned_alloc: count it too.
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++gAllocations;
    void* p = nullptr;
    if (posix_memalign(&p, std::max(alignment, sizeof(void*)), size) != 0) return nullptr;
    return p;
}

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread: time the scheduler gave to another process (the
// machine is shared) is not counted, though its effect on the caches is.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Per-iteration times of the transforms alone and of the update, wall and
// thread CPU, so the ratio can be taken of medians: on a shared machine a
// preempted iteration would otherwise weigh on one side only.
struct TRatioTimes {
    std::vector<double> Fft, Update, FftCpu, UpdateCpu;

    explicit TRatioTimes(const benchmark::State& state) {
        for (auto* v : {&Fft, &Update, &FftCpu, &UpdateCpu})
            v->reserve(state.max_iterations);
    }
    // t0..t1 the transforms, t1..t2 the update; c the thread CPU times.
    void Add(Clock::time_point t0, Clock::time_point t1, Clock::time_point t2, double c0,
             double c1, double c2) {
        Fft.push_back(std::chrono::duration<double>(t1 - t0).count());
        Update.push_back(std::chrono::duration<double>(t2 - t1).count());
        FftCpu.push_back(c1 - c0);
        UpdateCpu.push_back(c2 - c1);
    }
    void Report(benchmark::State& state, long allocations) {
        const double fft = Median(Fft), update = Median(Update);
        state.counters["ratio"] = update / fft;
        state.counters["ratio_cpu"] = Median(UpdateCpu) / Median(FftCpu);
        state.counters["update_us"] = update * 1e6;
        state.counters["fft_us"] = fft * 1e6;
        state.counters["allocs_per_update"] = double(allocations) / double(state.iterations());
    }
};

fftw_plan BarePlan(int n, double* in, fftw_complex* out) {
    static bool wisdom = false;
    if (!wisdom) {
        wisdom = true;
        std::string file = FFTWisdomFile();
        if (!file.empty()) fftw_import_wisdom_from_filename(file.c_str());
    }
    fftw_plan p = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    return p ? p : fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
}

void BM_FrfUpdate(benchmark::State& state) {
    const int len = static_cast<int>(state.range(0));
    const int padding = static_cast<int>(state.range(1));

    TFrfSettings s;
    s.Length = len;
    s.ZeroPadding = padding;
    s.SampleRate = 48000;
    s.Calibration.ForceSensitivity = 2.25;
    s.Calibration.ResponseSensitivity = 10.2;
    s.Averaging = avLinearInf;
    s.Type = ftMobility; // the type step is inside the timed update
    TFrfEstimator frf(s);

    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 0.01);
    // Captures arrive as vectors, as the session keeps them.
    TVec force(len), response(len);
    for (int i = 0; i < len; ++i) {
        force[i] = (i < 20 ? 40 * std::sin(3.14159265 * i / 20) : 0.0) + noise(rng);
        response[i] = 30 * std::exp(-i / 3000.0) * std::sin(0.05 * i) + noise(rng);
    }
    frf.Add(force, response, 400); // makes the plan
    frf.Add(force, response, 400);
    const int n = frf.FFTLength();

    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = BarePlan(n, in, out);
    for (int i = 0; i < n; ++i)
        in[i] = i < len ? response[i] : 0.0;
    fftw_execute(plan);

    TRatioTimes times(state);
    long allocations = 0;
    for (auto _ : state) {
        const double c0 = ThreadSeconds();
        auto t0 = Clock::now();
        fftw_execute(plan);
        auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        long a0 = gAllocations.load();
        frf.Add(force.Values(), response.Values(), 400);
        allocations += gAllocations.load() - a0;
        auto t2 = Clock::now();
        const double c2 = ThreadSeconds();
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(frf.H1().Values());
        times.Add(t0, t1, t2, c0, c1, c2);
    }
    state.counters["N"] = n;
    times.Report(state, allocations);

    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

BENCHMARK(BM_FrfUpdate)
    ->ArgNames({"L", "pad"})
    ->ArgsProduct({{32768, 131072, 262144}, {1, 4}})
    ->Unit(benchmark::kMicrosecond);

void BM_FrfResponses(benchmark::State& state) {
    const int len = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));

    TFrfSettings s;
    s.Length = len;
    s.SampleRate = 48000;
    s.Calibration.ForceSensitivity = 2.25;
    s.Calibration.ResponseSensitivity = 10.2;
    for (int r = 0; r < count; ++r) {
        TFrfCalibration c = s.Calibration;
        c.ResponseSensitivity = 10.2 + r;
        s.Responses.push_back(c);
    }
    s.Averaging = avLinearInf;
    s.Type = ftMobility;
    TFrfEstimator frf(s);

    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 0.01);
    TVec force(len);
    std::vector<TVec> responses(static_cast<size_t>(count), TVec(len));
    for (int i = 0; i < len; ++i) {
        force[i] = (i < 20 ? 40 * std::sin(3.14159265 * i / 20) : 0.0) + noise(rng);
        for (int r = 0; r < count; ++r)
            responses[size_t(r)][i] =
                (30 - r) * std::exp(-i / 3000.0) * std::sin((0.05 + 0.01 * r) * i) + noise(rng);
    }
    std::vector<const double*> values;
    for (const TVec& x : responses)
        values.push_back(x.Values());
    frf.Add(force.Values(), values, 400); // makes the plan
    frf.Add(force.Values(), values, 400);
    const int n = frf.FFTLength();

    // Each bare transform has its own input and output, as each channel has.
    const int blocks = count + 1;
    std::vector<double*> ins;
    std::vector<fftw_complex*> outs;
    for (int b = 0; b < blocks; ++b) {
        ins.push_back(fftw_alloc_real(n));
        outs.push_back(fftw_alloc_complex(n / 2 + 1));
        const double* src = b == 0 ? force.Values() : values[size_t(b - 1)];
        for (int i = 0; i < n; ++i)
            ins.back()[i] = i < len ? src[i] : 0.0;
    }
    fftw_plan plan = BarePlan(n, ins[0], outs[0]);
    for (int b = 0; b < blocks; ++b)
        fftw_execute_dft_r2c(plan, ins[size_t(b)], outs[size_t(b)]);

    TRatioTimes times(state);
    long allocations = 0;
    for (auto _ : state) {
        const double c0 = ThreadSeconds();
        auto t0 = Clock::now();
        for (int b = 0; b < blocks; ++b)
            fftw_execute_dft_r2c(plan, ins[size_t(b)], outs[size_t(b)]);
        auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        long a0 = gAllocations.load();
        frf.Add(force.Values(), values, 400);
        allocations += gAllocations.load() - a0;
        auto t2 = Clock::now();
        const double c2 = ThreadSeconds();
        benchmark::DoNotOptimize(outs.back());
        benchmark::DoNotOptimize(frf.H1(count - 1).Values());
        times.Add(t0, t1, t2, c0, c1, c2);
    }
    state.counters["N"] = n;
    state.counters["transforms"] = blocks;
    times.Report(state, allocations);

    fftw_destroy_plan(plan);
    for (double* p : ins)
        fftw_free(p);
    for (fftw_complex* p : outs)
        fftw_free(p);
}

BENCHMARK(BM_FrfResponses)
    ->ArgNames({"L", "R"})
    ->ArgsProduct({{32768}, {1, 7}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
