#pragma once
// What a simulated device records, written as a WAV file of all its channels
// (two for the hammer and beam, five for the plate) without
// running a session: recordings for tests and scripts (the hits at each
// point of a roving test on the simulated beam) that a batch or test command
// then reads like a real one. Samples are exactly those the device would
// deliver: the same strikes, noise, rounding and clipping.

#include "modal/RovingKind.h"
#include "platform/Simulation.h"

#include <string>
#include <vector>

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

// The files of a roving-hammer test on the simulated plate (TSimulatedPlate,
// the device HammerAndPlate makes), written into dir (made when missing):
// the 5 x 5 plan of examples/plate (points.csv, lines.csv), the channel
// table (channels.csv: the hammer on channel 1 with its node left for the
// plan to give, the triaxial accelerometer at node 1 on channels 2-4, the
// single-axis one at node 25 on channel 5, calibrated as the simulation's
// full scales say), and per point of nodes (every point when empty)
// pointN.wav: `hits` strikes there along +Z, three seconds apart (room for
// captures of 2 s), five channels at 16 kHz, 24 bits. With roving rkResponse the hammer stays at
// node 7 (the table's force row names it) and the triaxial accelerometer
// roves: its rows leave the node empty and each recording has it at the
// point. Raises on a failed write or a node outside 1..25.
void WritePlateTestFiles(const std::string& dir, int hits, const std::vector<int>& nodes = {},
                         TRovingKind roving = rkHammer);
