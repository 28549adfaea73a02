#include "measure/SimulatedRecording.h"

#include "files/SignalWrite.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedBeam.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/VirtualClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

void WriteSimulatedRecording(const std::string& path, const TSimulation& simulation, double seconds,
                             int rate, int bits) {
    if (!(seconds > 0) || rate < 1 || (bits != 16 && bits != 24 && bits != 32))
        throw std::invalid_argument("A simulated recording needs a length, a rate and 16, 24 or "
                                    "32 bits");
    TVirtualClock clock;
    TQueuePoster poster;
    TDeviceFormat format;
    const int channels = simulation.Channels;
    format.Channels = channels;
    format.SamplesPerSec = rate;
    format.BitsPerSample = bits;
    TSimulatedWaveIn device(
        clock, poster, [](TWaveHeader*) {}, format, simulation, nullptr);
    const int64_t frames = int64_t(seconds * rate);
    const double full = std::ldexp(1.0, bits - 1);
    TVec samples;
    samples.SetLength(int(channels * frames));
    double* out = samples.Values();
    for (int64_t k = 0; k < frames; ++k)
        for (int ch = 0; ch < channels; ++ch) {
            // As the device stores a sample: rounded, clipped one step short
            // of the positive end.
            const double s = std::nearbyint(device.Value(k, ch) * full);
            out[channels * k + ch] = std::clamp(s, -full, full - 1);
        }
    TSignalWrite w;
    w.SetInput(&w);
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Simulation");
    w.SetPrecision(bits == 16 ? prSmallInt : bits == 24 ? prInt24 : prInteger);
    w.SetChannelCount(channels);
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

void WriteBeamTestFiles(const std::string& dir, int points, int hits) {
    if (points < 2 || hits < 1)
        throw std::invalid_argument("A beam test needs two points or more and a hit or more");
    const TSimulatedBeam beam;
    std::filesystem::create_directories(dir);
    std::ofstream plan(dir + "/points.csv"), lines(dir + "/lines.csv");
    plan << "node,x,y,z,direction,label\n";
    lines << "from,to\n";
    for (int i = 0; i < points; ++i) {
        const double x = beam.Length * i / (points - 1);
        plan << i + 1 << "," << x << ",0,0,+Z,x=" << x << "\n";
        if (i > 0) lines << i << "," << i + 1 << "\n";
        TSimulation sim = HammerAndBeam(x);
        sim.Seed = uint32_t(i + 1);
        const double seconds = (sim.FirstStrikeMs + (hits - 1) * sim.IntervalMs) / 1000 + 1.5;
        WriteSimulatedRecording(dir + "/point" + std::to_string(i + 1) + ".wav", sim, seconds);
    }
    plan.close();
    lines.close();
    if (!plan || !lines) throw std::runtime_error("cannot write the plan into " + dir);
}
