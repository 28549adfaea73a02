/*
 * Lists the audio library's input-capable devices and opens streams on them. The constructor
 * starts the library and keeps its error. While that error is nonzero no devices are listed, and
 * Open returns the error. Ids are positions in FDevices, each holding a library device index, and
 * WaveMapper maps to the library's default input.
 */
#include "platform/PortAudioWaveInService.h"

#include "platform/PortAudioWaveIn.h"
#include "platform/StderrSilencer.h"

#include <portaudio.h>

TPortAudioWaveInService::TPortAudioWaveInService() {
    TStderrSilencer quiet;
    FInitError = Pa_Initialize();
    ListDevices();
}

void TPortAudioWaveInService::Refresh() {
    // Ending the library closes every stream: only while none of ours is
    // open. Alerts open and close theirs within one call on this thread.
    if (TPortAudioWaveIn::OpenStreams() > 0) return;
    TStderrSilencer quiet;
    // The library counts its starts and really ends only at the last end,
    // so the other users' starts (the alert player's) are ended with ours and
    // taken again.
    int held = 0;
    // Terminate is called until it fails, counting the starts undone. For example, our start plus
    // one alert player's gives held 2. Ours is taken out (held 1), then the library is started
    // once for us and once for the other user.
    while (Pa_Terminate() == paNoError)
        ++held;
    if (FInitError == paNoError && held > 0) --held;
    FInitError = Pa_Initialize();
    for (int i = 0; i < held; ++i)
        Pa_Initialize();
    ListDevices();
}

void TPortAudioWaveInService::ListDevices() {
    FDevices.clear();
    if (FInitError != paNoError) return;
    int n = Pa_GetDeviceCount();
    for (int i = 0; i < n; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Only devices with an input channel are kept, so id 0 is the first such device, not
        // library device 0.
        if (info && info->maxInputChannels > 0) FDevices.push_back(i);
    }
}

TPortAudioWaveInService::~TPortAudioWaveInService() {
    if (FInitError == paNoError) Pa_Terminate();
}

std::string TPortAudioWaveInService::ProductName(int id) {
    if (id < 0 || id >= NumDevs()) return {};
    const PaDeviceInfo* info = Pa_GetDeviceInfo(FDevices[id]);
    return info && info->name ? info->name : "";
}

int TPortAudioWaveInService::Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format,
                                  TPoster& poster, TWaveInNotify notify) {
    out.reset();
    if (FInitError != paNoError) return FInitError;
    int paDevice;
    if (id == WaveMapper) {
        paDevice = Pa_GetDefaultInputDevice();
        if (paDevice == paNoDevice) return wrNoDriver;
    } else {
        if (id < 0 || id >= NumDevs()) return wrBadDeviceId;
        paDevice = FDevices[id];
    }
    // The stream takes its own library start in its constructor. If OpenStream fails, it is
    // destroyed on return and out stays empty.
    auto stream = std::make_unique<TPortAudioWaveIn>(poster, std::move(notify), format);
    int r = stream->OpenStream(paDevice);
    if (r != wrNoError) return r;
    out = std::move(stream);
    return wrNoError;
}

int TPortAudioWaveInService::DefaultDevice() {
    if (FInitError != paNoError || FDevices.empty()) return -1;
    const PaDeviceIndex d = Pa_GetDefaultInputDevice();
    for (size_t i = 0; i < FDevices.size(); ++i)
        if (FDevices[i] == d) return static_cast<int>(i);
    // When the library's default is not among the listed input devices, the first listed device
    // stands in.
    return 0;
}

int TPortAudioWaveInService::InputChannels(int id) {
    if (FInitError != paNoError) return 0;
    const PaDeviceIndex d = id == WaveMapper ? Pa_GetDefaultInputDevice()
                            : id >= 0 && id < NumDevs() ? FDevices[id]
                                                        : paNoDevice;
    const PaDeviceInfo* info = d == paNoDevice ? nullptr : Pa_GetDeviceInfo(d);
    return info ? info->maxInputChannels : 0;
}
