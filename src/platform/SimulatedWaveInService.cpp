#include "platform/SimulatedWaveInService.h"

#include "platform/SimulatedWaveIn.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

int TSimulatedWaveInService::AddDevice(const TSimulation& simulation) {
    FDevices.push_back(simulation);
    return NumDevs() - 1;
}

std::string TSimulatedWaveInService::ProductName(int id) {
    if (id < 0 || id >= NumDevs()) return {};
    return FDevices[id].Name;
}

int TSimulatedWaveInService::Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format,
                                  TPoster& poster, TWaveInNotify notify) {
    out.reset();
    if (id == WaveMapper) id = 0;
    if (id < 0 || id >= NumDevs()) return NumDevs() == 0 ? wrNoDriver : wrBadDeviceId;
    const int bits = format.BitsPerSample;
    if (format.Channels < 1 || format.SamplesPerSec < 1 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return wrBadFormat;
    const TSimulation& sim = FDevices[id];
    std::vector<int32_t> samples;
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
        // 32-bit integers hold every PCM width exactly (a 32-bit file would
        // lose its low bits as float); float files are converted here, since
        // libsndfile's own float-to-int scaling normalises to the file's peak.
        sf_count_t got = 0;
        const int sub = info.format & SF_FORMAT_SUBMASK;
        if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
            std::vector<double> chunk(static_cast<size_t>(4096) * channels);
            for (;;) {
                sf_count_t n = sf_readf_double(f, chunk.data(), std::min<sf_count_t>(4096, info.frames - got));
                if (n <= 0) break;
                for (sf_count_t i = 0; i < n * channels; ++i) {
                    double v = std::nearbyint(chunk[i] * 2147483648.0);
                    v = std::clamp(v, -2147483648.0, 2147483647.0);
                    samples[got * channels + i] = static_cast<int32_t>(v);
                }
                got += n;
                if (got >= info.frames) break;
            }
        } else {
            got = sf_readf_int(f, samples.data(), info.frames);
        }
        sf_close(f);
        if (got < 1) return wrSourceError;
        samples.resize(static_cast<size_t>(got) * channels);
    }
    out = std::make_unique<TSimulatedWaveIn>(FClock, poster, std::move(notify), format, sim,
                                             std::move(samples), channels);
    return wrNoError;
}
