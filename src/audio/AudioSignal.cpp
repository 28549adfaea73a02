/*
 * Keeps the recording format record in step with quantization, channel count and rate, holds a
 * ring of aligned device buffers, and copies the newest frames out of that ring into signals.
 * Setters that change the format or the ring are ignored while Active. Format changes pass through
 * UpdateFormat; buffer size or count changes free and reallocate the whole ring. CopyLatest
 * refreshes the position and then calls CopyFromRing, while CopyChannel uses the last measured
 * position. CopyFromRing walks backwards from the buffer holding that position and decodes each
 * piece with DecodeBuffer.
 */
#include "audio/AudioSignal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

TAudioSignal::TAudioSignal() {
    SetActiveState(false);
    FFormat.SubFormat = TWaveFormatRecord::SubFormatPcm;
    SetSamplingFrequency(22050);
    // Called again explicitly because SetSamplingFrequency returns early when the rate is already
    // 22050, and then BlockAlign and the effective buffer size would never be derived.
    UpdateFormat();
    AllocateBuffers();
}

TAudioSignal::~TAudioSignal() = default;

void TAudioSignal::SetNumBuffers(int value) {
    if (Active() || value == FNumBuffers) return;
    // The early return compares the unclamped value, so asking for 1 when there are 2 still
    // reallocates 2; either way every buffer's contents are lost.
    FNumBuffers = std::clamp(value, 2, MaxBuffers);
    FreeBuffers();
    AllocateBuffers();
}

void TAudioSignal::SetBufferSize(int value) {
    if (Active() || value == FRequestedBufferSize) return;
    // UpdateFormat runs before the reallocation because AllocateBuffers sizes from both the
    // effective and the requested size.
    FRequestedBufferSize = std::max(value, 512);
    UpdateFormat();
    FreeBuffers();
    AllocateBuffers();
}

void TAudioSignal::SetQuantization(int value) {
    if (Active()) return;
    value = std::clamp(value, 0, 65535);
    // Rounds down: 20 becomes 16 and 7 becomes 0; a quantization of 0 makes BlockAlign and the
    // effective buffer size 0.
    value -= value % 8;
    FQuantization = value;
    FFormat.BitsPerSample = static_cast<uint16_t>(value);
    // The buffers stay: the effective size never exceeds the request, and the
    // spare bytes behind each buffer cover the difference.
    UpdateFormat();
}

void TAudioSignal::SetFloatingPoint(bool value) {
    if (Active()) return;
    FFloatingPoint = value;
    UpdateFormat();
}

void TAudioSignal::SetMonitorAggressiveness(int value) {
    FMonitorAggressiveness = std::clamp(value, -500, 500);
}

void TAudioSignal::SetPaused(bool value) {
    if (value == FPaused) return;
    FPaused = value;
    PausedChanged();
}

void TAudioSignal::SetChannelCount(int value) {
    if (value == ChannelCount()) return;
    TSignal::SetChannelCount(value);
    FFormat.Channels = static_cast<uint16_t>(ChannelCount());
}

void TAudioSignal::SetSamplingFrequency(double value) {
    if (value == SamplingFrequency()) return;
    TSignal::SetSamplingFrequency(value);
    double r = std::nearbyint(value);
    // Rounded to whole hertz; a rate that is not positive or does not fit in 32 bits is stored as
    // 0.
    FFormat.SamplesPerSec = r > 0 && r < 4294967295.0 ? static_cast<uint32_t>(r) : 0;
    UpdateFormat();
}

