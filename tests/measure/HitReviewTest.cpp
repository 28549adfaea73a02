// The hits of an average: screening on arrival (double hits, an overloaded
// response), the operator's reject and re-accept rebuilding the average as a
// fresh run without the hit would build it, a finished average opening
// again, and the bounded store of raw captures.
#include "SessionRig.h"

#include "platform/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TAcquisitionSettings Acquisition(TAveragingKind kind, int maxAverages = 10) {
    TAcquisitionSettings a;
    a.SamplesPerSec = 48000;
    a.SigLenSamples = 8192;
    a.EndFrequency = 24000;
    a.ForcePos = 0.05; // the force window cuts 50 ms in
    a.AveragingKind = kind;
    a.MaxAverages = maxAverages;
    a.ResetMode = rsAuto;
    return a;
}

struct TRun {
    std::unique_ptr<SessionRig> Rig;
    TMeasureSession& Session() { return Rig->session; }
};

// A session that has processed `captures` captures of the simulated input.
TRun RunSession(const TSimulation& sim, const TAcquisitionSettings& a, bool frf, int captures,
         std::vector<int> excluded = {}, size_t budget = THitStore::DefaultBudget) {
    TRun r{std::make_unique<SessionRig>(sim, a)};
    TMeasureSession& s = r.Session();
    s.SetHitStoreBudget(budget);
    if (frf) s.SetMeasurement(mtFrf);
    s.SetExcludedCaptures(std::move(excluded));
    s.Start();
    for (int i = 0; i < captures; ++i) {
        EXPECT_TRUE(r.Rig->NextCapture()) << "capture " << i + 1;
        if (s.State() == ssWaitingForReset) s.Rearm();
    }
    return r;
}

double RelativeError(const TVec& x, const TVec& y) {
    if (x.Length() != y.Length() || x.Complex() != y.Complex()) return INFINITY;
    double d = 0, m = 0;
    for (int i = 0; i < x.ValueCount(); ++i) {
        d = std::max(d, std::fabs(x.Values()[i] - y.Values()[i]));
        m = std::max(m, std::fabs(y.Values()[i]));
    }
    return m > 0 ? d / m : d;
}

// The average on show and, in the FRF mode, the FRF.
struct TResult {
    TVec Spectrum, H;
    uint32_t Count = 0;
};

TResult ResultOf(TMeasureSession& s) {
    TResult r;
    r.Spectrum.Copy(s.SpectrumAnalyzerForce.Amplt());
    if (s.Measurement() == mtFrf) r.H.Copy(s.Frf.H());
    r.Count = s.AverageCount();
    return r;
}

void ExpectSame(TMeasureSession& s, const TResult& want, double tolerance) {
    EXPECT_LE(RelativeError(s.SpectrumAnalyzerForce.Amplt(), want.Spectrum), tolerance);
    if (s.Measurement() == mtFrf) {
        EXPECT_LE(RelativeError(s.Frf.H(), want.H), tolerance);
    }
    EXPECT_EQ(s.AverageCount(), want.Count);
}

