// Replotting a spectrum chart of 131072 lines plus a signal chart of 65536
// samples, offscreen at 1600x900, against the same two charts holding 1024
// points each. Both pairs are drawn alternately in one loop so the ratio
// comes from one run. Lines use 1-pixel pens with adaptive sampling.
//
// Counters: ratio (median long replot / median short replot), long_ms and
// short_ms (medians). BM_FrfStackVsSpectrum, BM_StabilisationVsSpectrum and
// BM_ShapeFrame: see there.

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
#include "charts/FrfChartStack.h"
#include "charts/ShapePainter.h"
#include "charts/StabilisationChart.h"
#include "modal/EstimatorFit.h"
#include "modal/LiveFit.h"
#include "modal/Stabilisation.h"
#include "platform/QueuePoster.h"
#include "vec/Vec.h"

#include <QImage>
#include <QPainter>

#include <complex>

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

// The FRF's upper area against the spectrum's, both 1600x450 with 131072
// lines: the three stacked charts (|H| with three mode marks, phase,
// coherence) against the single spectrum chart. Measured twice, alternately
// in one loop each: a redraw of what is shown (frf_ratio), and a new average
// put on show and drawn (update_ratio: the window thread's share. For the
// FRF, the copy the live fit takes and its start on the worker, |H|, dB,
// phase and coherence from the complex H, and the fit's modes put in once
// it is done; for the spectrum, its dB values copied in). fit_ms is the
// modal fit itself, on the worker; fit_in_thread_ratio what update_ratio
// would be with the fit in the window's thread.
struct FrfData {
    static constexpr int Lines = 131072;
    TVec h, coherence;
    std::vector<double> spectrumDb;
    FrfData() {
        h.SetComplex(true);
        h.SetLength(Lines + 1);
        coherence.SetLength(Lines + 1);
        spectrumDb.resize(Lines);
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0, 1e-3);
        const double hz = 24000.0 / Lines;
        const double modes[][3] = {{180, 0.02, 4}, {650, 0.01, 6}, {1450, 0.008, 12}};
        for (int k = 0; k <= Lines; ++k) {
            const double w = 2 * M_PI * k * hz;
            std::complex<double> a = 0;
            for (const auto& m : modes) {
                const double w0 = 2 * M_PI * m[0];
                a += -w * w / (m[2] * std::complex<double>(w0 * w0 - w * w, 2 * m[1] * w0 * w));
            }
            a += std::complex<double>(noise(rng), noise(rng));
            h.Values()[2 * k] = a.real();
            h.Values()[2 * k + 1] = a.imag();
            coherence[k] = 1 - std::fabs(noise(rng)) * 100;
            if (k > 0) spectrumDb[k - 1] = 20 * std::log10(std::abs(a));
        }
    }
    // What the window copies for the live fit of a new average: the FRF and
    // the band the hammer excited (to 2 kHz here, above the three modes).
    TEstimatorFitInput FitInput(double hz) const {
        TEstimatorFitInput in;
        TFrf frf;
        frf.Source = "bench";
        frf.ResponseNode = frf.ReferenceNode = 1;
        frf.ResponseDirection = frf.ReferenceDirection = 3;
        frf.H.resize(Lines);
        std::vector<double> axis(Lines);
        for (int k = 0; k < Lines; ++k) {
            frf.H[k] = {h.Values()[2 * k], h.Values()[2 * k + 1]};
            axis[k] = k * hz;
        }
        in.Set.Add(std::move(frf), axis);
        in.Settings.BandHigh = 2000;
        in.HzRes = hz;
        in.Averaged = 5;
        return in;
    }
};

