#pragma once
// What a simulated device records, written as a two-channel WAV file without
// running a session: recordings for tests and scripts (the hits at each
// point of a roving test on the simulated beam) that a batch or test command
// then reads like a real one. Samples are exactly those the device would
// deliver: the same strikes, noise, rounding and clipping.

#include "platform/Simulation.h"

#include <string>

// Writes `seconds` of the simulation's first two channels at `rate` and
// `bits` (16, 24 or 32) to path, atomically. Raises on a failed write.
void WriteSimulatedRecording(const std::string& path, const TSimulation& simulation, double seconds,
                             int rate = 44100, int bits = 16);
