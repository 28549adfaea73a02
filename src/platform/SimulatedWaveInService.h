#pragma once
// TSimulatedWaveInService: simulated input devices on a clock, so the program
// and its tests work without a sound card. With a virtual clock a recording
// runs as fast as the test advances the clock, identically on every run.

#include "platform/Simulation.h"
#include "platform/WaveInService.h"

#include <vector>

class TClock;

class TSimulatedWaveInService : public TWaveInService {
public:
    explicit TSimulatedWaveInService(TClock& clock) : FClock(clock) {}
    // Adds a device; returns its identifier within this service.
    int AddDevice(const TSimulation& simulation);
    // Settings of device id; changes apply from the next Open.
    TSimulation& Simulation(int id) { return FDevices.at(id); }

    int NumDevs() override { return static_cast<int>(FDevices.size()); }
    std::string ProductName(int id) override;
    int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format, TPoster& poster,
             TWaveInNotify notify) override;
    bool IsSimulated(int id) override { return id >= -1 && id < NumDevs() && NumDevs() > 0; }
    int InputChannels(int id) override;

private:
    TClock& FClock;
    std::vector<TSimulation> FDevices;
};
