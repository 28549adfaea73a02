// The modal fit: speed against the same steps written with numpy
// (bench/modal_numpy.py), and peak memory of "harkon3 fit" on a large file.
//
//   bench_modal                 both, with /usr/bin/python3 (HK_PYTHON to override)
//   bench_modal --speed | --memory
//
// Speed: 30 accelerances (a roving hammer over a structure with ten modes,
// 0.5 % noise) of 4000 lines, orders up to 64: stabilisation, the choice of
// physical poles, residues, shapes, MAC, MPC, synthesis and fit quality.
// Reports the fastest of a few runs of each and their ratio, and how far
// apart the two programs' poles lie (every pole of the diagram, and the
// physical ones).
//
// Memory: a binary universal file of 200 FRFs of 16384 lines (52 MB of
// complex doubles) fitted by the fit command in a child process; its peak
// resident size against the same command's idle footprint (--help).
#include "app/FitCommand.h"
#include "modal/ModalFit.h"

#include "NumpyPeer.h"

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using cd = std::complex<double>;

// A roving hammer over a structure with ten modes from 150 to 1900 Hz.
TFrfSet Structure(int frfs, int lines, double df, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::normal_distribution<double> noise(0, 0.005 / std::sqrt(2.0));
    const double fn[10] = {150, 260, 410, 555, 720, 905, 1130, 1370, 1610, 1900};
    const double zeta[10] = {0.01, 0.006, 0.004, 0.008, 0.003, 0.005, 0.002, 0.006, 0.004, 0.003};
    std::vector<std::vector<double>> shape(10, std::vector<double>(frfs));
    for (auto& s : shape)
        for (double& v : s)
            v = u(rng);
    std::vector<double> axis(lines);
    for (int k = 0; k < lines; ++k)
        axis[k] = df * (k + 1);
    TFrfSet set;
    for (int o = 0; o < frfs; ++o) {
        TFrf frf;
        frf.Source = "bench";
        frf.ResponseNode = 1;
        frf.ReferenceNode = o + 1;
        frf.ResponseDirection = frf.ReferenceDirection = 3;
        frf.H.resize(lines);
        for (int k = 0; k < lines; ++k) {
            const double w = 2 * M_PI * axis[k];
            cd rec = 0;
            for (int m = 0; m < 10; ++m) {
                const double wn = 2 * M_PI * fn[m];
                rec += shape[m][0] * shape[m][o] / cd(wn * wn - w * w, 2 * zeta[m] * wn * w);
            }
            const cd a = -w * w * rec;
            frf.H[k] = a + std::abs(a) * cd(noise(rng), noise(rng));
        }
        set.Add(std::move(frf), axis);
    }
    return set;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}



int Speed(const std::string& self) {
    const int frfs = 30, lines = 4000, order = 64, repeats = 5;
    const TFrfSet set = Structure(frfs, lines, 0.5, 30);
    TFitSettings s;
    s.MaxOrder = order;
    double ours = INFINITY;
    std::vector<cd> modes, diagram;
    std::vector<int> orders;
    double lscf = INFINITY, stabilisation = INFINITY;
    const TFrfBand band = set.Band(0, INFINITY);
    for (int i = 0; i < repeats; ++i) {
        double t0 = CpuSeconds();
        {
            TLscf fit(band, order);
            for (int p = 2; p <= order; p += 2)
                fit.Poles(p);
        }
        lscf = std::min(lscf, CpuSeconds() - t0);
        t0 = CpuSeconds();
        { const TStabilisation diagram(band, 2, order); }
        stabilisation = std::min(stabilisation, CpuSeconds() - t0);
        t0 = CpuSeconds();
        const TModalFit fit(set, s);
        ours = std::min(ours, CpuSeconds() - t0);
        modes.clear();
        for (const auto& m : fit.Modes())
            modes.push_back(m.Pole);
        diagram.clear();
        for (const auto& p : fit.Stability().Poles())
            diagram.push_back(p.Pole);
    }
    // The data for numpy: counts, frequencies, FRFs.
    char path[] = "/tmp/hk-modal-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        const int32_t head[2] = {frfs, lines};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out.write(reinterpret_cast<const char*>(set.Frequency().data()), 8 * lines);
        for (const TFrf& f : set.Frfs())
            out.write(reinterpret_cast<const char*>(f.H.data()), 16 * lines);
    }
    std::string text;
    const bool ran = RunNumpyPeer("bench_modal", "modal_numpy.py",
                                  std::string(path) + " " + std::to_string(order) + " 2", text);
    std::remove(path);
    if (!ran) return 1;
    const TNumpyPeerResult peer = ParseNumpyPeer(text);
    const double numpy = peer.Seconds;
    const std::vector<cd>& npModes = peer.Modes;
    const std::vector<cd>& npDiagram = peer.Poles;
    (void)self;
    std::printf("modal fit, %d FRFs x %d lines, orders 2..%d (processor time): ours %.1f ms, "
                "numpy %.1f ms, numpy/ours %.1fx\n",
                frfs, lines, order, 1e3 * ours, 1e3 * numpy, numpy / ours);
    std::printf("  of ours: poles of every order %.1f ms, stabilisation with shapes %.1f ms\n",
                1e3 * lscf, 1e3 * stabilisation);
    std::printf("  physical poles: ours %zu, numpy %zu, farthest apart %.2g (relative)\n",
                modes.size(), npModes.size(),
                std::max(Farthest(modes, npModes), Farthest(npModes, modes)));
    std::printf("  diagram poles: ours %zu, numpy %zu, farthest apart %.2g (relative)",
                diagram.size(), npDiagram.size(),
                std::max(Farthest(diagram, npDiagram), Farthest(npDiagram, diagram)));
    int close = 0;
    for (const cd& p : diagram)
        close += Farthest({p}, npDiagram) <= 1e-6;
    std::printf(", %d of ours within 1e-6\n  physical (Hz, damping %%):", close);
    for (const cd& p : modes)
        std::printf(" %.2f/%.3f", PoleFrequency(p), 100 * PoleDampingRatio(p));
    std::printf("\n");
    return 0;
}

