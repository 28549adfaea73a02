#include "platform/SimulatedWaveIn.h"

#include "platform/Clock.h"
#include "platform/Poster.h"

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
    FClock.Attach(this);
    FAttached = true;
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
        if (ch > 0) v *= FSim.OtherChannelsGain;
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
        } else if (bits == 16 && channels == fileChannels) {
            // The common case, one tight loop.
            const int64_t m = run * channels;
            for (int64_t i = 0; i < m; ++i) {
                const int16_t x = static_cast<int16_t>(Requantise(src[i], 16));
                std::memcpy(p + 2 * i, &x, 2);
            }
            p += 2 * m;
        } else {
            for (int64_t i = 0; i < run; ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    const int32_t v =
                        Requantise(src[i * fileChannels + std::min(ch, fileChannels - 1)], bits);
                    switch (bits) {
                    case 8:
                        *p++ = static_cast<uint8_t>(v + 128);
                        break;
                    case 16: {
                        const int16_t x = static_cast<int16_t>(v);
                        std::memcpy(p, &x, 2);
                        p += 2;
                        break;
                    }
                    case 24:
                        p[0] = static_cast<uint8_t>(v & 0xFF);
                        p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
                        p[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
                        p += 3;
                        break;
                    default:
                        std::memcpy(p, &v, 4);
                        p += 4;
                        break;
                    }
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
    for (int ch = 0; ch < FFormat.Channels; ++ch) {
        double s = std::nearbyint(Value(k, ch) * full);
        s = std::min(full - 1.0, std::max(-full, s)); // clipping
        int64_t i = static_cast<int64_t>(s);
        switch (bits) {
        case 8:
            *p++ = static_cast<uint8_t>(i + 128);
            break;
        case 16: {
            int16_t x = static_cast<int16_t>(i);
            std::memcpy(p, &x, 2);
            p += 2;
            break;
        }
        case 24:
            p[0] = static_cast<uint8_t>(i & 0xFF);
            p[1] = static_cast<uint8_t>((i >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>((i >> 16) & 0xFF);
            p += 3;
            break;
        default: {
            int32_t x = static_cast<int32_t>(i);
            std::memcpy(p, &x, 4);
            p += 4;
            break;
        }
        }
    }
}
