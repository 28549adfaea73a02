// hk_make_plate_test: the files of a roving-hammer test of several channels
// on the simulated plate, for tests, scripts and a first try of a channel
// table without hardware.
//
//   hk_make_plate_test DIR [HITS] [NODE...]
//   hk_make_plate_test --roving response DIR [HITS] [NODE...]
//
// writes into DIR (made when missing) the 5 x 5 plan (points.csv,
// lines.csv), the channel table (channels.csv: the hammer on channel 1, a
// triaxial accelerometer at node 1 on channels 2-4, a single-axis one at
// node 25 on channel 5) and one five-channel recording per point
// (pointN.wav: HITS strikes there, three seconds apart). Default: 3 hits at
// every point. With --roving response the hammer strikes node 7 and the
// triaxial accelerometer roves from point to point.
#include "measure/SimulatedRecording.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TRovingKind roving = rkHammer;
    if (args.size() >= 2 && args[0] == "--roving") {
        if (args[1] != "hammer" && args[1] != "response")
            args.clear();
        else
            roving = args[1] == "response" ? rkResponse : rkHammer;
        if (!args.empty()) args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        std::fprintf(stderr,
                     "Usage: hk_make_plate_test [--roving hammer|response] DIR [HITS] [NODE...]\n");
        return 2;
    }
    const int hits = args.size() > 1 ? std::atoi(args[1].c_str()) : 3;
    std::vector<int> nodes;
    for (size_t i = 2; i < args.size(); ++i)
        nodes.push_back(std::atoi(args[i].c_str()));
    if (hits < 1 || hits > 100) {
        std::fprintf(stderr, "hk_make_plate_test: 1 to 100 hits\n");
        return 2;
    }
    try {
        WritePlateTestFiles(args[0], hits, nodes, roving);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hk_make_plate_test: %s\n", e.what());
        return 1;
    }
    return 0;
}
