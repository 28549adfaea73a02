// The recorder's per-tick work at 44.1 kHz, 16-bit mono, on the simulated
// device and a virtual clock (device time is advanced outside the timed
// part): the capture-mode tick that scans 100 ms of new frames and finds
// nothing, and a tick that delivers a 65536-frame block. "x_realtime" is
// audio seconds handled per second of work.
#include "audio/SignalIn.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double Rate = 44100;

struct Rig {
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices{clock};
    TSignalIn in;

    explicit Rig(const TSimulation& sim) {
        devices.AddDevice(sim);
        in.SetWaveInService(&devices);
        in.SetPoster(&poster);
        in.SetSamplingFrequency(Rate);
        in.SetQuantization(16);
        in.SetNumBuffers(12);
        in.SetBufferSize(2 * static_cast<int>(Rate));
        in.SetTriggering(trSingle);
        in.SetTriggerMode(trAboveBelow);
        in.SetTriggerAbove(16384);
        in.SetTriggerBelow(-16384);
    }
    void Advance(int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            clock.AdvanceMs(10);
            poster.Drain();
        }
    }
};

void BM_CaptureTickScanNothing(benchmark::State& state) {
    TSimulation noise;
    noise.Amplitude = 0;
    noise.NoiseLevel = 0.01;
    Rig rig(noise);
    rig.in.SetTriggerPosition(tpUser);
    rig.in.SetTriggerDelay(30);
    rig.in.Start();
    TSignal force;
    force.SetLength(32768);
    rig.Advance(2000);
    rig.in.CaptureTriggered(&force, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        rig.Advance(100);
        state.ResumeTiming();
        bool got = rig.in.CaptureTriggered(&force, nullptr);
        benchmark::DoNotOptimize(got);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(0.1 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CaptureTickDeliver65536(benchmark::State& state) {
    TSimulation strikes;
    strikes.Amplitude = 0.9;
    strikes.WidthMs = 1;
    strikes.FirstStrikeMs = 1950; // one strike inside every tick's 100 ms window
    strikes.IntervalMs = 100;
    strikes.NoiseLevel = 0.001;
    Rig rig(strikes);
    rig.in.SetTriggerPosition(tpBefore);
    rig.in.Start();
    TSignal force;
    force.SetLength(65536);
    rig.Advance(2000);
    rig.in.CaptureTriggered(&force, nullptr);
    int64_t delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.in.ResetTrigger();
        rig.Advance(100);
        state.ResumeTiming();
        delivered += rig.in.CaptureTriggered(&force, nullptr);
    }
    if (delivered != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a tick delivered no block");
    state.counters["x_realtime"] =
        benchmark::Counter(65536.0 / Rate * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CaptureTickScanNothing);
BENCHMARK(BM_CaptureTickDeliver65536);
BENCHMARK_MAIN();
