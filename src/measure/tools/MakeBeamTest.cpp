// hk_make_beam_test: the files of a roving-hammer test on the simulated beam,
// for tests, scripts and a first try of the test commands without hardware.
//
//   hk_make_beam_test DIR [POINTS] [HITS]
//
// writes into DIR (made when missing) the plan (points.csv: POINTS points evenly along the beam,
// from one end to the other, direction +Z; lines.csv: each to the next) and
// one recording per point (pointN.wav: HITS strikes there, two seconds apart,
// the force on the left channel and the acceleration at node 1, the beam's
// end, on the right). Defaults: 9 points, 3 hits.
#include "measure/SimulatedRecording.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "Usage: hk_make_beam_test DIR [POINTS] [HITS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int points = argc > 2 ? std::atoi(argv[2]) : 9;
    const int hits = argc > 3 ? std::atoi(argv[3]) : 3;
    if (points < 2 || points > 1000 || hits < 1 || hits > 100) {
        std::fprintf(stderr, "hk_make_beam_test: 2 to 1000 points and 1 to 100 hits\n");
        return 2;
    }
    try {
        WriteBeamTestFiles(dir, points, hits);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hk_make_beam_test: %s\n", e.what());
        return 1;
    }
    return 0;
}
