/*
 * Drives one wave-input device through a recording. Start clears the per-channel scan state, then
 * OpenDevice prepares every header and StartDevice queues all the buffers. Each filled buffer
 * comes back through the poster as a callback tagged with the session number taken at open.
 * DeviceNotify sends it to BufferDone for the live session, or settles it against the FDraining
 * entry of a stopped one. BufferDone hands the oldest queued buffer to HandleBuffer and re-queues
 * it while the consumer asks. Once nothing is queued, it closes the device and raises OnStop. Stop
 * and CloseDevice detach the session, so late buffers never reach a later recording.
 */
#include "audio/SignalIn.h"

#include "platform/Poster.h"
#include "platform/WaveInService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

TSignalIn::TSignalIn() {
    SetUsesInputs(false);
}

TSignalIn::~TSignalIn() {
    // No events into an owner that is tearing down.
    OnStart = nullptr;
    OnStop = nullptr;
    // Stop may raise OnStop, but that handler was cleared just above, so nothing reaches the
    // owner.
    if (FDeviceOpen) Stop();
}

void ListWaveInDevices(TWaveInService& service, std::vector<std::string>& list) {
    list.clear();
    const int n = service.NumDevs();
    for (int i = 0; i < n; ++i)
        list.push_back(service.ProductName(i));
}

void TSignalIn::RaiseWaveError(int result, const std::string& prefix) {
    // Without a service, the text comes from WaveInErrorText; this is the path of the wrNoDriver
    // error that OpenDevice raises.
    std::string text = FService ? FService->ErrorText(result) : WaveInErrorText(result);
    throw std::runtime_error(prefix + text);
}

void TSignalIn::RaiseOnStop() {
    if (OnStop) OnStop(this);
}

bool TSignalIn::Start() {
    if (Active()) {
        if (FRecording) return true;
        // Still draining after Finish: that recording ends now (its OnStop
        // follows once its buffers are back) and a new one starts.
        Stop();
    }
    FScanPosition.fill(0);
    FTriggered.fill(false);
    FPosition = 0;
    FLastCopyPosition = 0;
    // OpenDevice either returns true or throws, so StartDevice only ever runs on an opened device.
    if (OpenDevice()) StartDevice();
    return true;
}

bool TSignalIn::OpenDevice() {
    if (FDeviceOpen) throw std::runtime_error("Wave Input device is already open");
    FNextBuffer = 0;
    if (!FService || !FPoster) RaiseWaveError(wrNoDriver);
    // The session number is taken before the callback captures it, so every notification names the
    // device it came from.
    const int session = ++FSession;
    UpdateFormat();
    TDeviceFormat format;
    format.Channels = Format().Channels;
    format.SamplesPerSec = static_cast<int>(Format().SamplesPerSec);
    format.BitsPerSample = Format().BitsPerSample;
    format.FloatingPoint = FloatSamples();
    // The callback holds only a weak reference, so a notification delivered after destruction
    // finds FAlive gone and does nothing.
    std::weak_ptr<int> alive = FAlive;
    int r = FService->Open(FWaveIn, WaveDevice(), format, *FPoster,
                           [this, alive, session](TWaveHeader*) {
                               if (alive.lock()) DeviceNotify(session);
                           });
    // A success code that leaves no device object is still a failure, reported as wrError.
    if (r != wrNoError || !FWaveIn) RaiseWaveError(r != wrNoError ? r : wrError);
    // If header setup fails below, CloseDevice closes the device and clears this flag again before
    // the error goes on.
    FDeviceOpen = true;
    try {
        UpdateFormat();
        FHeaders.fill(TWaveHeader{});
        for (int i = 0; i < NumBuffers(); ++i) {
            FHeaders[i].Data = FBufferData[i];
            FHeaders[i].BufferLength = BufferSize();
        }
        for (int i = 0; i < NumBuffers(); ++i) {
            r = FWaveIn->PrepareHeader(FHeaders[i]);
            if (r != wrNoError) RaiseWaveError(r);
        }
    } catch (...) {
        CloseDevice();
        throw;
    }
    FQueuedBuffers = 0;
    FDoneBuffers = 0;
    // HandleBuffer refuses buffers while FRecording is false, so it must be set before StartDevice
    // queues anything.
    FRecording = true;
    SetActiveState(true);
    return true;
}