struct TCase {
    const char* Name;
    TAveragingKind Kind;
    bool Frf;
    size_t Budget; // bytes of raw capture kept
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

class HitReview : public ::testing::TestWithParam<TCase> {};

TEST_P(HitReview, RejectingAHitGivesTheAverageOfAFreshRunWithoutIt) {
    const TCase& c = GetParam();
    const TAcquisitionSettings a = Acquisition(c.Kind);
    const TSimulation sim = c.Frf ? HammerAndStructure() : Hammer();
    TRun run = RunSession(sim, a, c.Frf, 5, {}, c.Budget);
    TMeasureSession& s = run.Session();
    const TResult all = ResultOf(s);
    ASSERT_EQ(s.Hits().size(), 5u);

    // The fresh runs see the very same input, with the hit left out on
    // arrival as the batch's exclusion list does it.
    for (int k : {5, 4}) {
        SCOPED_TRACE(k);
        s.SetHitAccepted(k, false);
        TRun fresh = RunSession(sim, a, c.Frf, 5, {k});
        ExpectSame(s, ResultOf(fresh.Session()), 1e-12);
        EXPECT_FALSE(s.Hits()[k - 1].Capture.Counted);
        EXPECT_FALSE(fresh.Session().Hits()[k - 1].Capture.Counted);
        // Accepted again: the first average, bit for bit.
        s.SetHitAccepted(k, true);
        ExpectSame(s, all, 0);
    }

    // A new force window cuts every kept capture again; rejecting a hit
    // afterwards still matches a fresh run with that window.
    if (c.Budget == THitStore::DefaultBudget) {
        s.SetForcePos(0.01);
        s.SetHitAccepted(2, false);
        TAcquisitionSettings cut = a;
        cut.ForcePos = 0.01;
        TRun fresh = RunSession(sim, cut, c.Frf, 5, {2});
        ExpectSame(s, ResultOf(fresh.Session()), 1e-12);
    }
}

// Budgets: everything kept, and room for two captures of a channel (or one
// two-channel capture) so that the oldest hits leave the store.
const size_t Two = THitStore::CaptureBytes(8192, 8192);
INSTANTIATE_TEST_SUITE_P(
    Kinds, HitReview,
    ::testing::Values(TCase{"linear infinite", akLinearInfinite, false, THitStore::DefaultBudget},
                      TCase{"linear finite", akLinearFinite, false, THitStore::DefaultBudget},
                      TCase{"peak hold", akPeakHold, false, THitStore::DefaultBudget},
                      TCase{"none", akNone, false, THitStore::DefaultBudget},
                      TCase{"FRF linear infinite", akLinearInfinite, true, THitStore::DefaultBudget},
                      TCase{"FRF none", akNone, true, THitStore::DefaultBudget},
                      TCase{"linear infinite, store of two", akLinearInfinite, false, Two},
                      TCase{"peak hold, store of two", akPeakHold, false, Two},
                      TCase{"FRF linear finite, store of two", akLinearFinite, true, 2 * Two}));

TEST(HitStore, KeepsTheNewestWithinItsBudgetAndSaysWhichCannotBeReviewed) {
    TRun run = RunSession(Hammer(), Acquisition(akLinearInfinite), false, 6, {}, Two);
    TMeasureSession& s = run.Session();
    ASSERT_EQ(s.Hits().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.Hits()[i].Kept, i >= 4) << i;
    EXPECT_EQ(s.HitStore().Evicted(), 4);
    EXPECT_LE(s.HitStore().Bytes(), Two);
    const TResult before = ResultOf(s);
    try {
        s.SetHitAccepted(2, false);
        ADD_FAILURE() << "a hit that left the store was rejected";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("can no longer be reviewed"), std::string::npos);
    }
    EXPECT_THROW(s.SetHitAccepted(7, false), std::runtime_error);
    ExpectSame(s, before, 0);
    EXPECT_TRUE(s.Hits()[1].Accepted);

    // A new average starts a new list.
    s.ResetAverage();
    EXPECT_TRUE(s.Hits().empty());
    EXPECT_EQ(s.HitStore().Bytes(), 0u);
}

TEST(HitReview, AFinishedFiniteAverageThatLosesAHitOpensAgain) {
    TRun run = RunSession(Hammer(), Acquisition(akLinearFinite, 3), false, 3);
    TMeasureSession& s = run.Session();
    ASSERT_EQ(s.State(), ssFinished);
    ASSERT_EQ(s.AverageCount(), 3u);

    s.SetHitAccepted(2, false);
    EXPECT_EQ(s.AverageCount(), 2u);
    EXPECT_EQ(s.State(), ssWaitingForReset);
    EXPECT_EQ(s.ResetCaption(), rcReset);
    EXPECT_TRUE(s.ResetEnabled());

    // The next capture takes the free place and completes the average.
    s.Rearm();
    ASSERT_TRUE(run.Rig->NextCapture());
    EXPECT_EQ(s.AverageCount(), 3u);
    EXPECT_EQ(s.State(), ssFinished);
    ASSERT_EQ(s.Hits().size(), 4u);
    EXPECT_TRUE(s.Hits()[3].Capture.Counted);

    // Taken back into a complete average, the hit finds no place: the
    // average of the first three accepted stays, the fourth is not counted.
    s.SetHitAccepted(2, true);
    EXPECT_EQ(s.AverageCount(), 3u);
    EXPECT_TRUE(s.Hits()[1].Capture.Counted);
    EXPECT_FALSE(s.Hits()[3].Capture.Counted);
    EXPECT_EQ(s.State(), ssFinished);
}

