// One capture through the main window at the largest built-in settings
// (65536 samples, zero padding 4): the session's capture step (clip test,
// hit screening, scaling, copies, force window, analysis) and the window's
// refill of both charts as the session reports it, measured against the 100 ms tick
// the capture must fit into. "tick_fraction" is the share of one tick; the
// budget is 0.25. The drawn variant also lets both charts paint offscreen.
#include "app/AudioFrm.h"
#include "app/AppPaths.h"
#include "app/MessageBox.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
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

    TRig() {
        devices.AddDevice(TSimulation{});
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
        frm->Session.SetSignalLength(65536);
        frm->SelectZeroPadding(4);
        // A struck, ringing structure in raw 16-bit units.
        capture.SetLength(65536);
        for (int i = 0; i < 65536; ++i)
            capture[i] = std::round(20000 * std::exp(-i / 3000.0) *
                                    std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
        QCoreApplication::processEvents();
    }
    ~TRig() {
        frm.reset();
        TMessageBox::SetHandler(nullptr);
        TAppPaths::SetDataFolder(QString());
        TAppPaths::SetSettingsFile(QString());
    }
    void OneCapture() {
        // What the recorder hands over, then the step a tick takes with it.
        frm->Session.SignalForce.Data().Copy(capture);
        frm->Session.ProcessCapture();
    }
};

void TickFraction(benchmark::State& state) {
    state.counters["tick_fraction"] = benchmark::Counter(
        0.1 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CaptureWithChartRefill(benchmark::State& state) {
    TRig rig;
    rig.OneCapture();
    for (auto _ : state) rig.OneCapture();
    TickFraction(state);
    state.counters["lines"] = rig.frm->Session.SpectrumAnalyzerForce.Length();
}

void BM_CaptureRefillAndDraw(benchmark::State& state) {
    TRig rig;
    rig.OneCapture();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        rig.OneCapture();
        QCoreApplication::processEvents(); // the queued replots of both charts
    }
    TickFraction(state);
}

} // namespace

BENCHMARK(BM_CaptureWithChartRefill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureRefillAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
