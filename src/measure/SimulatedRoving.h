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

// The simulated plate set up for a point: in a roving-hammer test the
// hammer moves there (struck along the point's direction) and the
// accelerometers stay at their corners; in a roving-response test the
// hammer strikes the fixed node and the triaxial accelerometer moves to the
// point. Places off the plate are taken to its nearest edge.
void PlacePlateForPoint(TSimulation& simulation, const TModalTest& test, int node);
