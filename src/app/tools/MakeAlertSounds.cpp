// Writes the five alert sounds into the folder given on the command line.
// They are synthesised here, so the sounds ship as part of the build rather
// than as binary files: short tone patterns with soft edges, 16-bit mono.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;

struct TNote {
    double Freq;      // Hz; 0 is a pause
    double Seconds;
    double Level;     // 0..1 of full scale
};

// A note with a 5 ms rise and an exponential fall, plus a quiet second
// harmonic so small speakers still carry it.
void AppendNote(std::vector<double>& out, const TNote& n) {
    const int count = int(n.Seconds * Rate);
    const int rise = Rate / 200;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / Rate;
        double env = std::exp(-3.0 * t / n.Seconds);
        if (i < rise) env *= double(i) / rise;
        const int tail = count - i;
        if (tail < rise) env *= double(tail) / rise;
        const double w = 2 * M_PI * n.Freq * t;
        out.push_back(n.Freq > 0 ? n.Level * env * (0.85 * std::sin(w) + 0.15 * std::sin(2 * w))
                                 : 0.0);
    }
}

bool Write(const std::string& folder, const char* name, const std::vector<TNote>& notes) {
    std::vector<double> samples;
    for (const TNote& n : notes) AppendNote(samples, n);
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = folder + "/" + name;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const bool ok = sf_write_double(f, samples.data(), sf_count_t(samples.size())) ==
                    sf_count_t(samples.size());
    sf_close(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // Rising pair: all well.
    ok &= Write(dir, "Successful capture.wav", {{880, 0.09, 0.5}, {1320, 0.14, 0.5}});
    // Low falling pair: something went wrong with the capture.
    ok &= Write(dir, "Capture problem.wav", {{330, 0.14, 0.6}, {0, 0.03, 0}, {247, 0.22, 0.6}});
    // Three rising notes: a finished series.
    ok &= Write(dir, "Averages done.wav",
                {{660, 0.09, 0.5}, {830, 0.09, 0.5}, {990, 0.2, 0.5}});
    // One bright ping.
    ok &= Write(dir, "Last point.wav", {{1760, 0.18, 0.45}});
    // Alternating pair, repeated.
    ok &= Write(dir, "Warning.wav",
                {{620, 0.08, 0.55}, {460, 0.08, 0.55}, {620, 0.08, 0.55}, {460, 0.12, 0.55}});
    return ok ? 0 : 1;
}