void TAudioSignal::UpdateFormat() {
    // For 24-bit stereo, BlockAlign is 6, so a request of 8192 bytes gives 8190 (8192 - 2) and 48
    // kHz gives 288000 bytes per second.
    FFormat.BlockAlign = static_cast<uint16_t>((FQuantization / 8) * FFormat.Channels);
    FFormat.AvgBytesPerSec = FFormat.BlockAlign * FFormat.SamplesPerSec;
    const int ba = FFormat.BlockAlign;
    FBufferSize = ba ? FRequestedBufferSize - FRequestedBufferSize % ba : 0;
    // Deeper than 16 bits or more than two channels needs the extensible record, with its 22 extra
    // bytes carrying the valid bits, the channel mask and the sub format.
    if (FFormat.BitsPerSample > 16 || FFormat.Channels > 2) {
        FFormat.FormatTag = TWaveFormatRecord::TagExtensible;
        FFormat.ExtraSize = 22;
        FFormat.ChannelMask = TWaveFormatRecord::SpeakerFrontLeftRight;
        FFormat.SubFormat =
            FloatSamples() ? TWaveFormatRecord::SubFormatFloat : TWaveFormatRecord::SubFormatPcm;
        FFormat.ValidBitsPerSample = FFormat.BitsPerSample;
    } else {
        FFormat.FormatTag = TWaveFormatRecord::TagPcm;
        FFormat.ExtraSize = 0;
    }
}

void TAudioSignal::AllocateBuffers() {
    for (int i = 0; i < FNumBuffers; ++i) {
        // 128 spare bytes; the samples start on the first 32-byte boundary at
        // least 9 bytes in, leaving at least 88 bytes behind them. Sized from
        // the request, which a later change of Quantization never exceeds.
        const size_t bytes = static_cast<size_t>(std::max(FBufferSize, FRequestedBufferSize)) + 128;
        FBufferAlloc[i].reset(new uint8_t[bytes]());
        auto base = reinterpret_cast<uintptr_t>(FBufferAlloc[i].get()) + 9;
        // Example: a block at an address ending 0x10 gives base 0x19, rounded up to 0x20, so the
        // samples start 16 bytes in.
        FBufferData[i] = FBufferAlloc[i].get() + ((base + 31) & ~uintptr_t(31)) -
                         reinterpret_cast<uintptr_t>(FBufferAlloc[i].get());
    }
}

void TAudioSignal::FreeBuffers() {
    // Clears every slot up to MaxBuffers, so no pointer survives from a larger earlier ring.
    for (int i = 0; i < MaxBuffers; ++i) {
        FBufferAlloc[i].reset();
        FBufferData[i] = nullptr;
    }
}

int TAudioSignal::FramesPerBuffer() const {
    const int ba = ChannelCount() * (FQuantization / 8);
    return ba > 0 ? FBufferSize / ba : 0;
}

int64_t TAudioSignal::RingFrames() const {
    // Example: 4 buffers of 8192 bytes at 16-bit stereo hold 2048 frames each, 8192 frames in all.
    return static_cast<int64_t>(FNumBuffers) * FramesPerBuffer();
}

void TAudioSignal::UpdatePosition() {
    FPosition = ReadPosition();
}

void TAudioSignal::DecodeBuffer(const uint8_t* src, TVec& dst, int len, int index, int srcIndex) {
    if (len == 0) return;
    // Both ranges are checked before any byte is read, so a bad request throws instead of reading
    // past a buffer or writing past dst.
    if (FramesPerBuffer() < srcIndex + len)
        throw std::runtime_error("DecodeBuffer: (SrcIndex+Len) > aLen");
    const int ch = ChannelCount();
    if (static_cast<int64_t>(ch) * (index + len) > dst.Length())
        throw std::runtime_error("(Index+Len)*ChannelCount > Dst.Length");
    const int count = len * ch;
    const int at = index * ch;
    // Byte offset of frame srcIndex: frames times channels times bytes per sample.
    const size_t offset = static_cast<size_t>(srcIndex) * ch * (FQuantization / 8);
    switch (FQuantization) {
    case 8:
        dst.LoadUInt8(src + offset, count, at);
        break;
    case 16:
        dst.LoadInt16(reinterpret_cast<const int16_t*>(src + offset), count, at);
        break;
    case 24:
        dst.LoadInt24(src + offset, count, at);
        break;
    case 32:
        if (FFloatingPoint) {
            double* d = dst.Values() + at;
            for (int i = 0; i < count; ++i) {
                float v;
                // memcpy reads each float from the byte buffer without accessing the bytes through
                // a float pointer.
                std::memcpy(&v, src + offset + 4 * size_t(i), 4);
                d[i] = v;
            }
        } else {
            dst.LoadInt32(reinterpret_cast<const int32_t*>(src + offset), count, at);
        }
        break;
    default:
        break; // not a recorded format: left as it is
    }
}

