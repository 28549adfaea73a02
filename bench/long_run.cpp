// A long run: thousands of captures of the simulated hammer through the
// measurement session alone or through the main window, on a virtual clock,
// in linear infinite averaging with automatic re-arming. Prints resident
// memory and open file descriptors when the store of raw captures has filled
// and at the end; once the store is full, neither should grow (the hit list
// itself adds a record of about a hundred bytes per capture).
//
// Usage: harkon_long_run session|window [CAPTURES] [STORE_MIB]
//   (defaults 10000 captures and an 8 MiB store, which fills after ~250)
#include "app/AudioFrm.h"
#include "app/MessageBox.h"
#include "measure/MeasureSession.h"
#include "measure/SimulatedRig.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int OpenFds() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

TSimulation Strikes() {
    TSimulation s;
    s.NoiseLevel = 1e-3;
    s.Amplitude = 0.5;
    s.FirstStrikeMs = 100;
    // A 4096-sample capture lasts 93 ms and waits up to one 100 ms tick for
    // its analysis: a strike every 250 ms is caught every time.
    s.IntervalMs = 250;
    return s;
}

TAcquisitionSettings Settings() {
    TAcquisitionSettings a;
    a.SigLenSamples = 4096;
    a.ForcePos = 4096.0 / 44100;
    a.AveragingKind = akLinearInfinite;
    a.ResetMode = rsAuto;
    return a;
}

struct TReport {
    int Captures = 0;
    double FullMiB = 0, EndMiB = 0;
    int FullFds = 0, EndFds = 0;
    int FullAt = 0;
    double Seconds = 0;
};

// Steps the clock until `captures` captures were processed; `count` reads
// how many there were, `full` whether the store has let one go.
TReport Drive(int captures, const std::function<void()>& step, const std::function<int()>& count,
              const std::function<bool()>& full) {
    TReport r;
    const auto t0 = std::chrono::steady_clock::now();
    int last = 0;
    while (count() < captures) {
        step();
        const int n = count();
        if (n == last) continue;
        last = n;
        if (r.FullAt == 0 && full()) {
            r.FullAt = n;
            r.FullMiB = ResidentMiB();
            r.FullFds = OpenFds();
        }
        if (n % 1000 == 0)
            std::printf("  %5d captures  %.1f MiB resident  %d descriptors\n", n, ResidentMiB(),
                        OpenFds());
    }
    r.Captures = count();
    r.EndMiB = ResidentMiB();
    r.EndFds = OpenFds();
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

TReport RunSession(int captures, size_t budget) {
    TSimulatedRig rig;
    rig.Devices.AddDevice(Strikes());
    TMeasureSession s(&rig.Devices, &rig.Timers, &rig.Poster);
    s.ApplyTriggerSettings(TTriggerSettings::StartDefaults());
    s.Apply(Settings());
    s.SetCreated(true);
    s.SetHitStoreBudget(budget);
    s.Start();
    return Drive(
        captures, [&] { rig.Step(); }, [&] { return s.CaptureCount(); },
        [&] { return s.HitStore().Evicted() > 0; });
}

TReport RunWindow(int captures, size_t budget) {
    QTemporaryDir dir;
    TSimulatedRig rig;
    rig.Devices.AddDevice(Strikes());
    TAudioFrmServices services;
    services.WaveIn = &rig.Devices;
    services.Timers = &rig.Timers;
    services.Poster = &rig.Poster;
    services.PlaySound = [](const QString&) {};
    services.DataFolder = dir.path();
    services.SettingsFile = dir.filePath("long-run.ini");
    services.Messages = [](TMessageKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return true;
    };
    TAudioFrm frm(services);
    frm.resize(1280, 800);
    frm.show();
    frm.Session.Apply(Settings());
    frm.Session.SetHitStoreBudget(budget);
    frm.W.ShowHitList1->trigger(); // the list grows with every capture
    frm.Start();
    int steps = 0;
    return Drive(
        captures,
        [&] {
            rig.Step();
            // The window repaints as often as a real one would.
            if (++steps % 10 == 0) QCoreApplication::processEvents();
        },
        [&] { return frm.Session.CaptureCount(); },
        [&] { return frm.Session.HitStore().Evicted() > 0; });
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "session" && mode != "window") {
        std::fprintf(stderr, "Usage: %s session|window [CAPTURES] [STORE_MIB]\n", argv[0]);
        return 2;
    }
    const int captures = argc > 2 ? std::atoi(argv[2]) : 10000;
    const size_t budget = size_t(argc > 3 ? std::atoi(argv[3]) : 8) << 20;
    std::printf("%s: %d captures of 4096 samples, store of %zu MiB\n", mode.c_str(), captures,
                budget >> 20);
    TReport r;
    if (mode == "window") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        r = RunWindow(captures, budget);
    } else {
        r = RunSession(captures, budget);
    }
    if (r.FullAt == 0) {
        std::printf("the store never filled: give more captures or a smaller store\n");
        return 1;
    }
    std::printf("store full after %d captures: %.1f MiB resident, %d descriptors\n", r.FullAt,
                r.FullMiB, r.FullFds);
    std::printf("after %d captures:        %.1f MiB resident, %d descriptors\n", r.Captures,
                r.EndMiB, r.EndFds);
    std::printf("growth since the store filled: %+.2f MiB, %+d descriptors (%.1f s wall)\n",
                r.EndMiB - r.FullMiB, r.EndFds - r.FullFds, r.Seconds);
    return 0;
}
