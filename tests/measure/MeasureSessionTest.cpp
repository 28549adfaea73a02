// The measurement session without a window: its states and what the re-arm
// control offers after each event, for each averaging kind and reset mode;
// capture records, alerts, continuous mode and the file format a file run
// leaves behind.

#include "SessionRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

enum TEvent { evStart, evCapture, evRearm, evResetAve, evStop, evWait };

const char* Name(TEvent e) {
    const char* names[] = {"start", "capture", "rearm", "reset ave", "stop", "wait 3 s"};
    return names[e];
}

struct TStep {
    TEvent Event;
    TSessionState State;
    TResetCaption Caption;
    bool ResetEnabled;
    uint32_t Count;
    // The loop runs unless a capture waits for the operator or nothing
    // records; -1 says so, 0 or 1 where it differs.
    int Timer = -1;
};

struct TCase {
    const char* Name;
    TAveragingKind Kind;
    TResetMode Reset;
    int MaxAverages;
    std::vector<TStep> Steps;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

class SessionStates : public ::testing::TestWithParam<TCase> {};

TEST_P(SessionStates, FollowTheEvents) {
    const TCase& c = GetParam();
    TAcquisitionSettings a;
    a.AveragingKind = c.Kind;
    a.ResetMode = c.Reset;
    a.MaxAverages = c.MaxAverages;
    SessionRig r(Hammer(), a);
    TMeasureSession& s = r.session;
    EXPECT_EQ(s.State(), ssStopped);
    EXPECT_EQ(s.ResetCaption(), rcInactive);

    int i = 0;
    for (const TStep& step : c.Steps) {
        SCOPED_TRACE(::testing::Message() << "step " << ++i << ": " << Name(step.Event));
        switch (step.Event) {
        case evStart:
            s.Start();
            break;
        case evCapture:
            ASSERT_TRUE(r.NextCapture());
            break;
        case evRearm:
            s.Rearm();
            break;
        case evResetAve:
            s.ResetAverage();
            break;
        case evStop:
            s.Stop();
            break;
        case evWait:
            r.rig.Advance(3000);
            break;
        }
        EXPECT_EQ(s.State(), step.State);
        EXPECT_EQ(s.ResetCaption(), step.Caption);
        EXPECT_EQ(s.ResetEnabled(), step.ResetEnabled);
        EXPECT_EQ(s.AverageCount(), step.Count);
        EXPECT_EQ(s.Recording(), step.State != ssStopped);
        const bool timer = step.Timer >= 0 ? step.Timer == 1
                                           : step.State != ssStopped && step.State != ssWaitingForReset;
        EXPECT_EQ(s.SignalTimer.Enabled(), timer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionStates,
    ::testing::Values(
        TCase{"finite 3, manual",
              akLinearFinite,
              rsManual,
              3,
              {{evStart, ssSearching, rcSearching, true, 0},
               {evCapture, ssWaitingForReset, rcReset, true, 1},
               {evWait, ssWaitingForReset, rcReset, true, 1}, // nothing more without a re-arm
               {evRearm, ssSearching, rcSearching, true, 1},
               {evCapture, ssWaitingForReset, rcReset, true, 2},
               {evRearm, ssSearching, rcSearching, true, 2},
               {evCapture, ssFinished, rcInactive, false, 3},
               {evWait, ssFinished, rcInactive, false, 3},
               // The recorder stays triggered (the loop polls on): the
               // operator re-arms.
               {evResetAve, ssWaitingForReset, rcReset, true, 0, 1},
               {evRearm, ssSearching, rcSearching, true, 0},
               {evCapture, ssWaitingForReset, rcReset, true, 1},
               {evStop, ssStopped, rcInactive, false, 1}}},
        TCase{"finite 2, automatic",
              akLinearFinite,
              rsAuto,
              2,
              {{evStart, ssSearching, rcSearching, true, 0},
               {evCapture, ssAutoRearm, rcAuto, true, 1},
               {evCapture, ssFinished, rcInactive, false, 2},
               {evStop, ssStopped, rcInactive, false, 2},
               // START on a complete average: nothing is offered.
               {evStart, ssFinished, rcInactive, false, 2}}},
        TCase{"none, automatic: the operator re-arms anyway",
              akNone,
              rsAuto,
              10,
              {{evStart, ssSearching, rcSearching, true, 0},
               {evCapture, ssWaitingForReset, rcReset, true, 0},
               {evRearm, ssSearching, rcSearching, true, 0},
               {evCapture, ssWaitingForReset, rcReset, true, 0}}},
        TCase{"linear infinite, automatic, past the maximum",
              akLinearInfinite,
              rsAuto,
              2,
              {{evStart, ssSearching, rcSearching, true, 0},
               {evCapture, ssAutoRearm, rcAuto, true, 1},
               // The count reached the maximum: the control is disabled (its
               // caption stays "AUTO"), the captures go on being averaged.
               {evCapture, ssAutoRearm, rcAuto, false, 2},
               {evCapture, ssAutoRearm, rcAuto, false, 3}}},
        TCase{"peak hold, manual",
              akPeakHold,
              rsManual,
              10,
              {{evStart, ssSearching, rcSearching, true, 0},
               {evCapture, ssWaitingForReset, rcReset, true, 1},
               {evResetAve, ssWaitingForReset, rcReset, true, 0},
               {evRearm, ssSearching, rcSearching, true, 0},
               {evStop, ssStopped, rcInactive, false, 0}}}));

TEST(Session, CaptureRecordsAndAlerts) {
    TSimulation sim = Hammer(0);
    sim.Amplitude = 1.5; // every strike clips
    TAcquisitionSettings a;
    a.AudioAlerts = true;
    a.ResetMode = rsAuto;
    SessionRig r(sim, a);
    r.session.Start();
    ASSERT_TRUE(r.NextCapture());
    r.session.SetAutoReject(true);
    ASSERT_TRUE(r.NextCapture());
    ASSERT_EQ(r.seen.Captures.size(), 2u);
    const TCaptureResult& first = r.seen.Captures[0];
    EXPECT_EQ(first.Index, 1);
    EXPECT_TRUE(first.Clipped);
    EXPECT_TRUE(first.Counted); // averaged all the same without auto reject
    EXPECT_NEAR(first.PeakPercent, 100.0, 1e-9);
    // The block starts the pre-trigger delay before the trigger sample: the
    // strike starts 500 ms after START.
    EXPECT_NEAR(first.StartTime, 0.5, 25.0 / 44100);
    EXPECT_LT(first.StartTime, 0.5);
    EXPECT_FALSE(r.seen.Captures[1].Counted);
    EXPECT_EQ(r.session.AverageCount(), 1u);
    // A clipped capture sounds the problem alert and no success.
    EXPECT_EQ(r.seen.Alerts, (std::vector<TAlertKind>{alCaptureProblem, alCaptureProblem}));
}

TEST(Session, ContinuousModeAnalysesTenTimesASecond) {
    SessionRig r;
    r.session.SetRecordingMode(rmContinuous);
    int updates = 0;
    r.session.SpectrumAnalyzerForce.OnAfterUpdate = [&](TObject*) { ++updates; };
    r.session.Start();
    EXPECT_EQ(r.session.State(), ssContinuous);
    r.rig.Advance(1000);
    const int first = updates;
    r.rig.Advance(3000);
    EXPECT_EQ(updates - first, 30) << "ten analyses per second of the clock";
    EXPECT_TRUE(r.session.CanSave());
    EXPECT_EQ(r.session.AverageCount(), 0u) << "continuous mode counts nothing";
    EXPECT_TRUE(r.seen.Captures.empty());
    r.session.Stop();
    EXPECT_EQ(r.session.State(), ssStopped);
}

TEST(Session, FileFormatHoldsUntilTheOwnComesBack) {
    SessionRig r;
    TMeasureSession& s = r.session;
    // As a file run leaves it: the file's rate and depth in force, the own
    // ones reported as the settings.
    s.SetSampleRate(48000);
    s.SetBitsPerSample(24);
    s.HoldOwnFormat(44100, 16);
    EXPECT_EQ(s.SamplesPerSec(), 48000);
    EXPECT_EQ(s.Settings().SamplesPerSec, 44100);
    EXPECT_EQ(s.Settings().BitsPerSample, 16);
    s.Start();
    EXPECT_EQ(s.SamplesPerSec(), 44100);
    EXPECT_EQ(s.BitsPerSample(), 16);
    EXPECT_FALSE(s.HoldingFileFormat());
}

} // namespace

namespace {

TEST(Session, DeviceThatStopsDeliveringEndsTheRecordingAndKeepsTheAverage) {
    TSimulation sim = Hammer();
    sim.StopAfterMs = 1500; // after the first strike
    TAcquisitionSettings a;
    a.ResetMode = rsAuto;
    SessionRig r(sim, a);
    r.session.Start();
    ASSERT_TRUE(r.NextCapture());
    EXPECT_EQ(r.session.AverageCount(), 1u);
    r.rig.Advance(1500); // the capture came at about 1.3 s, silence since 1.5 s
    EXPECT_TRUE(r.session.Recording()) << "two seconds of silence are not reached yet";
    r.rig.Advance(1500);
    EXPECT_FALSE(r.session.Recording());
    EXPECT_EQ(r.session.State(), ssStopped);
    EXPECT_FALSE(r.session.SignalTimer.Enabled());
    ASSERT_EQ(r.seen.Messages.size(), 1u);
    EXPECT_EQ(r.seen.Messages[0],
              "The recording device stopped delivering audio: no audio arrived for 2 seconds");
    EXPECT_EQ(r.session.AverageCount(), 1u);
    EXPECT_GT(r.session.RawSignal().Length(), 0);
    // START again tries the device again.
    r.rig.Devices.Simulation(0).StopAfterMs = 0;
    r.session.Start();
    EXPECT_TRUE(r.session.Recording());
}

} // namespace
