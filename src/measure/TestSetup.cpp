/*
 * Checks a test setup and builds setups and channel tables from a live session. CheckTestSetup
 * tests each field's range, then the channel table's roving rows, then the FRF settings the setup
 * implies. TestSetupFrom copies the session's axis, trigger and force window. When the session has
 * its own table, that table passes through RovingTable and then WithChannels, which takes the
 * fixed end from the table and runs the check again. ChannelsAt later fills the roving rows for
 * each measured point.
 */
#include "measure/TestSetup.h"

#include "measure/MeasureSession.h"
#include "measure/TestPlan.h"
#include "spectrum/FrfSettings.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

void CheckTestSetup(const TTestSetup& s) {
    // The message carries no file prefix, so it can be shown to the operator as it stands.
    auto fail = [](const std::string& what) { throw std::runtime_error(what); };
    if (s.Roving != rkHammer && s.Roving != rkResponse)
        fail("The roving kind must be hammer or response");
    if (s.HitsPerPoint < 1 || s.HitsPerPoint > TTestSetup::MaxHitsPerPoint)
        fail("Hits per point must be from 1 to " + std::to_string(TTestSetup::MaxHitsPerPoint) +
             ", not " + std::to_string(s.HitsPerPoint));
    if (s.FixedNode < 1 || s.FixedNode > TTestPlan::MaxNode)
        fail("The fixed node must be from 1 to " + std::to_string(TTestPlan::MaxNode) + ", not " +
             std::to_string(s.FixedNode));
    if (s.FixedDirection == 0 || s.FixedDirection < -3 || s.FixedDirection > 3)
        fail("The fixed direction must be +X, -X, +Y, -Y, +Z or -Z");
    if (s.Length < 16 || s.Length > (1 << 20))
        fail("The capture length must be from 16 to " + std::to_string(1 << 20) + " samples, not " +
             std::to_string(s.Length));
    if (s.ZeroPadding < 1 || s.ZeroPadding > TAcquisitionSettings::MaxZeroPadding)
        fail("Zero padding must be from 1 to " +
             std::to_string(TAcquisitionSettings::MaxZeroPadding) + ", not " +
             std::to_string(s.ZeroPadding));
    // A rate of 0 passes, since it means the rate is not known yet.
    if (s.SampleRate < 0 || s.SampleRate > TAcquisitionSettings::MaxSamplesPerSec)
        fail("The sample rate must be from 1 to " +
             std::to_string(TAcquisitionSettings::MaxSamplesPerSec) + " samples/s, not " +
             std::to_string(s.SampleRate));
    // Done only when the rate is known, and in int64 so the product cannot overflow int. For
    // example, 1 << 20 samples at 44100 samples/s last about 23.8 s.
    if (s.SampleRate > 0 &&
        int64_t(s.Length) > int64_t(TAcquisitionSettings::MaxCaptureSeconds) * s.SampleRate)
        fail("A capture of " + std::to_string(s.Length) + " samples at " +
             std::to_string(s.SampleRate) + " samples/s lasts more than " +
             std::to_string(TAcquisitionSettings::MaxCaptureSeconds) + " s");
    if (s.LevelPos < 0 || s.LevelPos > 100)
        fail("The trigger level must be from 0 to 100 % of full scale, not " +
             std::to_string(s.LevelPos));
    // With a length of 16, delays 0..15 pass.
    if (s.DelaySamples < 0 || s.DelaySamples >= s.Length)
        fail("The pre-trigger delay must be from 0 to less than the capture length, not " +
             std::to_string(s.DelaySamples));
    // No window passes. A NaN window is refused because isfinite is false for it.
    if (s.ForceWindow && !(std::isfinite(*s.ForceWindow) && *s.ForceWindow >= 0))
        fail("The force window must be a time in seconds, 0 or more");
    if (s.Frf.ForceChannel != chLeft && s.Frf.ForceChannel != chRight)
        fail("The force channel must be left or right");
    // The table is validated first, so the row checks below work on a table that Validate
    // accepted.
    if (s.Channels) {
        const TChannelTable& t = *s.Channels;
        t.Validate(TChannelTable::MaxChannels, s.Roving);
        const TChannelRow* force = t.Force();
        if (s.Roving == rkHammer && force->Node)
            fail("The hammer roves in this test: leave the force row's node empty, the plan "
                 "gives it (channel " + std::to_string(force->Channel) + ")");
        if (s.Roving == rkResponse) {
            bool roving = false;
            // At least one response row must be left without a node to mark the roving sensor.
            for (const TChannelRow* r : t.Responses())
                roving = roving || !r->Node;
            if (!roving)
                fail("The response roves in this test: leave the node of the roving sensor's "
                     "rows empty, the plan gives it");
        }
    }
    // The setup's axis is packed into FRF settings so that CheckFrfSettings can judge it. An
    // unknown rate is checked as 44100, with linear averaging over HitsPerPoint hits.
    TFrfSettings f;
    f.Length = s.Length;
    f.ZeroPadding = s.ZeroPadding;
    f.SampleRate = s.SampleRate > 0 ? s.SampleRate : 44100;
    f.Calibration = s.Frf.Calibration;
    f.Type = s.Frf.Type;
    f.Estimate = s.Frf.Estimate;
    f.ExpWindowEnd = s.Frf.ExpWindowEnd;
    f.Averaging = avLinear;
    f.Averages = s.HitsPerPoint;
    CheckFrfSettings(f);
}

