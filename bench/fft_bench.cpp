// The transform at the lengths the analyser uses: TVec's cached-plan path
// against a bare FFTW plan executed directly. The ratio shows what the
// wrapper costs; "x realtime" shows the headroom at 44.1 kHz.
#include "vec/Vec.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>

namespace {

void Lengths(benchmark::internal::Benchmark* b) {
    for (int n = 8192; n <= 262144; n *= 2) b->Arg(n);
    for (int n : {3 * 4096, 3 * 16384, 3 * 65536}) b->Arg(n);
}

void BM_TVecRealFFT(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TVec x(n), lines;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < n; ++i) x[i] = u(rng);
    lines.FFTFromReal(x);  // plan made outside the timed loop
    for (auto _ : state) {
        lines.FFTFromReal(x);
        benchmark::DoNotOptimize(lines.Values());
    }
    state.counters["x_realtime_44k1"] =
        benchmark::Counter(double(n) / 44100.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BareFFTWReal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan p = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < n; ++i) in[i] = u(rng);
    for (auto _ : state) {
        fftw_execute(p);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(p);
    fftw_free(in);
    fftw_free(out);
}

void BM_TVecComplexFFT(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TVec x(n, true);
    for (int i = 0; i < n; ++i) x.C(i) = {double(i % 7), 0};
    x.FFT();
    for (auto _ : state) {
        x.FFT();
        benchmark::DoNotOptimize(x.Values());
    }
}

} // namespace

BENCHMARK(BM_BareFFTWReal)->Apply(Lengths);
BENCHMARK(BM_TVecRealFFT)->Apply(Lengths);
BENCHMARK(BM_TVecComplexFFT)->Apply(Lengths);
BENCHMARK_MAIN();
