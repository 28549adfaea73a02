#pragma once
// The simulated hammer and beam set up for one point of a modal test, as an
// operator would move the hammer (roving hammer) or the accelerometer
// (roving response) there: the beam lies along x from 0, so a point's x is
// its place on the beam; the fixed end sits at the fixed node's x (the
// beam's end when the node is not in the plan). Places off the beam are
// taken to its nearer end.

struct TSimulation;
class TModalTest;

void PlaceBeamForPoint(TSimulation& simulation, const TModalTest& test, int node);

// The simulated plate's hammer moved to a point (a roving-hammer test: its
// accelerometers stay at their corners), struck along the point's
// direction; places off the plate are taken to its nearest edge. A
// roving-response test has the hammer at the fixed node.
void PlacePlateForPoint(TSimulation& simulation, const TModalTest& test, int node);