void TAudioSignal::CopyFromRing(TVec& dst) {
    // Fewer than two queued buffers: nothing is copied and dst stays as it was.
    if (FQueuedBuffers < 2) return;
    const int ch = ChannelCount();
    const int fpb = FramesPerBuffer();
    if (fpb <= 0) return;
    int64_t n = dst.Length() / ch;
    // Until every buffer has been filled once, only the FPosition frames recorded since the start
    // exist; after that, the whole ring.
    const int64_t available = FDoneBuffers < FNumBuffers ? FPosition : RingFrames();
    if (n > available) {
        dst.SetZero();
        n = available;
    }
    if (n <= 0) return;
    const int64_t moved = FPosition - FLastCopyPosition;
    // Example: copying 4096 frames after the position moved 1024 gives 75 % overlap and, at 48
    // kHz, a monitor rate of 48000 / 1024 ≈ 46.9 copies per second; an unmoved position gives 100
    // % and leaves the rate as it was.
    FOverlapping = static_cast<float>((1.0 - static_cast<double>(moved) / n) * 100.0);
    if (FOverlapping != 0 && moved != 0)
        FMonitorFreq = static_cast<float>(SamplingFrequency() / moved);
    // e is the buffer the position falls in and d the frames of it before the position. Example:
    // 2048 frames per buffer, 4 buffers, position 10000: e = 0, d = 1808.
    int e = static_cast<int>((FPosition / fpb) % FNumBuffers);
    const int d = static_cast<int>(FPosition % fpb);
    // The whole request lies inside the current buffer: its frames d - n up to d - 1.
    if (n <= d) {
        DecodeBuffer(FBufferData[e], dst, static_cast<int>(n), 0, static_cast<int>(d - n));
    } else {
        // Continuing the example with n = 4096: 1808 frames go to the end of dst from index 2288,
        // then all of buffer 3 from index 240, then the last 240 frames of buffer 2 from index 0.
        DecodeBuffer(FBufferData[e], dst, d, static_cast<int>(n - d), 0);
        int64_t r = n - d;
        while (r > 0) {
            e = e == 0 ? FNumBuffers - 1 : e - 1;
            if (r >= fpb) {
                DecodeBuffer(FBufferData[e], dst, fpb, static_cast<int>(r - fpb), 0);
                r -= fpb;
            } else {
                DecodeBuffer(FBufferData[e], dst, static_cast<int>(r), 0,
                             static_cast<int>(fpb - r));
                r = 0;
            }
        }
    }
    // Kept so the next copy can measure how far the position moved.
    FLastCopyPosition = FPosition;
}

void TAudioSignal::CopyLatest(TSignal* left, TSignal* right) {
    TSignal* const channels[] = {left, right};
    CopyLatest(channels);
}

void TAudioSignal::CopyLatest(std::span<TSignal* const> channels) {
    UpdatePosition();
    const int ch = ChannelCount();
    int n = 0;
    for (TSignal* s : channels)
        if (s) n = std::max(n, s->Length());
    FBlock.SetLength(n * ch);
    // CopyFromRing may return without writing, so the block is cleared first.
    FBlock.SetZero(); // nothing stale when the ring has nothing to give
    CopyFromRing(FBlock);
    for (size_t i = 0; i < channels.size(); ++i)
        if (TSignal* s = channels[i]) {
            s->SetSamplingFrequency(SamplingFrequency());
            // Each wanted channel is taken out of the interleaved block at its own offset.
            s->Data().DownSample(FBlock, ch, int(i));
        }
}

