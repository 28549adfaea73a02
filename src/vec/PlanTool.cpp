// harkon3-plan N KIND WISDOMFILE: measures the plan of one transform and
// merges it into the wisdom file. The analyser starts it in the background
// when it first meets a length, so the measuring (seconds) happens in a
// process of its own, at the lowest priority, while the analyser goes on
// with an estimated plan. Exit status 0 when the plan is stored.
#include "vec/FFT.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: harkon3-plan N fwd|bwd|r2c|c2r WISDOMFILE\n");
        return 2;
    }
    setpriority(PRIO_PROCESS, 0, 19);
    // A measurement that runs this long has gone wrong; the analyser stops
    // waiting for it much earlier anyway.
    alarm(900);
    try {
        std::size_t used = 0;
        const std::string text = argv[1];
        const long n = std::stol(text, &used);
        if (used != text.size() || n < 2 || n > (1L << 30))
            throw std::runtime_error("Not a transform length: " + text);
        FFTMeasureInto(argv[3], {{FFTKindFromName(argv[2]), int(n)}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkon3-plan: %s\n", e.what());
        return 1;
    }
    return 0;
}
