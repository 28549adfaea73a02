#pragma once
// TPointRun: the hits at one point of a modal test taken from a recording.
// The recording runs through a measurement session set up from the test
// (TModalTest::Configure) exactly as a batch analysis runs one (TFileRun);
// its counted hits, the first HitsPerPoint of them, become the point's FRF
// and are saved into the test.
//
//   TModalTest test = TModalTest::Open(dir);
//   TPointRun run(test);
//   run.OnCapture = [](const TCaptureResult& c) { std::cout << CaptureText(c); };
//   run.Run(7, "point7.wav", {});

#include "measure/FileRun.h"

#include <functional>
#include <string>
#include <vector>

class TModalTest;

class TPointRun {
public:
    struct TOptions {
        bool AutoReject = false;          // clipped captures do not count
        bool RejectDoubleHits = false;    // captures with a second hit do not count
        std::vector<int> ExcludeCaptures; // by number from 1; later ones count instead
    };

    explicit TPointRun(TModalTest& test) : FTest(test) {}

    // Every processed capture, as it is processed.
    std::function<void(const TCaptureResult&)> OnCapture;
    // What the session says to the operator.
    std::function<void(const std::string&)> OnMessage;

    // Runs the recording for point `node` and saves the point (replacing a
    // measured one). Raises, saving nothing, on a node not in the plan, a
    // file that cannot be read, one channel, a rate other than the test's,
    // no capture, or no counted capture; and when the save fails.
    TFileRun::TResult Run(int node, const std::string& wavPath, const TOptions& options);

private:
    TModalTest& FTest;
};
