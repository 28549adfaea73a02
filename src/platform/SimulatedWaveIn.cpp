#include "platform/SimulatedWaveIn.h"

#include "platform/Clock.h"
#include "platform/Poster.h"
#include "vec/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

TSimulatedWaveIn::TSimulatedWaveIn(TClock& clock, TPoster& poster, TWaveInNotify notify,
                                   const TDeviceFormat& format, const TSimulation& simulation,
                                   std::unique_ptr<TWavFrameSource> file)
    : FClock(clock), FPoster(poster), FNotify(std::move(notify)), FFormat(format), FSim(simulation),
      FFile(std::move(file)), FFullScale(std::ldexp(1.0, format.BitsPerSample - 1)),
      FRandom(simulation.Seed ? simulation.Seed : 1) {
    const double w = FSim.WidthMs / 1000.0;
    // The channels after the first carry ChannelModes in turn, or every one
    // of them Modes when no channel has its own.
    std::vector<std::vector<TSimulatedMode>> channels = FSim.ChannelModes;
    if (channels.empty() && !FSim.Modes.empty()) channels.push_back(FSim.Modes);
    for (const auto& modes : channels) {
        std::vector<TModeState> states;
        for (const TSimulatedMode& m : modes) {
            if (!(m.FrequencyHz > 0) || !(m.Zeta > 0 && m.Zeta < 1) || !(m.Mass > 0)) continue;
            const double w0 = 2 * std::numbers::pi * m.FrequencyHz;
            const double wd = w0 * std::sqrt(1 - m.Zeta * m.Zeta);
            TModeState st;
            st.Pole = {-m.Zeta * w0, wd};
            st.Gain = m.Participation / (m.Mass * wd);
            st.InvMass = m.Participation / m.Mass;
            st.WholePulse = w > 0 ? PulseIntegral(st.Pole, w, w) : 0.0;
            states.push_back(st);
            // e^-30 of the first response is far below any noise floor.
            FDecaySeconds = std::max(FDecaySeconds, w + 30 / (m.Zeta * w0));
        }
        FModes.push_back(std::move(states));
    }
    FClock.Attach(this);
    FAttached = true;
}

// The integral of e^(-p u) sin(pi u / width) du over 0 <= u <= x, in closed
// form: sin is split into two exponentials.
std::complex<double> TSimulatedWaveIn::PulseIntegral(std::complex<double> p, double width,
                                                     double x) {
    const std::complex<double> j(0, 1);
    const double c = std::numbers::pi / width;
    const std::complex<double> a = j * c - p, b = -j * c - p;
    return ((std::exp(a * x) - 1.0) / a - (std::exp(b * x) - 1.0) / b) / (2.0 * j);
}

double TSimulatedWaveIn::PulseResponse(const std::vector<TModeState>& modes, double x,
                                       double amp) const {
    // The acceleration of a mode driven by force f is f/m + Im(p^2 e^(p x) I(x)) / (m wd),
    // I(x) the integral of e^(-p u) f(u) up to x.
    const double w = FSim.WidthMs / 1000.0;
    const bool during = x < w;
    double v = 0;
    for (const TModeState& st : modes) {
        const std::complex<double> i = during ? PulseIntegral(st.Pole, w, x) : st.WholePulse;
        v += st.Gain * std::imag(st.Pole * st.Pole * std::exp(st.Pole * x) * i);
        if (during) v += st.InvMass * std::sin(std::numbers::pi * x / w);
    }
    return amp * v;
}

double TSimulatedWaveIn::StructureResponse(const std::vector<TModeState>& modes, double t) const {
    const double w = FSim.WidthMs / 1000.0;
    const double first = FSim.FirstStrikeMs / 1000.0;
    const double period = FSim.IntervalMs / 1000.0;
    const double dd = FSim.DoubleHitDelayMs / 1000.0;
    if (t < first || !(w > 0)) return 0;
    double v = 0;
    auto pulse = [&](double start, double amp) {
        const double x = t - start;
        if (x >= 0 && x < FDecaySeconds + dd) v += PulseResponse(modes, x, amp);
    };
    // Every strike whose ring has not died away yet.
    long long n = period > 0 ? static_cast<long long>((t - first) / period) : 0;
    for (long long m = n; m >= 0; --m) {
        const double s = first + m * period;
        if (t - s > FDecaySeconds + dd) break;
        pulse(s, FSim.Amplitude);
        if (dd > 0) pulse(s + dd, FSim.Amplitude * FSim.DoubleHitRatio);
        if (period <= 0) break;
    }
    return v;
}

