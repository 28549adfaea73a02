#pragma once
// What the benchmarks that time a fit against the same steps in numpy
// share: the processor time of this process, running the numpy script as
// a child, and how far apart two sets of poles lie.

#include <ctime>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Processor time of this process: the machine may be shared, and numpy's
// time is taken the same way (time.process_time).
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Runs bench/<script> of the source tree with args under /usr/bin/python3
// (HK_PYTHON to override) and returns what it printed; false, with a line
// on stderr naming the command, when it fails.
inline bool RunNumpyPeer(const char* program, const std::string& script, const std::string& args,
                         std::string& output) {
    const char* py = std::getenv("HK_PYTHON");
    const std::string cmd = std::string(py ? py : "/usr/bin/python3") + " " + HARKON_SOURCE_DIR +
                            "/bench/" + script + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    output.clear();
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p))
        output += buf;
    if (pclose(p) != 0) {
        std::fprintf(stderr, "%s: %s failed\n", program, cmd.c_str());
        return false;
    }
    return true;
}

// The largest relative distance from each of ours to the nearest of theirs.
inline double Farthest(const std::vector<std::complex<double>>& ours,
                       const std::vector<std::complex<double>>& theirs) {
    double worst = 0;
    for (const auto& p : ours) {
        double best = INFINITY;
        for (const auto& q : theirs)
            best = std::min(best, std::abs(p - q) / std::abs(p));
        worst = std::max(worst, best);
    }
    return worst;
}

// What a numpy peer printed: "seconds S" (its processor time), "pole O RE IM"
// per diagram pole of order O, "mode RE IM" per physical pole.
struct TNumpyPeerResult {
    double Seconds = 0;
    std::vector<std::complex<double>> Poles, Modes;
};

inline TNumpyPeerResult ParseNumpyPeer(const std::string& text) {
    TNumpyPeerResult r;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word == "seconds") {
            in >> r.Seconds;
        } else if (word == "pole") {
            int order;
            double re, im;
            in >> order >> re >> im;
            r.Poles.emplace_back(re, im);
        } else if (word == "mode") {
            double re, im;
            in >> re >> im;
            r.Modes.emplace_back(re, im);
        }
    }
    return r;
}
