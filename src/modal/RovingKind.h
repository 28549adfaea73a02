#pragma once
// Which end of a set of FRFs roves over the structure's points, the other
// staying fixed. Roving hammer: the points are where the hammer strikes, the
// accelerometers stay at the fixed nodes (and by reciprocity serve as the
// references). Roving response: the accelerometer moves from point to point,
// the hammer strikes the fixed node. The shapes are drawn at the roving end.
//
// rkNone: not said. A single measurement has no roving end (every channel
// has its place); the FRFs of plain files have one the fit guesses from
// their node pattern (TFrfSet::Roving). The values of the two kinds a test
// keeps are stored: they do not change.
enum TRovingKind : int { rkHammer = 0, rkResponse = 1, rkNone = 2 };