TSimulatedWaveIn::~TSimulatedWaveIn() {
    if (FAttached) FClock.Detach(this);
}

int TSimulatedWaveIn::AddBuffer(TWaveHeader& header) {
    if (!(header.Flags & whdrPrepared)) return wrUnprepared;
    if (header.BufferLength < FFormat.BlockAlign()) return wrInvalParam;
    int64_t now = FClock.NowNs();
    std::lock_guard<std::mutex> lock(FMutex);
    // Frames due before this buffer arrived were lost, not stored into it.
    AdvanceLocked(now);
    header.BytesRecorded = 0;
    header.Flags = (header.Flags | whdrInQueue) & ~whdrDone;
    FQueue.push_back(&header);
    return wrNoError;
}

int TSimulatedWaveIn::Start() {
    int64_t now = FClock.NowNs();
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FStarted) {
        FStarted = true;
        FStartNs = now;
        FGenFrame = 0;
        FPosition = 0;
    }
    return wrNoError;
}

int TSimulatedWaveIn::Reset() {
    std::lock_guard<std::mutex> lock(FMutex);
    while (!FQueue.empty())
        Complete(FQueue.front());
    FStarted = false;
    FPosition = 0;
    return wrNoError;
}

int TSimulatedWaveIn::GetPosition(int64_t& frames) {
    int64_t now = FClock.NowNs();
    std::lock_guard<std::mutex> lock(FMutex);
    AdvanceLocked(now);
    frames = FPosition;
    return wrNoError;
}

int TSimulatedWaveIn::Close() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (!FQueue.empty()) return wrStillRecording;
        FStarted = false;
    }
    if (FAttached) FClock.Detach(this);
    FAttached = false;
    return wrNoError;
}

int64_t TSimulatedWaveIn::FramesAt(int64_t ns) const {
    if (ns <= FStartNs) return 0;
    // A device that fails delivers nothing after its time.
    if (FSim.StopAfterMs > 0) ns = std::min(ns, FStartNs + int64_t(FSim.StopAfterMs * 1e6));
    __int128 f = static_cast<__int128>(ns - FStartNs) * FFormat.SamplesPerSec / 1000000000;
    return static_cast<int64_t>(f);
}

int64_t TSimulatedWaveIn::NextEventNs() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FStarted || FQueue.empty()) return NoEvent;
    const TWaveHeader& h = *FQueue.front();
    const int ba = FFormat.BlockAlign();
    int64_t missing = (h.BufferLength / ba) - (h.BytesRecorded / ba);
    int64_t k = FGenFrame + missing; // frame count at which the buffer is full
    if (FSim.StopAfterMs > 0 && k > FramesAt(FStartNs + int64_t(FSim.StopAfterMs * 1e6)))
        return NoEvent; // stopped delivering: it never fills
    // First ns at which FramesAt reaches k.
    __int128 num = static_cast<__int128>(k) * 1000000000;
    __int128 t = (num + FFormat.SamplesPerSec - 1) / FFormat.SamplesPerSec;
    return FStartNs + static_cast<int64_t>(t);
}

void TSimulatedWaveIn::AdvanceTo(int64_t nowNs) {
    std::lock_guard<std::mutex> lock(FMutex);
    AdvanceLocked(nowNs);
}

void TSimulatedWaveIn::AdvanceLocked(int64_t nowNs) {
    if (!FStarted) return;
    const int64_t due = FramesAt(nowNs);
    const int ba = FFormat.BlockAlign();
    while (FGenFrame < due) {
        if (FQueue.empty()) {
            // Nothing queued: these frames are lost, as with a real device.
            FGenFrame = due;
            break;
        }
        TWaveHeader& h = *FQueue.front();
        // As many frames as are due and fit into this buffer, in one run.
        const int64_t room = (h.BufferLength - h.BytesRecorded) / ba;
        const int64_t n = std::min<int64_t>(due - FGenFrame, room);
        if (FFile && FSim.NoiseLevel <= 0.0) {
            StoreFileFrames(h, FGenFrame, n);
        } else {
            // The strikes and modes call the maths library for every sample:
            // AVX state the window's drawing left would slow each call.
            ClearUpperVectorState();
            for (int64_t i = 0; i < n; ++i) {
                StoreFrame(h, FGenFrame + i);
                h.BytesRecorded += ba;
            }
        }
        FPosition += n;
        FGenFrame += n;
        if (h.BytesRecorded + ba > h.BufferLength) Complete(&h);
    }
}

