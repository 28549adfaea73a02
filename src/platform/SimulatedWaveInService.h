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
    // Adds a device, plugged in and listed at once; returns its number, which
    // is also its identifier until the list changes.
    int AddDevice(const TSimulation& simulation);
    // Settings of device number n; changes apply from the next Open.
    TSimulation& Simulation(int n) { return FDevices.at(n); }
    int DeviceCount() const { return static_cast<int>(FDevices.size()); }
    // Takes device number n away or plugs it in again, as a USB interface
    // would be: the list changes at the next Refresh, and a device plugged in
    // again comes last in it. An open device records on.
    void SetPlugged(int n, bool plugged);

    int NumDevs() override { return static_cast<int>(FListed.size()); }
    std::string ProductName(int id) override;
    int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format, TPoster& poster,
             TWaveInNotify notify) override;
    bool IsSimulated(int id) override { return id >= -1 && id < NumDevs() && NumDevs() > 0; }
    int InputChannels(int id) override;
    void Refresh() override { FListed = FPlugged; }

private:
    TClock& FClock;
    std::vector<TSimulation> FDevices; // by number, plugged in or not
    std::vector<int> FPlugged;         // numbers of the plugged devices, in plug order
    std::vector<int> FListed;          // the list as last read
};