bool TSignalIn::StartDevice() {
    // OnStart runs before the device starts, so the owner sees it before the first buffer arrives.
    if (OnStart) OnStart(this);
    int r = FWaveIn->Start();
    if (r != wrNoError) {
        CloseDevice();
        RaiseWaveError(r, "Error starting wave record: ");
    }
    SetActiveState(true);
    // FNextBuffer was reset to 0 in OpenDevice, so buffer i is queued as the i-th one.
    for (int i = 0; i < NumBuffers(); ++i)
        AddBuffer();
    return true;
}

void TSignalIn::AddBuffer() {
    TWaveHeader& h = FHeaders[FNextBuffer];
    h.Flags = whdrPrepared;
    // Without a device, the request fails with wrInvalParam. On any failure, Finish closes the
    // device when nothing is queued, and then the error is raised.
    int r = FWaveIn ? FWaveIn->AddBuffer(h) : wrInvalParam;
    if (r != wrNoError) {
        Finish();
        RaiseWaveError(r);
    }
    // With 4 buffers, FNextBuffer cycles 0, 1, 2, 3, 0.
    FNextBuffer = (FNextBuffer + 1) % NumBuffers();
    ++FQueuedBuffers;
}

void TSignalIn::DeviceNotify(int session) {
    if (session == FSession && FDeviceOpen) {
        BufferDone();
        return;
    }
    // A buffer of a device that was stopped or closed meanwhile.
    for (auto it = FDraining.begin(); it != FDraining.end(); ++it) {
        if (it->Session != session) continue;
        // The last outstanding buffer of a stopped session removes its entry and raises OnStop if
        // Stop owed one. The return right after the erase keeps the invalidated iterator from
        // being used again.
        if (--it->Outstanding <= 0) {
            bool raise = it->RaiseOnStop;
            FDraining.erase(it);
            if (raise) RaiseOnStop();
        }
        return;
    }
}

void TSignalIn::DetachSession(bool raiseOnStop) {
    // A session with nothing queued gets no entry; its caller raises any OnStop itself.
    if (FQueuedBuffers > 0) FDraining.push_back({FSession, FQueuedBuffers, raiseOnStop});
    FQueuedBuffers = 0;
    // Bumping the session makes the numbers held by the current callbacks stale, so their buffers
    // are routed to the draining entry.
    ++FSession;
}

void TSignalIn::BufferDone() {
    // Buffers come back in the order they were queued: this is the oldest
    // one queued. (It is NextBuffer while every buffer is queued; after a
    // consumer declined to re-queue one, it is not.)
    const int n = NumBuffers();
    // The double modulo keeps the index non-negative. Example: n = 4, FNextBuffer = 1 and 3 queued
    // give (1 - 3) % 4 = -2, then -2 + 4 = 2, so buffer 2, the oldest of 2, 3 and 0.
    const int returned = ((FNextBuffer - FQueuedBuffers) % n + n) % n;
    ++FDoneBuffers;
    --FQueuedBuffers;
    // Active stays true while any buffer is still queued.
    SetActiveState(FQueuedBuffers > 0);
    try {
        // A buffer the consumer declines is not re-queued; once none are left, the check below
        // closes the device.
        if (HandleBuffer(FBufferData[returned], BufferSize())) AddBuffer();
    } catch (...) {
        // A throwing consumer ends the recording: the device closes and OnStop is raised before
        // the exception goes on.
        FRecording = false;
        if (FDeviceOpen) {
            CloseDevice();
            RaiseOnStop();
        }
        throw;
    }
    if (!Active() && FDeviceOpen) {
        FRecording = false;
        CloseDevice();
        RaiseOnStop();
    }
}

bool TSignalIn::HandleBuffer(uint8_t* data, int bytes) {
    // Buffers that arrive after Stop or Finish are neither handed on nor re-queued.
    if (!FRecording) return false;
    bool result = true;
    // The guard clears FBufferReady on every exit, exceptions included, so InternalUpdate can read
    // FReadyData only while a buffer is being handled.
    struct TReadyGuard {
        bool& Flag;
        ~TReadyGuard() { Flag = false; }
    };
    if (AutoPull() && Input()) {
        TReadyGuard guard{FBufferReady};
        FBufferReady = true;
        FReadyBytes = bytes;
        FReadyData = data;
        if (!Paused()) {
            Execute();
            Input()->Update();
            // Re-queuing stops once the pulled input reaches pipeEnd.
            result = Input()->PipeState() != pipeEnd;
        }
    }
    if (OnBufferFilled) {
        TReadyGuard guard{FBufferReady};
        FBufferReady = true;
        FReadyBytes = bytes;
        FReadyData = data;
        // A handler's answer overrides the pipe's. While paused, the buffer is re-queued without
        // being handed on.
        result = true;
        if (!Paused()) {
            Execute();
            result = OnBufferFilled(this);
        }
    }
    return result;
}

