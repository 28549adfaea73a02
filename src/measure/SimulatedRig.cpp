/*
 * Drives the simulated rig: the virtual clock advances in fixed steps, and posted work runs after
 * each step.
 */
#include "measure/SimulatedRig.h"

void TSimulatedRig::Step(int64_t ns) {
    Clock.Advance(ns);
    Poster.Drain();
}

bool TSimulatedRig::AdvanceUntil(const std::function<bool()>& done, double maxMs,
                                 const std::function<void()>& after) {
    // For example, maxMs 20000 gives 2e10 ns, which is at most 2000 steps of StepNs.
    const int64_t endNs = int64_t(maxMs * 1e6);
    for (int64_t t = 0; t < endNs && !done(); t += StepNs) {
        Step();
        if (after) after();
    }
    return done();
}
