// hk_make_plate_test: the files of a roving-hammer test of several channels
// on the simulated plate, for tests, scripts and a first try of a channel
// table without hardware.
//
//   hk_make_plate_test DIR [HITS] [NODE...]
//
// writes into DIR (made when missing) the 5 x 5 plan (points.csv,
// lines.csv), the channel table (channels.csv: the hammer on channel 1, a
// triaxial accelerometer at node 1 on channels 2-4, a single-axis one at
// node 25 on channel 5) and one five-channel recording per point
// (pointN.wav: HITS strikes there, two seconds apart). Default: 3 hits at
// every point.
#include "measure/SimulatedRecording.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: hk_make_plate_test DIR [HITS] [NODE...]\n");
        return 2;
    }
    const int hits = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<int> nodes;
    for (int i = 3; i < argc; ++i)
        nodes.push_back(std::atoi(argv[i]));
    if (hits < 1 || hits > 100) {
        std::fprintf(stderr, "hk_make_plate_test: 1 to 100 hits\n");
        return 2;
    }
    try {
        WritePlateTestFiles(argv[1], hits, nodes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hk_make_plate_test: %s\n", e.what());
        return 1;
    }
    return 0;
}
