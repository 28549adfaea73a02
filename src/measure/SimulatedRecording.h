#pragma once
// What a simulated device records, written as a WAV file of all its channels
// (two for the hammer and beam, five for the plate) without
// running a session: recordings for tests and scripts (the hits at each
// point of a roving test on the simulated beam) that a batch or test command
// then reads like a real one. Samples are exactly those the device would
// deliver: the same strikes, noise, rounding and clipping.

#include "platform/Simulation.h"

#include <string>

// Writes `seconds` of every channel of the simulation at `rate` and
// `bits` (16, 24 or 32) to path, atomically. Raises on a failed write.
void WriteSimulatedRecording(const std::string& path, const TSimulation& simulation, double seconds,
                             int rate = 44100, int bits = 16);

// The files of a roving-hammer test on the simulated beam (TSimulatedBeam),
// written into dir (made when missing): the plan, points.csv (`points`
// points evenly along the beam, from one end to the other, direction +Z),
// lines.csv (each point to the next), and per point pointN.wav: `hits`
// strikes there, two seconds apart, the force on the left channel and the
// acceleration at node 1, the beam's end, on the right. Raises on a failed
// write or fewer than two points.
void WriteBeamTestFiles(const std::string& dir, int points, int hits);
