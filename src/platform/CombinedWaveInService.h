#pragma once
// TCombinedWaveInService: several services shown as one device list, in the
// order they were added (the sound system's devices first, then the
// simulated ones). The default device is the first service's default, or the
// next service's when a service has no device at all.

#include "platform/WaveInService.h"

#include <vector>

class TCombinedWaveInService : public TWaveInService {
public:
    void Add(TWaveInService* service) { FServices.push_back(service); } // not owned
    int NumDevs() override;
    std::string ProductName(int id) override;
    int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format, TPoster& poster,
             TWaveInNotify notify) override;
    int DefaultDevice() override;
    bool IsSimulated(int id) override;
    int InputChannels(int id) override;
    void Refresh() override;

private:
    // Service holding device id, with id made local; nullptr when out of range.
    TWaveInService* Locate(int& id);
    std::vector<TWaveInService*> FServices;
};
