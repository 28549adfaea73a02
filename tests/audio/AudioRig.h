#pragma once
// A recorder on a simulated device and a virtual clock. Tick advances the
// clock by one timer period and runs what the device posted, as the owner
// thread would between two timer ticks.

#include "audio/SignalIn.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

struct AudioRig {
    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices{clock};
    TSignalIn in;
    int stops = 0, starts = 0;

    AudioRig() {
        in.SetName("SignalIn");
        in.SetWaveInService(&devices);
        in.SetPoster(&poster);
        in.OnStop = [this](TObject*) { ++stops; };
        in.OnStart = [this](TObject*) { ++starts; };
    }
    // The application's layout: 12 buffers of one second each.
    void Configure(double rate, int bits, int channels = 1, int buffers = 12,
                   int bufferFrames = -1) {
        in.SetSamplingFrequency(rate);
        in.SetChannelCount(channels);
        in.SetQuantization(bits);
        in.SetNumBuffers(buffers);
        if (bufferFrames < 0) bufferFrames = static_cast<int>(rate);
        in.SetBufferSize(bufferFrames * channels * bits / 8);
    }
    // Advances in steps of at most 10 ms, running the posted work after each
    // step as a busy but responsive owner thread would.
    void Advance(double ms) {
        int64_t left = std::llround(ms * 1e6);
        while (left > 0) {
            int64_t step = std::min<int64_t>(left, 10'000'000);
            clock.Advance(step);
            poster.Drain();
            left -= step;
        }
    }
};

// Strikes without noise, so expected samples follow from the formula alone.
inline TSimulation CleanStrikes(double amplitude, double firstMs, double intervalMs,
                                double widthMs = 2) {
    TSimulation s;
    s.NoiseLevel = 0;
    s.Amplitude = amplitude;
    s.FirstStrikeMs = firstMs;
    s.IntervalMs = intervalMs;
    s.WidthMs = widthMs;
    return s;
}

// The 16-bit value the generator produces at frame k for one strike.
inline double StrikeSample(const TSimulation& s, double rate, int64_t k, double gain = 1.0) {
    const double t = static_cast<double>(k) / rate;
    const double x = t - s.FirstStrikeMs / 1000.0;
    const double w = s.WidthMs / 1000.0;
    double v = (x >= 0 && x < w) ? s.Amplitude * std::sin(std::numbers::pi * x / w) : 0.0;
    return std::nearbyint(v * gain * 32768.0);
}

// A 16-bit mono WAV file of the given samples, replayed once as line input.
struct WavSource {
    std::string path;
    explicit WavSource(const std::vector<int16_t>& samples,
                       const std::string& name = "hk_rig.wav") {
        path = (std::filesystem::temp_directory_path() / name).string();
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }
    ~WavSource() { std::filesystem::remove(path); }
    TSimulation Simulation() const {
        TSimulation s;
        s.NoiseLevel = 0;
        s.WavFile = path;
        s.Loop = false;
        return s;
    }
};