void TSignalIn::Stop() {
    if (!FDeviceOpen) return;
    SetActiveState(false);
    FRecording = false;
    // Reset returns every queued buffer. Their count is read into pending before DetachSession
    // zeroes FQueuedBuffers.
    FWaveIn->Reset();
    const int pending = FQueuedBuffers;
    // The returned buffers are still reported; they settle against this
    // recording, whose OnStop follows the last of them.
    DetachSession(true);
    CloseDevice();
    FPaused = false;
    // With nothing queued, no buffer will come back to raise OnStop, so it is raised here.
    if (pending == 0) RaiseOnStop();
}

void TSignalIn::Finish() {
    if (!FDeviceOpen) return;
    FRecording = false;
    FPaused = false;
    // Otherwise BufferDone closes the device after the last buffer returns, because HandleBuffer
    // now declines each one.
    if (FQueuedBuffers == 0) {
        // Nothing is left to come back and close the device.
        CloseDevice();
        RaiseOnStop();
    }
}

int TSignalIn::CloseDevice() {
    SetActiveState(false);
    FPaused = false;
    int r = wrNoError;
    if (FWaveIn) {
        // Buffers still queued come back after the device is gone; the
        // caller raises OnStop itself.
        DetachSession(false);
        // Reset first: once the device has let go of every header, nothing
        // else writes them while they are unprepared.
        FWaveIn->Reset();
        for (int i = 0; i < NumBuffers(); ++i)
            FWaveIn->UnprepareHeader(FHeaders[i]);
        r = FWaveIn->Close();
        FWaveIn.reset();
    }
    FDeviceOpen = false;
    return r;
}

int64_t TSignalIn::ReadPosition() {
    int64_t p = 0;
    // A failed position query counts as 0, and so does an inactive device. Only a nonzero position
    // is advanced, by MonitorAggressiveness ms of frames: 20 at 44100 Hz adds 882. The result is
    // never negative.
    if (Active() && FWaveIn && FWaveIn->GetPosition(p) != wrNoError) p = 0;
    if (!Active()) p = 0;
    if (p != 0)
        p += static_cast<int64_t>(
            std::trunc(MonitorAggressiveness() * SamplingFrequency() / 1000.0));
    return std::max<int64_t>(p, 0);
}

TPipeState TSignalIn::InternalUpdate() {
    if (!FBufferReady) throw std::runtime_error("Buffer not ready!");
    // Length counts samples over all channels. Example: 4096 bytes of 16-bit samples give 2048
    // samples, which is 1024 frames with two channels.
    const int bytesPerSample = Quantization() / 8;
    SetLength(bytesPerSample > 0 ? FReadyBytes / bytesPerSample : 0);
    DecodeBuffer(FReadyData, Data(), Length() / ChannelCount(), 0, 0);
    return pipeOK;
}

void TSignalIn::DefineProperties(TPropertyList& props) {
    TAudioSignal::DefineProperties(props);
    props.Enum<TTrigger>(
        "Triggering", [this] { return Triggering(); }, [this](TTrigger v) { SetTriggering(v); },
        trAuto);
    props.Enum<TTriggerMode>(
        "TriggerMode", [this] { return TriggerMode(); },
        [this](TTriggerMode v) { SetTriggerMode(v); }, trPeak);
    props.Enum<TTriggerPosition>(
        "TriggerPosition", [this] { return TriggerPosition(); },
        [this](TTriggerPosition v) { SetTriggerPosition(v); }, tpUser);
    props.Integer(
        "TriggerDelay", [this] { return int64_t(TriggerDelay()); },
        [this](int64_t v) {
            // The value is clamped to the int range before narrowing, so an out-of-range value
            // saturates instead of wrapping.
            SetTriggerDelay(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
        });
    props.Enum<TChannel>(
        "TriggerChannel", [this] { return TriggerChannel(); },
        [this](TChannel v) { SetTriggerChannel(v); }, chSixth);
    props.Double(
        "TriggerAbove", [this] { return TriggerAbove(); },
        [this](double v) { SetTriggerAbove(v); });
    props.Double(
        "TriggerBelow", [this] { return TriggerBelow(); },
        [this](double v) { SetTriggerBelow(v); });
}
