#pragma once
// TSignalIn: records one wave-input device into the ring of buffers of
// TAudioSignal and finds triggered blocks in it.
//
// The device reports each filled buffer through the poster, so all buffer
// bookkeeping runs on the owner thread. Each opened device is a session of
// its own: buffers that a stopped device still returns are settled against
// that session (its OnStop is raised once, when the last has come back) and
// never against a recording started after it.
//
//   TSignalIn in;
//   in.SetWaveInService(&devices);   // the device list (see platform/)
//   in.SetPoster(&poster);           // the owner thread's poster
//   in.SetSamplingFrequency(44100);
//   in.Start();                      // raises on failure
//   ... each tick: if (in.CaptureTriggered(&signal, nullptr)) process(signal);
//   in.Stop();

#include "audio/AudioSignal.h"
#include "audio/TriggerTypes.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class TPoster;
class TWaveIn;
class TWaveInService;

// Consumer of each returned buffer; its result decides re-queuing.
using TBufferInEvent = std::function<bool(TObject* Sender)>;

class TSignalIn : public TAudioSignal {
public:
    HK_COMPONENT_CLASS(TSignalIn, TAudioSignal)

    TSignalIn();
    ~TSignalIn() override;

    // The services it records through; neither is owned. Without them the
    // device cannot be opened.
    void SetWaveInService(TWaveInService* service) { FService = service; }
    TWaveInService* WaveInService() const { return FService; }
    void SetPoster(TPoster* poster) { FPoster = poster; }

    TBufferInEvent OnBufferFilled;

    bool DeviceOpen() const { return FDeviceOpen; }
    bool Recording() const { return FRecording; }
    int QueuedBuffers() const { return FQueuedBuffers; }
    int DoneBuffers() const { return FDoneBuffers; }

    // --- trigger settings -------------------------------------------------
    TTrigger Triggering() const { return FTriggering; }
    void SetTriggering(TTrigger v) { FTriggering = CheckedEnum(v, trAuto, "Triggering"); }
    TTriggerMode TriggerMode() const { return FTriggerMode; }
    void SetTriggerMode(TTriggerMode v) { FTriggerMode = CheckedEnum(v, trPeak, "TriggerMode"); }
    TTriggerPosition TriggerPosition() const { return FTriggerPosition; }
    void SetTriggerPosition(TTriggerPosition v) {
        FTriggerPosition = CheckedEnum(v, tpUser, "TriggerPosition");
    }
    int TriggerDelay() const { return FTriggerDelay; }
    void SetTriggerDelay(int v) { FTriggerDelay = v; }
    TChannel TriggerChannel() const { return FTriggerChannel; }
    void SetTriggerChannel(TChannel v) {
        FTriggerChannel = CheckedEnum(v, chSixth, "TriggerChannel");
    }
    // Any channel of a recording by its index from 0, up to
    // MaxTriggerChannels - 1: the force of a channel table may be on any
    // input. (The stored setting, SetTriggerChannel, names the first six.)
    void SetTriggerInput(int channel) {
        FTriggerChannel =
            CheckedEnum(int64_t(channel), TChannel(MaxTriggerChannels - 1), "TriggerChannel");
    }
    double TriggerAbove() const { return FTriggerAbove; }
    void SetTriggerAbove(double v) { FTriggerAbove = v; }
    double TriggerBelow() const { return FTriggerBelow; }
    void SetTriggerBelow(double v) { FTriggerBelow = v; }
    int TriggerIndex() const { return FTriggerIndex; }
    int64_t ScanPosition(int channel) const { return FScanPosition.at(channel); }
    bool Triggered(int channel) const { return FTriggered.at(channel); }
    TSignal& TriggerSignal() { return FTriggerSignal; }

    // --- recording ----------------------------------------------------------
    // Opens and starts the device; True once recording runs. Failures raise.
    bool Start() override;
    // Immediate stop: the queued buffers are returned and the device closed.
    void Stop() override;
    // Soft stop: the queued buffers finish, none is re-queued; the device
    // closes and OnStop is raised when the last has come back.
    void Finish() override;
    int64_t ReadPosition() override;

    // True when a new triggered block was copied into the given signals
    // during this call (always True with trNone). Channel 0 goes to left,
    // channel 1 to right; either may be null, not both. Errors:
    // "SignalLeft = nil and SignalRight = nil!", and a TriggerChannel beyond
    // chRight that the recording lacks is refused.
    bool CaptureTriggered(TSignal* left, TSignal* right);
    // The same for every channel of a recording: channel i goes to
    // channels[i] (null: not wanted); the trigger channel's own signal, or
    // else the first one given, sets the block's length. With more than two
    // the error for none given is "No signal to capture into"; a signal
    // beyond ChannelCount raises "Phase >= Factor".
    bool CaptureTriggered(std::span<TSignal* const> channels);
    // Scans x from i while it falls, then while it rises; True when that
    // ends before the last sample (a confirmed maximum). FindValley mirrors.
    // Error: "Src.Complex = True".
    static bool FindPeak(const TVec& x, int& i);
    static bool FindValley(const TVec& x, int& i);

    TPipeState Pull() override { return Execute(); }

    // Opening, starting and buffer handling, in the order a recording uses
    // them (public so that tests can drive each step).
    bool OpenDevice();
    bool StartDevice();
    void AddBuffer();
    void BufferDone();
    bool HandleBuffer(uint8_t* data, int bytes);
    int CloseDevice();

protected:
    TPipeState InternalUpdate() override;
    void DefineProperties(TPropertyList& props) override;

private:
    // A device notification; session tells which opened device it is from.
    void DeviceNotify(int session);
    // Leaves the current session to drain on its own, with its remaining
    // queued buffers; raiseOnStop says whether its OnStop is still owed.
    void DetachSession(bool raiseOnStop);
    void RaiseOnStop();
    [[noreturn]] void RaiseWaveError(int result, const std::string& prefix = "");

    TWaveInService* FService = nullptr;
    TPoster* FPoster = nullptr;
    std::unique_ptr<TWaveIn> FWaveIn;
    bool FDeviceOpen = false;
    int FTriggerIndex = 0;
    TTrigger FTriggering = trNone;
    TTriggerMode FTriggerMode = trCrossing;
    TTriggerPosition FTriggerPosition = tpAfter;
    int FTriggerDelay = 0;
    TChannel FTriggerChannel = chLeft;
    double FTriggerAbove = 0;
    double FTriggerBelow = 0;
    TSignal FTriggerSignal;
    // The current session and the stopped ones still returning buffers:
    // (session, buffers outstanding, OnStop owed).
    int FSession = 0;
    struct TDraining {
        int Session;
        int Outstanding;
        bool RaiseOnStop;
    };
    std::vector<TDraining> FDraining;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    // Buffer-by-buffer hand-over (valid only while FBufferReady).
    bool FBufferReady = false;
    int FReadyBytes = 0;
    uint8_t* FReadyData = nullptr;
};

// Product names of the service's devices; the list index is the device
// identifier.
void ListWaveInDevices(TWaveInService& service, std::vector<std::string>& list);
