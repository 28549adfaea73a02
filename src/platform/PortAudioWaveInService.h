#pragma once
// TPortAudioWaveInService: the sound system's input-capable devices, in the
// audio library's order. The library's back ends print diagnostics to stderr
// while they probe devices; those are kept from the user.

#include "platform/WaveInService.h"

#include <vector>

class TPortAudioWaveInService : public TWaveInService {
public:
    TPortAudioWaveInService();
    ~TPortAudioWaveInService() override;
    TPortAudioWaveInService(const TPortAudioWaveInService&) = delete;
    TPortAudioWaveInService& operator=(const TPortAudioWaveInService&) = delete;

    // The library's error when it could not start (no devices then), else 0.
    int InitError() const { return FInitError; }
    int NumDevs() override { return static_cast<int>(FDevices.size()); }
    std::string ProductName(int id) override;
    int Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format, TPoster& poster,
             TWaveInNotify notify) override;
    int DefaultDevice() override;
    int InputChannels(int id) override;
    // Restarts the audio library, which reads its device list only when it
    // starts; skipped while a stream of ours is open.
    void Refresh() override;

private:
    void ListDevices();
    int FInitError = 0;
    std::vector<int> FDevices; // library device indices of the input-capable devices
};