// Runs this program with args in a child and returns its peak resident size
// in kB.
long ChildPeakKb(const std::string& self, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ru.ru_maxrss;
}

// A binary universal file (58b, double, little-endian) of the set.
void WriteBinaryUff(const std::string& path, const TFrfSet& set) {
    std::ofstream out(path, std::ios::binary);
    char line[200];
    for (std::size_t o = 0; o < set.Frfs().size(); ++o) {
        const TFrf& f = set.Frfs()[o];
        const std::size_t bytes = f.H.size() * 16;
        out << "    -1\n";
        std::snprintf(line, sizeof line, "%6d%c%6d%6d%12d%12zu%6d%6d%12d%12d\n", 58, 'b', 1, 2, 11,
                      bytes, 0, 0, 0, 0);
        out << line << "FRF\nNONE\nNONE\nNONE\nNONE\n";
        std::snprintf(line, sizeof line, "%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d\n", 4, 1, 0, 0,
                      "NONE", f.ResponseNode, 3, "NONE", f.ReferenceNode, 3);
        out << line;
        std::snprintf(line, sizeof line, "%10d%10zu%10d%13.5E%13.5E%13.5E\n", 6, f.H.size(), 1,
                      set.Frequency()[0], set.Frequency()[1] - set.Frequency()[0], 0.0);
        out << line;
        out << "        18    0    0    0 Frequency            Hz\n"
               "        12    1    0    0 Acceleration         m/s^2\n"
               "        13    0    1    0 Force                N\n"
               "         0    0    0    0 NONE                 NONE\n";
        out.write(reinterpret_cast<const char*>(f.H.data()), static_cast<std::streamsize>(bytes));
        out << "    -1\n";
    }
}

int Memory(const std::string& self) {
    const int frfs = 200, lines = 16384;
    char dir[] = "/tmp/hk-modal-mem-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string file = std::string(dir) + "/big.uff";
    {
        // Lines 0.125 Hz apart: the ten modes up to 1900 Hz lie in band.
        const TFrfSet set = Structure(frfs, lines, 0.125, 200);
        WriteBinaryUff(file, set);
    }
    const double data = frfs * double(lines) * 16 / 1e6;
    const long idle = ChildPeakKb(self, {"--run-fit", "--help"});
    const auto t0 = std::chrono::steady_clock::now();
    const long peak = ChildPeakKb(self, {"--run-fit", file});
    const double seconds = Seconds(t0);
    std::remove(file.c_str());
    rmdir(dir);
    if (idle < 0 || peak < 0) {
        std::fprintf(stderr, "bench_modal: the fit command failed\n");
        return 1;
    }
    const double added = (peak - idle) / 1e3;
    std::printf("fit command, %d FRFs x %d lines (%.1f MB of data), %.1f s: peak %.1f MB, idle "
                "%.1f MB, peak - idle = %.2f x data (limit 1.5)\n",
                frfs, lines, data, seconds, peak / 1e3, idle / 1e3, added / data);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--run-fit") {
        // The child: the fit command itself, its lines discarded.
        std::ostringstream out, err;
        const int status =
            RunFitCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
        if (status != 0) std::cerr << err.str();
        return status;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    const bool speed = args.empty() || args[0] != "--memory";
    const bool memory = args.empty() || args[0] != "--speed";
    // Google Benchmark options, which scripts/bench passes to every bench_*,
    // choose nothing here.
    int status = 0;
    if (speed) status |= Speed(self);
    if (memory) status |= Memory(self);
    return status;
}