void TAudioSignal::CopyChannel(TSignal& signal, int channel) {
    signal.SetSamplingFrequency(SamplingFrequency());
    const int ch = ChannelCount();
    TVec& out = signal.Data();
    // The ring's frames straight into a real mono signal; otherwise through
    // the work block, one channel taken out. Zeroed first only where the
    // ring will not fill it all.
    const bool direct = ch == 1 && channel == 0 && !out.Complex();
    TVec& block = direct ? out : FBlock;
    if (!direct) block.SetLength(ch * signal.Length());
    const int64_t frames = block.Length() / ch;
    // Mirrors the conditions under which CopyFromRing writes every frame, so the block is only
    // cleared when the copy would leave part or all of it untouched.
    const bool fills = FQueuedBuffers >= 2 && FramesPerBuffer() > 0 &&
                       frames <= (FDoneBuffers < FNumBuffers ? FPosition : RingFrames());
    if (!fills) block.SetZero();
    CopyFromRing(block);
    if (!direct) out.DownSample(FBlock, ch, channel);
}

void TAudioSignal::ResetTrigger() {
    for (int c = 0; c < MaxTriggerChannels; ++c)
        ResetTriggerChannel(c);
}

void TAudioSignal::ResetTriggerChannel(int channel) {
    if (channel < 0 || channel >= MaxTriggerChannels) return;
    FTriggered[channel] = false;
    // Re-arming makes the scan start again from the last measured monitor position.
    FScanPosition[channel] = FPosition;
}

TPipeState TAudioSignal::Execute() {
    try {
        return TSignal::Execute();
    } catch (...) {
        // The device is stopped first so an error never leaves it recording, then the same
        // exception continues.
        Stop();
        throw;
    }
}

void TAudioSignal::DefineProperties(TPropertyList& props) {
    TSignal::DefineProperties(props);
    props.Integer(
        "NumBuffers", [this] { return int64_t(NumBuffers()); },
        [this](int64_t v) {
            SetNumBuffers(static_cast<int>(std::clamp<int64_t>(v, 2, MaxBuffers)));
        },
        4);
    props.Integer(
        "BufferSize", [this] { return int64_t(BufferSize()); },
        [this](int64_t v) {
            // An oversized BufferSize throws instead of being clamped, since setting the size
            // allocates the ring at once. Each property's last argument is its default.
            if (v > MaxStreamedBufferSize)
                throw std::runtime_error("Value out of range: BufferSize = " + std::to_string(v) +
                                         " (at most " + std::to_string(MaxStreamedBufferSize) +
                                         ")");
            SetBufferSize(static_cast<int>(std::max<int64_t>(v, 0)));
        },
        8192);
    props.Integer(
        "Quantization", [this] { return int64_t(Quantization()); },
        [this](int64_t v) { SetQuantization(static_cast<int>(std::clamp<int64_t>(v, 0, 65535))); },
        16);
    props.Integer(
        "WaveDevice", [this] { return int64_t(WaveDevice()); },
        [this](int64_t v) {
            SetWaveDevice(static_cast<int>(std::clamp<int64_t>(v, -1, INT32_MAX)));
        },
        -1);
    props.Integer(
        "MonitorAggressiveness", [this] { return int64_t(MonitorAggressiveness()); },
        [this](int64_t v) {
            SetMonitorAggressiveness(static_cast<int>(std::clamp<int64_t>(v, -500, 500)));
        },
        -100);
    props.Boolean(
        "AutoPull", [this] { return AutoPull(); }, [this](bool v) { SetAutoPull(v); }, true);
    props.Boolean(
        "Paused", [this] { return Paused(); }, [this](bool v) { SetPaused(v); }, false);
}
