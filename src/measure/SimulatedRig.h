#pragma once
// TSimulatedRig: the simulated set-up that headless runs, file runs, batch
// analysis and the tests share: a virtual clock, a queue poster drained by
// whoever advances the clock, simulated devices and timers on that clock.
//
//   TSimulatedRig rig;
//   rig.Devices.AddDevice(TSimulation{});
//   TMeasureSession s(&rig.Devices, &rig.Timers, &rig.Poster);
//   s.Start();
//   rig.AdvanceUntil([&] { return s.AverageCount() == 5; }, 20000);

#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <cstdint>
#include <functional>

class TSimulatedRig {
public:
    // The step the clock advances by: a tenth of the session's tick.
    static constexpr int64_t StepNs = 10'000'000;

    TVirtualClock Clock;
    TQueuePoster Poster;
    TSimulatedWaveInService Devices{Clock};
    TClockTimerService Timers{Clock};

    // One step of the clock, then the work it posted.
    void Step(int64_t ns = StepNs);
    // Steps until done() holds or maxMs of virtual time have passed; returns
    // done(). after, when set, runs after every step.
    bool AdvanceUntil(const std::function<bool()>& done, double maxMs,
                      const std::function<void()>& after = nullptr);
    void Advance(double ms) { AdvanceUntil([] { return false; }, ms); }
};
