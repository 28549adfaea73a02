#include "platform/SimulatedWaveInService.h"

#include "platform/SimulatedWaveIn.h"

#include <sndfile.h>

int TSimulatedWaveInService::AddDevice(const TSimulation& simulation) {
    FDevices.push_back(simulation);
    return NumDevs() - 1;
}

std::string TSimulatedWaveInService::ProductName(int id) {
    if (id < 0 || id >= NumDevs()) return {};
    return FDevices[id].Name;
}

int TSimulatedWaveInService::Open(std::unique_ptr<TWaveIn>& out, int id, const TWaveFormat& format,
                                  TPoster& poster, TWaveInNotify notify) {
    out.reset();
    if (id == WaveMapper) id = 0;
    if (id < 0 || id >= NumDevs()) return NumDevs() == 0 ? wrNoDriver : wrBadDeviceId;
    const int bits = format.BitsPerSample;
    if (format.Channels < 1 || format.SamplesPerSec < 1 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return wrBadFormat;
    const TSimulation& sim = FDevices[id];
    std::vector<float> samples;
    int channels = 0;
    if (!sim.WavFile.empty()) {
        SF_INFO info{};
        SNDFILE* f = sf_open(sim.WavFile.c_str(), SFM_READ, &info);
        if (!f) return wrSourceError;
        if (info.channels < 1 || info.frames < 1) {
            sf_close(f);
            return wrSourceError;
        }
        channels = info.channels;
        samples.resize(static_cast<size_t>(info.frames) * channels);
        sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
        sf_close(f);
        if (got < 1) return wrSourceError;
        samples.resize(static_cast<size_t>(got) * channels);
    }
    out = std::make_unique<TSimulatedWaveIn>(FClock, poster, std::move(notify), format, sim,
                                             std::move(samples), channels);
    return wrNoError;
}