void BM_FrfStackVsSpectrum(benchmark::State& state) {
    static FrfData data;
    const double hz = 24000.0 / FrfData::Lines;
    TFrfChartStack stack;
    stack.resize(1600, 450);
    stack.SetFrf(data.h, &data.coherence, hz, "(m/s^2)/N", true);
    std::vector<TMode> modes(3);
    for (int i = 0; i < 3; ++i) {
        modes[i].Frequency = (i == 0 ? 180 : i == 1 ? 650 : 1450);
        modes[i].DampingRatio = 0.01;
        modes[i].Magnitude = 5;
    }
    stack.SetModes(modes);
    TChart spectrum;
    spectrum.resize(1600, 450);
    TFastLineSeries line(&spectrum);
    line.SetColor(QColor(0, 128, 128));
    spectrum.BottomAxis().SetTitleCaption("Frequency (Hz)");
    spectrum.LeftAxis().SetTitleCaption("Amplitude (dB)");
    for (int k = 1; k <= FrfData::Lines; ++k) line.AddXY(k * hz, data.spectrumDb[k - 1]);
    line.Refresh();
    stack.Draw();
    spectrum.Draw();

    // The live fit as the window runs it: the modes come back through a
    // queue this thread drains.
    TQueuePoster poster;
    std::vector<TMode> fitted;
    TLiveFit live(poster, [&](std::vector<TMode> m) {
        fitted = std::move(m);
        stack.SetModes(fitted);
    });
    std::vector<double> frfMs, specMs, frfUpdMs, specUpdMs, fitMs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        stack.Draw();
        auto t1 = Clock::now();
        spectrum.Draw();
        auto t2 = Clock::now();
        live.Start(data.FitInput(hz));
        stack.SetFrf(data.h, &data.coherence, hz, "(m/s^2)/N", true);
        stack.Draw();
        auto t3 = Clock::now();
        std::copy(data.spectrumDb.begin(), data.spectrumDb.end(), line.YValues().begin());
        line.MarkModified();
        line.Refresh();
        spectrum.Draw();
        auto t4 = Clock::now();
        // Off the clock: the worker's fit; then, on it, its modes put in.
        live.WaitIdle();
        auto t5 = Clock::now();
        poster.Drain();
        auto t6 = Clock::now();
        // The fit alone, as it ran in the window's thread before.
        const TEstimatorFitInput input = data.FitInput(hz);
        auto t7 = Clock::now();
        benchmark::DoNotOptimize(FitEstimatorModes(input));
        auto t8 = Clock::now();
        auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        frfMs.push_back(ms(t0, t1));
        specMs.push_back(ms(t1, t2));
        frfUpdMs.push_back(ms(t2, t3) + ms(t5, t6));
        specUpdMs.push_back(ms(t3, t4));
        fitMs.push_back(ms(t7, t8));
    }
    const double f = Median(frfMs), s = Median(specMs);
    const double fu = Median(frfUpdMs), su = Median(specUpdMs), fit = Median(fitMs);
    state.counters["frf_ms"] = f;
    state.counters["spectrum_ms"] = s;
    state.counters["frf_ratio"] = s > 0 ? f / s : 0;
    state.counters["frf_update_ms"] = fu;
    state.counters["spectrum_update_ms"] = su;
    state.counters["update_ratio"] = su > 0 ? fu / su : 0;
    state.counters["fit_ms"] = fit;
    state.counters["fit_in_thread_ratio"] = su > 0 ? (fu + fit) / su : 0;
    state.counters["modes"] = double(fitted.size());
}
BENCHMARK(BM_FrfStackVsSpectrum)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The stabilisation diagram against one spectrum chart of the same size
// (1600x450), each redrawn alternately in one loop: 64 orders of 100 poles
// each, in all four classes, three of them picked, over a 16384-line sum of
// |H| on the logarithmic right axis; the spectrum chart draws 16384 lines.
// Counter diagram_ratio: median diagram redraw / median spectrum redraw.
void BM_StabilisationVsSpectrum(benchmark::State& state) {
    constexpr int Lines = 16384, Orders = 64, PerOrder = 100;
    const double hz = 1000.0 / Lines;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> where(0, 1000);
    std::uniform_int_distribution<int> stable(scNew, scShape);
    std::vector<TStabilityPole> poles;
    for (int o = 1; o <= Orders; ++o)
        for (int i = 0; i < PerOrder; ++i) {
            TStabilityPole p;
            p.Order = o;
            p.Frequency = where(rng);
            p.DampingRatio = 0.01;
            p.Stable = TStabilityClass(stable(rng));
            poles.push_back(p);
        }
    auto diagram = std::make_shared<const TStabilisation>(std::move(poles), Orders, 0, 1000);
    std::vector<double> f(Lines), sum(Lines);
    std::normal_distribution<double> noise(0, 0.05);
    for (int k = 0; k < Lines; ++k) {
        f[k] = (k + 1) * hz;
        sum[k] = 1 + 50 * std::exp(-std::pow((f[k] - 300) / 5, 2)) + std::fabs(noise(rng));
    }
    TStabilisationChart chart;
    chart.resize(1600, 450);
    chart.SetIndicator(f, {sum}, "Sum of |H|");
    chart.SetDiagram(diagram);
    chart.SetSelected({10, 2000, 6000});
    chart.SetBand(0, 1000);
    chart.ShowAllLines();
    TChart spectrum;
    spectrum.resize(1600, 450);
    TFastLineSeries line(&spectrum);
    line.SetColor(QColor(0, 128, 128));
    spectrum.BottomAxis().SetTitleCaption("Frequency (Hz)");
    spectrum.LeftAxis().SetTitleCaption("Amplitude (dB)");
    for (int k = 0; k < Lines; ++k)
        line.AddXY(f[k], 20 * std::log10(sum[k]));
    line.Refresh();
    chart.Draw();
    spectrum.Draw();
    std::vector<double> diagramMs, spectrumMs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        chart.Draw();
        auto t1 = Clock::now();
        spectrum.Draw();
        auto t2 = Clock::now();
        diagramMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        spectrumMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double d = Median(diagramMs), s = Median(spectrumMs);
    state.counters["diagram_ms"] = d;
    state.counters["spectrum_ms"] = s;
    state.counters["diagram_ratio"] = s > 0 ? d / s : 0;
}
BENCHMARK(BM_StabilisationVsSpectrum)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One frame of the animated shape, offscreen onto a 1280x800 image: a plate
// of 25 x 20 points (500) and 1000 lines between them, deformed in a mode
// of two half waves by one, isometric. Counter frame_ms: the median frame;
// an animation at 30 frames a second has 33 ms for one.
void BM_ShapeFrame(benchmark::State& state) {
    constexpr int Nx = 25, Ny = 20;
    TShapeGeometry g;
    std::vector<TShapeGeometry::TVector> d;
    for (int j = 0; j < Ny; ++j)
        for (int i = 0; i < Nx; ++i) {
            const double x = i / double(Nx - 1), y = 0.8 * j / (Ny - 1);
            g.AddPoint({j * Nx + i + 1, x, y, 0, (i + j) % 7 != 0, {}});
            d.push_back({0, 0, std::sin(2 * M_PI * x) * std::sin(M_PI * y / 0.8)});
        }
    int lines = 0;
    for (int j = 0; j < Ny; ++j)
        for (int i = 0; i < Nx; ++i) {
            const int n = j * Nx + i + 1;
            if (i + 1 < Nx) g.AddLine(n, n + 1), ++lines;
            if (j + 1 < Ny) g.AddLine(n, n + Nx), ++lines;
        }
    for (int j = 0; j + 1 < Ny && lines < 1000; ++j)
        for (int i = 0; i + 1 < Nx && lines < 1000; i += 2)
            g.AddLine(j * Nx + i + 1, (j + 1) * Nx + i + 2), ++lines;
    TShapePainter painter;
    painter.SetGeometry(g);
    painter.SetShape(d);
    painter.SetTitle("Mode 5   812.4 Hz   0.85 %");
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    double phase = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        painter.SetPhase(phase += 0.25);
        QPainter p(&image);
        painter.Paint(p, QRectF(0, 0, 1280, 800));
        p.end();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["frame_ms"] = Median(ms);
    state.counters["points"] = double(g.Points().size());
    state.counters["lines"] = double(g.Lines().size());
}
BENCHMARK(BM_ShapeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