void TSimulatedWaveIn::Complete(TWaveHeader* h) {
    FQueue.pop_front();
    h->Flags = (h->Flags | whdrDone) & ~whdrInQueue;
    FPoster.Post([notify = FNotify, h] { notify(h); });
}

double TSimulatedWaveIn::Noise() {
    // xorshift32: cheap, and the same sequence for the same seed.
    FRandom ^= FRandom << 13;
    FRandom ^= FRandom >> 17;
    FRandom ^= FRandom << 5;
    return (FRandom / 4294967295.0) * 2.0 - 1.0;
}

double TSimulatedWaveIn::Value(int64_t k, int ch) {
    double v = 0.0;
    if (FFile) {
        const int64_t frames = FFile->Frames();
        if (FSim.Loop || k < frames)
            v = FFile->At(k % frames, std::min(ch, FFile->Channels() - 1)) / 2147483648.0;
    } else {
        const double t = static_cast<double>(k) / FFormat.SamplesPerSec;
        const double w = FSim.WidthMs / 1000.0;
        const double first = FSim.FirstStrikeMs / 1000.0;
        const double period = FSim.IntervalMs / 1000.0;
        auto pulse = [&](double start, double amp) {
            double x = t - start;
            if (x >= 0.0 && x < w) v += amp * std::sin(std::numbers::pi * x / w);
        };
        if (t >= first && w > 0.0) {
            long long n = period > 0.0 ? static_cast<long long>((t - first) / period) : 0;
            const double dd = FSim.DoubleHitDelayMs / 1000.0;
            // A double hit may reach into the next period: look one strike back.
            for (long long m = std::max(0LL, n - 1); m <= n; ++m) {
                double s = first + m * period;
                pulse(s, FSim.Amplitude);
                if (dd > 0.0) pulse(s + dd, FSim.Amplitude * FSim.DoubleHitRatio);
                if (period <= 0.0) break;
            }
        }
        if (ch > 0)
            v = FModes.empty()
                    ? v * FSim.OtherChannelsGain
                    : StructureResponse(FModes[std::min<std::size_t>(ch - 1, FModes.size() - 1)], t);
    }
    if (FSim.NoiseLevel > 0.0) v += FSim.NoiseLevel * Noise();
    return v;
}

