// One capture through the main window at the largest built-in settings
// (65536 samples, zero padding 4): the session's capture step (clip test,
// hit screening, scaling, copies, force window, analysis) and the window's
// refill of both charts as the session reports it, measured against the 100 ms tick
// the capture must fit into. "tick_fraction" is the share of one tick; the
// budget is 0.25. The drawn variant also lets both charts paint offscreen.
#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "app/MessageBox.h"
#include "measure/ChannelTable.h"
#include "measure/SimulatedRecording.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedPlate.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

struct TRig {
    QTemporaryDir dir;
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices{clock};
    TClockTimerService timers{clock};
    std::unique_ptr<TAudioFrm> frm;
    TVec capture;

    // The window on this device, its average infinite and re-armed by
    // itself.
    explicit TRig(const TSimulation& device = {}) {
        devices.AddDevice(device);
        TAppPaths::SetDataFolder(dir.path());
        TAppPaths::SetSettingsFile(dir.filePath("bench.ini"));
        TMessageBox::SetHandler([](TMessageKind, const QString&) { return true; });
        TAudioFrmServices s;
        s.WaveIn = &devices;
        s.Timers = &timers;
        s.Poster = &poster;
        s.PlaySound = [](const QString&) {};
        frm = std::make_unique<TAudioFrm>(s);
        frm->resize(1280, 800);
        frm->show();
        frm->Session.SetAveragingKind(akLinearInfinite);
        frm->Session.SetResetMode(rsAuto);
        QCoreApplication::processEvents();
    }
    ~TRig() {
        frm.reset();
        TMessageBox::SetHandler(nullptr);
        TAppPaths::SetDataFolder(QString());
        TAppPaths::SetSettingsFile(QString());
    }
    // The largest built-in settings and a capture to hand over.
    void LargestCapture() {
        frm->Session.SetSignalLength(65536);
        frm->SelectZeroPadding(4);
        // A struck, ringing structure in raw 16-bit units.
        capture.SetLength(65536);
        for (int i = 0; i < 65536; ++i)
            capture[i] = std::round(20000 * std::exp(-i / 3000.0) *
                                    std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
        QCoreApplication::processEvents();
    }
    void OneCapture() {
        // What the recorder hands over, then the step a tick takes with it.
        frm->Session.SignalForce.Data().Copy(capture);
        frm->Session.ProcessCapture();
    }
};

void TickFraction(benchmark::State& state) {
    state.counters["tick_fraction"] =
        benchmark::Counter(0.1 * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CaptureWithChartRefill(benchmark::State& state) {
    TRig rig;
    rig.LargestCapture();
    rig.OneCapture();
    for (auto _ : state)
        rig.OneCapture();
    TickFraction(state);
    state.counters["lines"] = rig.frm->Session.SpectrumAnalyzerForce.Length();
}

void BM_CaptureRefillAndDraw(benchmark::State& state) {
    TRig rig;
    rig.LargestCapture();
    rig.OneCapture();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        rig.OneCapture();
        QCoreApplication::processEvents(); // the queued replots of both charts
    }
    TickFraction(state);
}

// An FRF capture of several channels shown in the window: the simulated
// plate's hammer and N - 1 responses replayed from a recording (so the
// device's own synthesis costs nothing), through a channel table, on the
// virtual clock; each iteration advances it by one strike (2 s): the
// recorder's blocks, the capture, its screening, the FRF of every response,
// the live fit's input and the redraws, then the live fit of every
// response (on its worker) is waited for. Arg: channels (2 or 8). The CPU
// column is the window thread's time per capture: the ratio of the
// 8-channel run's to the 2-channel run's is what several channels cost the
// window; ms_per_capture (wall) adds the worker's fit.
void BM_FrfCaptureShown(benchmark::State& state) {
    const int channels = int(state.range(0));
    QTemporaryDir dir;
    TSimulation plate = HammerAndPlate(0.13, 0.21);
    // Responses 5..8 repeat the corners' sensors: the cost is the channels'.
    while (plate.ChannelModes.size() < size_t(channels - 1))
        plate.ChannelModes.push_back(plate.ChannelModes[plate.ChannelModes.size() % 4]);
    plate.ChannelModes.resize(size_t(channels - 1));
    plate.Channels = channels;
    const std::string wav = dir.filePath("plate.wav").toStdString();
    WriteSimulatedRecording(wav, plate, 24.5, 48000, 24);
    TSimulation replay;
    replay.Name = "Replay";
    replay.WavFile = wav;
    replay.NoiseLevel = 0;
    replay.Channels = channels;

    TRig rig(replay);
    TAudioFrm& frm = *rig.frm;
    frm.Session.SetSignalLength(32768);
    frm.SelectMeasurement(mtFrf);
    TChannelTable table;
    table.Rows.push_back({1, crForce, 1, 3, std::nullopt, cuNewton, 1});
    for (int c = 2; c <= channels; ++c)
        table.Rows.push_back({c, crResponse, c, 3, std::nullopt, cuG, 1});
    if (channels > 2) frm.SetChannelTable(table);
    frm.Start();
    auto advance = [&](double ms) {
        const int64_t until = rig.clock.NowNs() + int64_t(ms * 1e6);
        while (rig.clock.NowNs() < until) {
            rig.clock.Advance(int64_t(10e6));
            rig.poster.Drain();
            QCoreApplication::processEvents();
        }
        frm.WaitForLiveFit();
        rig.poster.Drain();
        QCoreApplication::processEvents();
    };
    advance(2500); // the first strike, and the plans
    for (auto _ : state)
        advance(2000);
    state.counters["ms_per_capture"] =
        benchmark::Counter(double(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["captures"] = double(frm.Session.AverageCount());
    frm.StopRecording();
}

} // namespace

BENCHMARK(BM_CaptureWithChartRefill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureRefillAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrfCaptureShown)
    ->Arg(2)
    ->Arg(8)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