// Without a table of its own, the setup is returned unchecked. With one, WithChannels checks it
// and may replace the fixed node and direction given here.
TTestSetup TestSetupFrom(const TMeasureSession& session, TRovingKind roving, int fixedNode,
                         int fixedDirection, int hitsPerPoint) {
    TTestSetup t;
    t.Roving = roving;
    t.FixedNode = fixedNode;
    t.FixedDirection = fixedDirection;
    t.HitsPerPoint = hitsPerPoint;
    t.SampleRate = session.SamplesPerSec();
    t.Length = session.SigLenSamples();
    t.ZeroPadding = session.ZeroPadding();
    t.Frf = session.FrfOptions();
    t.LevelPos = session.TriggerSettings().LevelPos;
    t.DelaySamples = session.TriggerSettings().DelaySamples;
    // A force window at the end of the capture is no window.
    if (session.ForcePos() < session.SigDuration()) t.ForceWindow = session.ForcePos();
    // A table of its own: the test measures through it, its roving end's
    // rows at the point.
    if (session.OwnChannelTable())
        return WithChannels(t, RovingTable(session.ChannelTable(), roving));
    return t;
}

// The sensor's node is 0 when there is no response row or the first has none. In a roving-response
// test, every response row at that node is cleared: a triaxial's three rows at node 1 all lose
// their node, while a response at node 5 keeps its node.
TChannelTable RovingTable(TChannelTable table, TRovingKind roving) {
    const std::vector<const TChannelRow*> responses = table.Responses();
    // The roving sensor's node: the first response's.
    const int sensor = responses.empty() ? 0 : responses.front()->Node.value_or(0);
    for (TChannelRow& r : table.Rows) {
        if (roving == rkHammer && r.Role == crForce) r.Node.reset();
        if (roving == rkResponse && r.Role == crResponse && r.Node.value_or(0) == sensor)
            r.Node.reset();
    }
    return table;
}

// value() throws std::bad_optional_access when the setup has no table.
TChannelTable ChannelsAt(const TTestSetup& s, int node, int pointDirection) {
    TChannelTable t = s.Channels.value();
    // Counts the used rows without a node. Only a lone roving row takes the point's direction: a
    // hammer row does, while a triaxial's three keep their own.
    int roving = 0;
    for (const TChannelRow& r : t.Rows)
        roving += r.Role != crUnused && !r.Node;
    for (TChannelRow& r : t.Rows)
        if (r.Role != crUnused && !r.Node) {
            r.Node = node;
            if (roving == 1) r.Direction = pointDirection;
        }
    return t;
}

TTestSetup WithChannels(TTestSetup s, const TChannelTable& table) {
    s.Channels = table;
    // The force row is searched first, then the responses, and the first with a node gives the
    // fixed end. In a roving-hammer test the force row has none, so the first fixed response gives
    // it. If no row has a node, the fixed end stays as passed.
    std::vector<const TChannelRow*> rows = table.Responses();
    if (const TChannelRow* force = table.Force()) rows.insert(rows.begin(), force);
    for (const TChannelRow* r : rows)
        if (r->Node) {
            s.FixedNode = *r->Node;
            s.FixedDirection = r->Direction;
            break;
        }
    CheckTestSetup(s);
    return s;
}
