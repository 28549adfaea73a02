// hk_acquire_beam_test: the window's save path without the window, for
// crash tests. A live measurement session on the simulated beam and the
// virtual clock feeds a modal test through TTestAcquisition, as the Points
// panel does: each point takes its hits, TTestAcquisition::Update saves it
// (TModalTest::SavePoint) and the next point becomes current. Once every
// point is measured it goes round again, so each save then replaces a take.
//
//   hk_acquire_beam_test DIR [SAVES]
//
// DIR holds a roving-hammer test whose points lie along the beam (x is the
// distance from the end where the accelerometer sits), as hk_make_beam_test
// and "harkon3 test new" make it. "saved N" is printed, and flushed, once
// the save of point N has returned: from then on the point is on disk.
// Stops after SAVES saves (default 0: never; it runs until killed).
#include "measure/MeasureSession.h"
#include "measure/ModalTest.h"
#include "measure/SimulatedRig.h"
#include "measure/TestAcquisition.h"
#include "platform/SimulatedBeam.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: hk_acquire_beam_test DIR [SAVES]\n");
        return 2;
    }
    const long saves = argc > 2 ? std::atol(argv[2]) : 0;
    if (saves < 0) {
        std::fprintf(stderr, "hk_acquire_beam_test: SAVES is 0 (no end) or more\n");
        return 2;
    }
    try {
        TModalTest test = TModalTest::Open(argv[1]);
        auto x = [&](int node) { return test.Plan().Find(node)->X; };
        const auto& points = test.Plan().Points();
        const int first = test.NextToMeasure() ? test.NextToMeasure() : points.front().Node;

        TSimulatedRig rig;
        rig.Devices.AddDevice(HammerAndBeam(x(first)));
        TMeasureSession session(&rig.Devices, &rig.Timers, &rig.Poster);
        TAcquisitionSettings settings;
        settings.ResetMode = rsAuto;
        session.ApplyTriggerSettings(TTriggerSettings::StartDefaults());
        session.Apply(settings);
        session.SetCreated(true);
        long captures = 0;
        session.OnCapture = [&](const TCaptureResult&) { ++captures; };

        TTestAcquisition acquisition(test, session);
        acquisition.OnCurrentChanged = [&](int node) {
            StrikeBeamAt(rig.Devices.Simulation(0), x(node));
        };
        acquisition.SetCurrent(first);
        session.Start();
        for (long done = 0; saves == 0 || done < saves;) {
            const long before = captures;
            if (!rig.AdvanceUntil([&] { return captures > before; }, 10000))
                throw std::runtime_error("no capture in ten seconds of recording");
            const int node = acquisition.Update();
            if (node == 0) continue;
            std::printf("saved %d\n", node);
            std::fflush(stdout);
            ++done;
            if (acquisition.Current() == node) {
                // Every point is measured: round again, the next in plan
                // order.
                size_t i = 0;
                while (points[i].Node != node)
                    ++i;
                acquisition.SetCurrent(points[(i + 1) % points.size()].Node);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hk_acquire_beam_test: %s\n", e.what());
        return 1;
    }
    return 0;
}
