#pragma once
// A measurement session on the simulated hammer and a virtual clock, with
// what it reports kept for the test.

#include "measure/MeasureSession.h"
#include "measure/SimulatedRig.h"

#include <string>
#include <vector>

// Strikes of half full scale, the first 500 ms after START, then one every
// two seconds; noise makes every capture a little different.
inline TSimulation Hammer(double noise = 1e-3) {
    TSimulation s;
    s.NoiseLevel = noise;
    s.Amplitude = 0.5;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

struct TRecordingObserver : TSessionObserver {
    std::vector<TCaptureResult> Captures;
    std::vector<TAlertKind> Alerts;
    std::vector<std::string> Messages;
    void CaptureProcessed(const TCaptureResult& c) override { Captures.push_back(c); }
    void Alert(TAlertKind k) override { Alerts.push_back(k); }
    void Message(const std::string& m) override { Messages.push_back(m); }
};

struct SessionRig {
    TSimulatedRig rig;
    TRecordingObserver seen;
    TMeasureSession session{&rig.Devices, &rig.Timers, &rig.Poster};

    explicit SessionRig(const TSimulation& sim = Hammer(),
                        const TAcquisitionSettings& settings = {}) {
        rig.Devices.AddDevice(sim);
        session.SetObserver(&seen);
        session.ApplyTriggerSettings(TTriggerSettings::StartDefaults());
        session.Apply(settings);
        session.SetCreated(true);
    }
    // Runs until the next capture is processed (false: none within maxMs).
    bool NextCapture(double maxMs = 5000) {
        const size_t n = seen.Captures.size();
        return rig.AdvanceUntil([&] { return seen.Captures.size() > n; }, maxMs);
    }
};
