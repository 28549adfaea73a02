/*
 * Keeps the simulated devices by number, together with two orders of numbers: AddDevice appends a
 * device, SetPlugged edits the plugged order, and Refresh copies that order into the list.
 * ProductName, Open and InputChannels take an identifier that indexes the list, which then gives a
 * device number.
 */
#include "platform/SimulatedWaveInService.h"

#include "platform/SimulatedWaveIn.h"

#include <algorithm>

int TSimulatedWaveInService::AddDevice(const TSimulation& simulation) {
    FDevices.push_back(simulation);
    // A new device's number is its index in FDevices, so the first device added is 0.
    const int n = static_cast<int>(FDevices.size()) - 1;
    FPlugged.push_back(n);
    FListed.push_back(n);
    return n;
}

void TSimulatedWaveInService::SetPlugged(int n, bool plugged) {
    if (n < 0 || n >= static_cast<int>(FDevices.size())) return;
    // Removing before re-adding keeps each number at most once and moves a replugged device to the
    // end; unplugging a number that is not plugged changes nothing.
    FPlugged.erase(std::remove(FPlugged.begin(), FPlugged.end(), n), FPlugged.end());
    if (plugged) FPlugged.push_back(n);
}

std::string TSimulatedWaveInService::ProductName(int id) {
    if (id < 0 || id >= NumDevs()) return {};
    return FDevices[FListed[id]].Name;
}

int TSimulatedWaveInService::Open(std::unique_ptr<TWaveIn>& out, int id,
                                  const TDeviceFormat& format, TPoster& poster,
                                  TWaveInNotify notify) {
    out.reset();
    if (id == WaveMapper) id = 0;
    // With no listed devices, every identifier fails with wrNoDriver rather than wrBadDeviceId,
    // including the default.
    if (id < 0 || id >= NumDevs()) return NumDevs() == 0 ? wrNoDriver : wrBadDeviceId;
    const int bits = format.BitsPerSample;
    if (format.Channels < 1 || format.SamplesPerSec < 1 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        (format.FloatingPoint && bits != 32))
        return wrBadFormat;
    const TSimulation& sim = FDevices[FListed[id]];
    // The format may ask for fewer channels than the device offers but not more: a 2-channel
    // device opens with 1 channel and fails with 3.
    if (format.Channels > sim.Channels) return wrBadFormat;
    std::unique_ptr<TWavFrameSource> file;
    if (!sim.WavFile.empty()) {
        file = TWavFrameSource::Open(sim.WavFile);
        // The file is opened anew at each Open, so an unreadable file fails here before any device
        // is made.
        if (!file) return wrSourceError;
    }
    out = std::make_unique<TSimulatedWaveIn>(FClock, poster, std::move(notify), format, sim,
                                             std::move(file));
    return wrNoError;
}

int TSimulatedWaveInService::InputChannels(int id) {
    if (id == WaveMapper) id = 0;
    return id >= 0 && id < NumDevs() ? FDevices[FListed[id]].Channels : 0;
}