TEST(HitScreening, DoubleHitsAreFlaggedAndLeftOutWhenAsked) {
    TSimulation sim = Hammer();
    sim.DoubleHitDelayMs = 20;
    sim.DoubleHitRatio = 0.3;
    for (bool reject : {false, true}) {
        SCOPED_TRACE(reject);
        TAcquisitionSettings a = Acquisition(akLinearInfinite);
        a.RejectDoubleHits = reject;
        a.AudioAlerts = true;
        TRun run = RunSession(sim, a, false, 2);
        TMeasureSession& s = run.Session();
        for (const TCaptureResult& c : run.Rig->seen.Captures) {
            EXPECT_TRUE(c.Quality.DoubleHit);
            EXPECT_FALSE(c.Clipped);
            EXPECT_EQ(c.Counted, !reject);
            ASSERT_FALSE(c.Quality.Warnings().empty());
            EXPECT_EQ(c.Quality.Warnings()[0].rfind("double hit", 0), 0u) << c.Quality.Warnings()[0];
        }
        EXPECT_EQ(s.AverageCount(), reject ? 0u : 2u);
        EXPECT_EQ(run.Rig->seen.Alerts.front(), reject ? alCaptureProblem : alSuccessfulCapture);
        // The operator's word wins over the screening.
        if (reject) {
            s.SetHitAccepted(1, true);
            EXPECT_EQ(s.AverageCount(), 1u);
            EXPECT_TRUE(s.Hits()[0].AutoRejected);
        }
    }
}

TEST(HitScreening, AResponseOverloadAloneMakesTheCaptureClipped) {
    TSimulation sim = HammerAndStructure();
    for (TSimulatedMode& m : sim.Modes)
        m.Mass /= 20; // the accelerometer overloads, the hammer does not
    for (bool autoReject : {false, true}) {
        SCOPED_TRACE(autoReject);
        TAcquisitionSettings a = Acquisition(akLinearInfinite);
        a.AutoReject = autoReject;
        TRun run = RunSession(sim, a, true, 2);
        for (const TCaptureResult& c : run.Rig->seen.Captures) {
            EXPECT_TRUE(c.Clipped);
            EXPECT_FALSE(c.ForceClipped);
            EXPECT_TRUE(c.Quality.ResponseOverload);
            EXPECT_EQ(c.Counted, !autoReject);
        }
        EXPECT_EQ(run.Session().Frf.Averaged(), autoReject ? 0 : 2);
    }
}

} // namespace

// A window chosen during an average takes effect with the next analysed
// capture, which starts a new average and a new hit list. Until then the
// average, its hits and a rebuild for a moved force window keep the window
// they were built with; a capture rejected on arrival starts nothing.
TEST(HitReview, ANewWindowStartsTheNextAverageWithItsOwnHits) {
    TRun run = RunSession(Hammer(), Acquisition(akLinearInfinite), false, 3);
    TMeasureSession& s = run.Session();
    s.SetWindow(wtHanning);
    EXPECT_EQ(s.SpectrumWindow(), wtHanning);
    EXPECT_EQ(s.SpectrumAnalyzerForce.Window(), wtRectangular);
    s.SetForcePos(0.04);
    EXPECT_EQ(s.AverageCount(), 3u);
    EXPECT_EQ(s.SpectrumAnalyzerForce.Window(), wtRectangular);

    s.SetExcludedCaptures({4});
    ASSERT_TRUE(run.Rig->NextCapture());
    EXPECT_EQ(s.SpectrumAnalyzerForce.Window(), wtRectangular);
    EXPECT_EQ(s.AverageCount(), 3u);
    EXPECT_EQ(s.Hits().size(), 4u);

    ASSERT_TRUE(run.Rig->NextCapture());
    EXPECT_EQ(s.SpectrumAnalyzerForce.Window(), wtHanning);
    EXPECT_EQ(s.AverageCount(), 1u);
    ASSERT_EQ(s.Hits().size(), 1u);
    EXPECT_EQ(s.Hits()[0].Capture.Index, 5);
    EXPECT_TRUE(s.Hits()[0].Capture.Counted);
    s.SetHitAccepted(5, false);
    EXPECT_EQ(s.AverageCount(), 0u);
    s.SetHitAccepted(5, true);
    EXPECT_EQ(s.AverageCount(), 1u);
}
