#pragma once
// TWaveInService: the wave-input devices of one kind (the sound system's, or
// simulated ones) and the way to open one. Identifier -1 is the default
// device.

#include "platform/WaveIn.h"

#include <memory>
#include <string>

class TPoster;

class TWaveInService {
public:
    static constexpr int WaveMapper = -1;
    virtual ~TWaveInService() = default;
    virtual int NumDevs() = 0;
    // Product name of device id (at most 31 characters), "" when out of range.
    virtual std::string ProductName(int id) = 0;
    // Opens device id (or the default with WaveMapper). Returned buffers are
    // reported by posting notify to poster. On failure out stays empty.
    virtual int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format,
                     TPoster& poster, TWaveInNotify notify) = 0;
    virtual std::string ErrorText(int result) { return WaveInErrorText(result); }
    // The device the default (WaveMapper) leads to; -1 when there is none.
    virtual int DefaultDevice() { return NumDevs() > 0 ? 0 : -1; }
    // True for a device that records no real input (a simulation).
    virtual bool IsSimulated(int) { return false; }
    // Input channels device id offers (WaveMapper: the default device's);
    // 0 when there is no such device. Services that cannot tell say 2, and
    // opening the device then gives the verdict.
    virtual int InputChannels(int id) { return id == WaveMapper || (id >= 0 && id < NumDevs()) ? 2 : 0; }
    // Reads the device list again, for devices plugged in or taken away
    // since it was last read; identifiers may change. A service that cannot
    // read it while one of its devices is open keeps the list it has.
    virtual void Refresh() {}
};
