#pragma once
// TAudioSignal: a signal recorded through a ring of device buffers. Its
// SamplingFrequency and ChannelCount double as the recording format. Besides
// the format and the ring it offers the monitor path: copies of the most
// recent frames straight out of the ring, by device position, behind the
// device by MonitorAggressiveness milliseconds.

#include "analysis/Signal.h"
#include "audio/WaveFormatRecord.h"
#include "platform/WaveIn.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class TAudioSignal : public TSignal {
public:
    HK_COMPONENT_CLASS(TAudioSignal, TSignal)
    static constexpr int MaxBuffers = 24;
    // Channels a recording may trigger on: as many as a channel table has.
    static constexpr int MaxTriggerChannels = 32;
    // The largest buffer a stream may ask for: one second of 8 channels of
    // 32-bit samples at 768 kHz is 24.6 MB. The ring is allocated as soon as
    // the size is set, so a damaged stream must not name gigabytes.
    static constexpr int MaxStreamedBufferSize = 1 << 25;

    TAudioSignal();
    ~TAudioSignal() override;

    // True while the device is open and buffers are in flight. Writing it
    // has no effect.
    void SetActive(bool) override {}

    int NumBuffers() const { return FNumBuffers; }
    // Limited to 2 ... 24; ignored while Active.
    void SetNumBuffers(int value);
    // Effective bytes per buffer: the request rounded down to whole frames.
    int BufferSize() const { return FBufferSize; }
    int RequestedBufferSize() const { return FRequestedBufferSize; }
    // At least 512; ignored while Active.
    void SetBufferSize(int value);
    int Quantization() const { return FQuantization; }
    // Rounded down to a multiple of 8; ignored while Active. Only 8, 16, 24
    // and 32 are recorded and decoded.
    void SetQuantization(int value);
    // With a Quantization of 32: IEEE floats (full scale at ±1, so a raw
    // unit is the whole full scale) instead of integers. Ignored while
    // Active.
    bool FloatingPoint() const { return FFloatingPoint; }
    void SetFloatingPoint(bool value);
    // True when the samples are 32-bit floats.
    bool FloatSamples() const { return FFloatingPoint && FQuantization == 32; }
    int WaveDevice() const { return FWaveDevice; }
    void SetWaveDevice(int value) { FWaveDevice = value; }
    int MonitorAggressiveness() const { return FMonitorAggressiveness; }
    // Limited to -500 ... 500 ms.
    void SetMonitorAggressiveness(int value);
    bool AutoPull() const { return FAutoPull; }
    void SetAutoPull(bool value) { FAutoPull = value; }
    bool Paused() const { return FPaused; }
    void SetPaused(bool value);
    float Overlapping() const { return FOverlapping; }
    float MonitorFreq() const { return FMonitorFreq; }
    const TWaveFormatRecord& Format() const { return FFormat; }

    void SetChannelCount(int value) override;
    void SetSamplingFrequency(double value) override;

    TNotifyEvent OnStart, OnStop;

    // Monitor position (frames since the start, device position plus the
    // aggressiveness offset) as measured by the last UpdatePosition.
    int64_t Position() const { return FPosition; }
    int FramesPerBuffer() const;
    // Frames the ring holds.
    int64_t RingFrames() const;

    virtual void UpdatePosition();
    // Fills dst (a multiple of ChannelCount values long) with the frames just
    // before Position, oldest first: dst frame j is absolute frame
    // Position - n + j. Before the ring holds n frames, dst is zeroed and the
    // available frames go to its start.
    virtual void CopyFromRing(TVec& dst);
    // Decodes len frames from frame srcIndex of a ring buffer into dst from
    // frame index on. Errors: "DecodeBuffer: (SrcIndex+Len) > aLen",
    // "(Index+Len)*ChannelCount > Dst.Length".
    virtual void DecodeBuffer(const uint8_t* src, TVec& dst, int len, int index, int srcIndex);
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Finish() = 0;
    virtual int64_t ReadPosition() = 0;
    // The most recent max(Length) frames: channel 0 into left, channel 1
    // into right (either may be null). Both end with that many values.
    virtual void CopyLatest(TSignal* left, TSignal* right);
    // The same for any number of channels: channel i into channels[i] (null:
    // not wanted). A signal given beyond ChannelCount raises "Phase >= Factor".
    void CopyLatest(std::span<TSignal* const> channels);
    // The most recent signal.Length() frames of one channel into signal.
    void CopyChannel(TSignal& signal, int channel);
    // Re-arms both trigger channels from the last measured Position.
    void ResetTrigger();
    void ResetTriggerChannel(int channel);

    // Recorder errors stop the device before they pass on.
    TPipeState Execute() override;

protected:
    void DefineProperties(TPropertyList& props) override;
    virtual void PausedChanged() {}
    void UpdateFormat();
    void AllocateBuffers();
    void FreeBuffers();
    // The Active flag as the recorder itself sets it.
    void SetActiveState(bool value) { TSignal::SetActive(value); }

    std::array<TWaveHeader, MaxBuffers> FHeaders{};
    std::array<uint8_t*, MaxBuffers> FBufferData{};
    std::array<std::unique_ptr<uint8_t[]>, MaxBuffers> FBufferAlloc;
    int FNextBuffer = 0;
    bool FRecording = false;
    int64_t FPosition = 0;
    int64_t FLastCopyPosition = 0;
    int FQueuedBuffers = 0;
    int FDoneBuffers = 0;
    bool FPaused = false;
    // Trigger state, per trigger channel.
    std::array<int64_t, MaxTriggerChannels> FScanPosition{};
    std::array<bool, MaxTriggerChannels> FTriggered{};
    TVec FBlock; // work block of the ring copies

private:
    int FBufferSize = 8192;
    int FRequestedBufferSize = 8192;
    int FNumBuffers = 4;
    TWaveFormatRecord FFormat;
    int FWaveDevice = -1;
    float FOverlapping = 0;
    float FMonitorFreq = 0;
    int FQuantization = 16;
    bool FFloatingPoint = false;
    bool FAutoPull = true;
    int FMonitorAggressiveness = -100;
};
