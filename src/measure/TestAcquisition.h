#pragma once
// TTestAcquisition: a live measurement session feeding a modal test, the
// session as the test's hit source. The session measures the current point
// with the test's settings; its counted, accepted hits are the point's, and
// once it holds HitsPerPoint of them (a hit the operator rejects does not
// count, and the average reopens) the point is saved into the test. With
// auto-advance on, the next unmeasured point then becomes current. The
// window's Points panel drives one after every capture and verdict; so can
// a test on the virtual clock.
//
// A point measured before is measured again only when the operator chooses
// it (SetCurrent): a saved point never stays current by itself, and a test
// whose points are all measured has none current, so that START cannot
// replace a saved take unasked.
//
//   TTestAcquisition a(test, session);
//   a.Begin();
//   a.PrepareToRecord(); session.Start();
//   ... after each capture or verdict: a.Update();

#include <functional>
#include <string>

class TMeasureSession;
class TModalTest;

class TTestAcquisition {
public:
    TTestAcquisition(TModalTest& test, TMeasureSession& session) : FTest(test), FSession(session) {}

    // Sets the session up for the test where it stopped: the first point not
    // yet measured becomes current; with all measured, none is (the session
    // still gets the test's settings), with automatic re-arming. Raises as
    // SetCurrent does.
    void Begin();
    // Makes node the point measured now: the session is set up for it (the
    // test's axis at the test's rate, or the session's while the test has
    // none) and its average starts over; a running session goes on
    // recording. Raises on a node not in the plan.
    void SetCurrent(int node);
    // The point measured now; 0 for none.
    int Current() const { return FCurrent; }
    void SetAutoAdvance(bool on) { FAutoAdvance = on; }
    bool AutoAdvance() const { return FAutoAdvance; }
    // Whether the current point was measured before: its saved take stays
    // until the new one has all its hits.
    bool MeasuringAgain() const;

    // Before the session records: with no point current, the next unmeasured
    // one becomes current; with every point measured, raises
    // AllMeasuredMessage() and nothing changes.
    void PrepareToRecord();
    // "All N points measured: ..." with how to measure one again.
    std::string AllMeasuredMessage() const;

    // Saves the current point once the session holds all its hits; then,
    // with auto-advance, the next unmeasured point becomes current. With
    // auto-advance off or no point left, none is current and the session
    // stops recording. Returns the node saved, or 0. A failed save raises
    // and leaves the hits in the session.
    int Update();

    // The point that is current now, after the session was set up for it
    // and before it records again (a simulated beam moves its strike there).
    std::function<void(int node)> OnCurrentChanged;

private:
    int Rate() const;

    TModalTest& FTest;
    TMeasureSession& FSession;
    int FCurrent = 0;
    bool FAutoAdvance = true;
};
