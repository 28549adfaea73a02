#include "measure/SimulatedRecording.h"

#include "files/SignalWrite.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/VirtualClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

void WriteSimulatedRecording(const std::string& path, const TSimulation& simulation, double seconds,
                             int rate, int bits) {
    if (!(seconds > 0) || rate < 1 || (bits != 16 && bits != 24 && bits != 32))
        throw std::invalid_argument("A simulated recording needs a length, a rate and 16, 24 or "
                                    "32 bits");
    TVirtualClock clock;
    TQueuePoster poster;
    TDeviceFormat format;
    format.Channels = 2;
    format.SamplesPerSec = rate;
    format.BitsPerSample = bits;
    TSimulatedWaveIn device(
        clock, poster, [](TWaveHeader*) {}, format, simulation, nullptr);
    const int64_t frames = int64_t(seconds * rate);
    const double full = std::ldexp(1.0, bits - 1);
    TVec samples;
    samples.SetLength(int(2 * frames));
    double* out = samples.Values();
    for (int64_t k = 0; k < frames; ++k)
        for (int ch = 0; ch < 2; ++ch) {
            // As the device stores a sample: rounded, clipped one step short
            // of the positive end.
            const double s = std::nearbyint(device.Value(k, ch) * full);
            out[2 * k + ch] = std::clamp(s, -full, full - 1);
        }
    TSignalWrite w;
    w.SetInput(&w);
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Simulation");
    w.SetPrecision(bits == 16 ? prSmallInt : bits == 24 ? prInt24 : prInteger);
    w.SetChannelCount(2);
    w.SetSamplingFrequency(rate);
    w.SetData(&samples);
    const std::string temp = path + ".part";
    try {
        w.SetFileName(temp);
        w.OpenFile();
        w.WriteData();
        w.CloseFile();
        std::filesystem::rename(temp, path);
    } catch (const std::exception&) {
        std::remove(temp.c_str());
        throw;
    }
}