namespace {

// x at full scale 2^31 to `bits` bits: rounded to nearest with ties to even
// and clipped one step short of the positive end, exactly as the generator's
// nearbyint(x / 2^31 * 2^(bits-1)) would.
inline int32_t Requantise(int32_t x, int bits) {
    const int shift = 32 - bits;
    if (shift == 0) return x;
    int64_t q = int64_t(x) >> shift; // floor
    const int64_t r = int64_t(x) - (q << shift);
    const int64_t half = int64_t(1) << (shift - 1);
    if (r > half || (r == half && (q & 1))) ++q;
    const int64_t top = (int64_t(1) << (bits - 1)) - 1;
    return static_cast<int32_t>(q > top ? top : q);
}

// One sample of `bits` bits at p, as the device format stores it: 8-bit
// unsigned, 16/24/32-bit signed little-endian, 24-bit packed; returns the
// next position.
inline uint8_t* PutSample(uint8_t* p, int32_t v, int bits) {
    switch (bits) {
    case 8:
        *p = static_cast<uint8_t>(v + 128);
        return p + 1;
    case 16: {
        const int16_t x = static_cast<int16_t>(v);
        std::memcpy(p, &x, 2);
        return p + 2;
    }
    case 24:
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        p[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
        return p + 3;
    default:
        std::memcpy(p, &v, 4);
        return p + 4;
    }
}

} // namespace

void TSimulatedWaveIn::StoreFileFrames(TWaveHeader& h, int64_t k, int64_t n) {
    // The file exactly as recorded: the same rounding and clipping as
    // StoreFrame, without the generator's work per sample.
    uint8_t* p = h.Data + h.BytesRecorded;
    const int bits = FFormat.BitsPerSample;
    const int channels = FFormat.Channels;
    const int64_t frames = FFile->Frames();
    const int fileChannels = FFile->Channels();
    int64_t f = k;
    const int64_t end = k + n;
    while (f < end) {
        int64_t run = end - f;
        const int32_t* src = nullptr;
        if (FSim.Loop || f < frames) {
            int64_t held = 0;
            src = FFile->Span(f % frames, held);
            run = std::min(run, held);
        } else {
            run = end - f; // silence after the end
        }
        if (!src) {
            // Silence: every format's zero.
            const int64_t bytes = run * FFormat.BlockAlign();
            std::memset(p, bits == 8 ? 128 : 0, size_t(bytes));
            p += bytes;
        } else if (FFormat.FloatingPoint) {
            // The file's value as it is, full scale at 1.
            for (int64_t i = 0; i < run; ++i)
                for (int ch = 0; ch < channels; ++ch) {
                    const float v = static_cast<float>(
                        src[i * fileChannels + std::min(ch, fileChannels - 1)] / 2147483648.0);
                    std::memcpy(p, &v, 4);
                    p += 4;
                }
        } else if (bits == 16 && channels == fileChannels) {
            // The common case, one tight loop: Requantise(x, 16) in 32-bit
            // arithmetic, without branches, so that it vectorises.
            const int64_t m = run * channels;
            for (int64_t i = 0; i < m; ++i) {
                const int32_t q = src[i] >> 16; // floor
                const int32_t r = src[i] & 0xFFFF;
                const int32_t up = (r > 0x8000) | ((r == 0x8000) & q);
                const int16_t x = static_cast<int16_t>(std::min(q + up, 32767));
                std::memcpy(p + 2 * i, &x, 2);
            }
            p += 2 * m;
        } else if (bits == 24 && channels == fileChannels) {
            // As above for 24 bits: Requantise(x, 24), packed three bytes a
            // sample (little-endian, as the device stores them).
            const int64_t m = run * channels;
            for (int64_t i = 0; i < m; ++i) {
                const int32_t q = src[i] >> 8; // floor
                const int32_t r = src[i] & 0xFF;
                const int32_t up = (r > 0x80) | ((r == 0x80) & q);
                const uint32_t x = static_cast<uint32_t>(std::min(q + up, 8388607));
                p[3 * i] = static_cast<uint8_t>(x);
                p[3 * i + 1] = static_cast<uint8_t>(x >> 8);
                p[3 * i + 2] = static_cast<uint8_t>(x >> 16);
            }
            p += 3 * m;
        } else {
            for (int64_t i = 0; i < run; ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    const int32_t v =
                        Requantise(src[i * fileChannels + std::min(ch, fileChannels - 1)], bits);
                    p = PutSample(p, v, bits);
                }
            }
        }
        f += run;
    }
    h.BytesRecorded += static_cast<int>(n * FFormat.BlockAlign());
}

void TSimulatedWaveIn::StoreFrame(TWaveHeader& h, int64_t k) {
    uint8_t* p = h.Data + h.BytesRecorded;
    const int bits = FFormat.BitsPerSample;
    // Full scale is 2^(bits-1), as audio files count it, so a 16-bit file
    // replays bit for bit; the positive end clips one step short of it.
    const double full = FFullScale;
    if (FFormat.FloatingPoint) {
        // Floats need no rounding; the input still clips at full scale.
        for (int ch = 0; ch < FFormat.Channels; ++ch) {
            const float v = static_cast<float>(std::clamp(Value(k, ch), -1.0, 1.0));
            std::memcpy(p, &v, 4);
            p += 4;
        }
        return;
    }
    for (int ch = 0; ch < FFormat.Channels; ++ch) {
        double s = std::nearbyint(Value(k, ch) * full);
        s = std::min(full - 1.0, std::max(-full, s)); // clipping
        p = PutSample(p, static_cast<int32_t>(s), bits);
    }
}
