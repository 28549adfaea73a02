// Replotting a spectrum chart of 131072 lines plus a signal chart of 65536
// samples, offscreen at 1600x900, against the same two charts holding 1024
// points each. Both pairs are drawn alternately in one loop so the ratio
// comes from one run. Lines use 1-pixel pens with adaptive sampling.
//
// Counters: ratio (median long replot / median short replot), long_ms and
// short_ms (medians).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "charts/Chart.h"
#include "charts/FastLineSeries.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A spectrum chart and a signal chart, the way the main window stacks them.
struct ChartPair {
    TChart spectrum, signal;
    TFastLineSeries spectrumLine{&spectrum}, signalLine{&signal};

    ChartPair(int lines, int samples) {
        spectrum.resize(1600, 450);
        signal.resize(1600, 450);
        spectrumLine.SetColor(QColor(0, 128, 128));
        signalLine.SetColor(Qt::red);
        spectrum.BottomAxis().SetTitleCaption("Frequency (Hz)");
        spectrum.LeftAxis().SetTitleCaption("Amplitude (dB)");
        signal.BottomAxis().SetTitleCaption("Time (secs)");
        signal.LeftAxis().SetTitleCaption("Force (% full scale)");
        signal.LeftAxis().SetMinMax(-100, 100);
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0, 1);
        const double hz = 22050.0 / lines;
        for (int k = 0; k < lines; ++k) {
            const double f = k * hz;
            spectrumLine.AddXY(f, -60 + 20 * std::exp(-std::pow((f - 2500) / 200, 2)) +
                                      3 * noise(rng));
        }
        const double dt = 1.0 / 44100 * (65536.0 / samples);
        for (int i = 0; i < samples; ++i) {
            const double t = i * dt;
            signalLine.AddXY(t,
                             60 * std::exp(-t / 0.05) * std::sin(2 * M_PI * 2500 * t) + noise(rng));
        }
        spectrumLine.Refresh();
        signalLine.Refresh();
        Replot();
    }
    void Replot() {
        spectrum.Draw();
        signal.Draw();
    }
};

void BM_ChartReplot(benchmark::State& state) {
    ChartPair full(131072, 65536);
    ChartPair small(1024, 1024);
    std::vector<double> longMs, shortMs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        full.Replot();
        auto t1 = Clock::now();
        small.Replot();
        auto t2 = Clock::now();
        longMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        shortMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double l = Median(longMs), s = Median(shortMs);
    state.counters["long_ms"] = l;
    state.counters["short_ms"] = s;
    state.counters["ratio"] = s > 0 ? l / s : 0;
}
BENCHMARK(BM_ChartReplot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
