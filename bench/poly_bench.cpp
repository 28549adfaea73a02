// The poly-reference fit: speed against the same steps written with numpy
// (bench/poly_numpy.py, run as a child), and the memory the fit takes
// beyond its data.
//
//   bench_poly          with /usr/bin/python3 (HK_PYTHON to override)
//
// 3 references x 100 responses x 4000 lines (a structure with ten modes, two
// of them 0.3 % apart, 0.5 % noise), the poles and participation factors of
// every even order up to 64, then the shapes of the highest order's poles.
// Reports the fastest of a few runs of each and their ratio, how far apart
// the two programs' poles lie, and the peak memory the fit adds to the
// process against the size of the FRFs.
#include "modal/PolyLscf.h"
#include "modal/PolyLsfd.h"

#include "NumpyPeer.h"

#include <ctime>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using cd = std::complex<double>;

struct TData {
    std::vector<double> Frequency;
    std::vector<std::vector<std::vector<cd>>> H; // [response][reference][line]

    TPolyBand Band() const {
        TPolyBand band;
        band.Frequency = Frequency.data();
        band.Lines = static_cast<int>(Frequency.size());
        band.References = static_cast<int>(H[0].size());
        for (const auto& row : H) {
            band.H.emplace_back();
            for (const auto& h : row)
                band.H.back().push_back(h.data());
        }
        return band;
    }
};

TData Structure(int responses, int references, int lines, double df, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::normal_distribution<double> noise(0, 0.005 / std::sqrt(2.0));
    const double fn[10] = {150, 260, 410, 555, 720, 722.2, 1130, 1370, 1610, 1900};
    const double zeta[10] = {0.01, 0.006, 0.004, 0.008, 0.003, 0.003, 0.002, 0.006, 0.004, 0.003};
    std::vector<std::vector<double>> at(10, std::vector<double>(responses)),
        ref(10, std::vector<double>(references));
    for (int r = 0; r < 10; ++r) {
        for (double& v : at[r])
            v = u(rng);
        for (double& v : ref[r])
            v = u(rng);
    }
    TData d;
    for (int k = 0; k < lines; ++k)
        d.Frequency.push_back(df * (k + 1));
    d.H.assign(responses, std::vector<std::vector<cd>>(references, std::vector<cd>(lines)));
    for (int o = 0; o < responses; ++o)
        for (int a = 0; a < references; ++a)
            for (int k = 0; k < lines; ++k) {
                const double w = 2 * M_PI * d.Frequency[k];
                cd rec = 0;
                for (int r = 0; r < 10; ++r) {
                    const double wn = 2 * M_PI * fn[r];
                    rec += at[r][o] * ref[r][a] / cd(wn * wn - w * w, 2 * zeta[r] * wn * w);
                }
                const cd h = -w * w * rec;
                d.H[o][a][k] = h + std::abs(h) * cd(noise(rng), noise(rng));
            }
    return d;
}


double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}


// The poles of every even order, then the shapes of the highest order's
// poles in the band.
std::vector<cd> Fit(const TPolyBand& band, int order) {
    TPolyLscf lscf(band, order);
    std::vector<cd> all;
    std::vector<TPolyPole> last;
    for (int p = 2; p <= order; p += 2) {
        last = lscf.Poles(p);
        for (const TPolyPole& q : last)
            all.push_back(q.Pole);
    }
    std::vector<TPolyPole> kept;
    for (const TPolyPole& q : last) {
        const double hz = std::abs(q.Pole) / (2 * M_PI), zeta = -q.Pole.real() / std::abs(q.Pole);
        if (hz >= band.Frequency[0] && hz <= band.Frequency[band.Lines - 1] && zeta > 0 &&
            zeta < 0.2)
            kept.push_back(q);
    }
    const TPolyLsfd shapes(band, kept, 2);
    return all;
}

} // namespace

int main() {
    const int responses = 100, references = 3, lines = 4000, order = 64, repeats = 3;
    const TData data = Structure(responses, references, lines, 0.5, 31);
    const TPolyBand band = data.Band();
    const double dataMiB = 16.0 * responses * references * lines / (1024 * 1024);
    const double before = PeakMiB();
    double ours = INFINITY;
    std::vector<cd> poles;
    for (int i = 0; i < repeats; ++i) {
        const double t0 = CpuSeconds();
        poles = Fit(band, order);
        ours = std::min(ours, CpuSeconds() - t0);
    }
    const double added = PeakMiB() - before;

    char path[] = "/tmp/hk-poly-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        const int32_t head[3] = {responses, references, lines};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out.write(reinterpret_cast<const char*>(data.Frequency.data()), 8 * lines);
        for (const auto& row : data.H)
            for (const auto& h : row)
                out.write(reinterpret_cast<const char*>(h.data()), 16 * lines);
    }
    std::string text;
    const bool ran = RunNumpyPeer("bench_poly", "poly_numpy.py",
                                  std::string(path) + " " + std::to_string(order) + " 2", text);
    std::remove(path);
    if (!ran) return 1;
    const TNumpyPeerResult peer = ParseNumpyPeer(text);
    const double numpy = peer.Seconds;
    const std::vector<cd>& theirs = peer.Poles;
    int close = 0;
    for (const cd& q : poles)
        close += Farthest({q}, theirs) <= 1e-6;
    std::printf("poly-reference fit, %d references x %d responses x %d lines, orders 2..%d "
                "(processor time): ours %.1f ms, numpy %.1f ms, numpy/ours %.1fx\n",
                references, responses, lines, order, 1e3 * ours, 1e3 * numpy, numpy / ours);
    std::printf("  poles: ours %zu, numpy %zu, %d of ours within 1e-6 of numpy's\n", poles.size(),
                theirs.size(), close);
    std::printf("  memory: the FRFs %.1f MiB, the fit's peak beyond them %.1f MiB (%.2fx)\n",
                dataMiB, added, added / dataMiB);
    return 0;
}
