// A live session as the hit source of a modal test, on the simulated beam
// and the virtual clock: each point takes its hits, is saved and hands over
// to the next, a rejected hit is made up by another, and the saved FRFs
// trace the beam's mode shapes.
#include "measure/TestAcquisition.h"
#include "SessionRig.h"
#include "measure/ModalTest.h"
#include "platform/SimulatedBeam.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr int Points = 4;

double X(int node) {
    return TSimulatedBeam().Length * (node - 1) / (Points - 1);
}

TEST(TestAcquisition, CountedHitsGoToTheCurrentPointWhichAdvancesWhenSaved) {
    TTempFolder tmp;
    TTestPlan plan;
    for (int n = 1; n <= Points; ++n)
        plan.AddPoint({n, X(n), 0, 0, 3, ""});
    TModalTest test = TModalTest::Create(tmp / "live", plan, TTestSetup{});

    TAcquisitionSettings a;
    a.ResetMode = rsAuto;
    SessionRig r(HammerAndBeam(X(1)), a);
    TTestAcquisition acq(test, r.session);
    std::vector<int> strikes;
    acq.OnCurrentChanged = [&](int node) {
        StrikeBeamAt(r.rig.Devices.Simulation(0), X(node));
        strikes.push_back(node);
    };
    acq.SetCurrent(1);
    r.session.Start();

    std::vector<int> saved;
    int rejected = 0;
    while (saved.size() < size_t(Points) && r.NextCapture()) {
        // The operator takes the second hit at point 2 back: it does not
        // count, and a fourth hit completes the point.
        if (acq.Current() == 2 && !rejected && r.session.AverageCount() == 2) {
            rejected = r.seen.Captures.back().Index;
            r.session.SetHitAccepted(rejected, false);
        }
        if (const int node = acq.Update()) saved.push_back(node);
    }
    EXPECT_EQ(saved, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(strikes, (std::vector<int>{1, 2, 3, 4}));
    // Nothing left: no point current, the recording stopped, so that no
    // further hit replaces a saved take; START is refused until one is chosen.
    EXPECT_EQ(acq.Current(), 0);
    EXPECT_FALSE(r.session.Recording());
    EXPECT_THROW(acq.PrepareToRecord(), std::runtime_error);
    EXPECT_EQ(acq.Current(), 0);
    acq.SetCurrent(2);
    EXPECT_TRUE(acq.MeasuringAgain());
    TTestAcquisition reopened(test, r.session);
    reopened.Begin();
    EXPECT_EQ(reopened.Current(), 0) << "a finished test opens with no point current";

    const TModalTest back = TModalTest::Open(tmp / "live");
    ASSERT_EQ(back.MeasuredCount(), Points);
    const TMeasuredPoint& two = *back.Measured(2);
    ASSERT_EQ(two.Hits.size(), 3u);
    EXPECT_EQ(two.Averages, 3);
    ASSERT_NE(rejected, 0);
    for (const TTestHit& h : two.Hits)
        EXPECT_NE(h.Capture, rejected) << "a rejected hit is not saved";
}

} // namespace
