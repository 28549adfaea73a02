#include "app/WavPlayer.h"

#include <portaudio.h>
#include <sndfile.h>
#include <vector>

namespace {
// Pa_Initialize/Pa_Terminate are reference counted, so the recorder's own
// session is unaffected.
class TPaSession {
public:
    TPaSession() : FOk(Pa_Initialize() == paNoError) {}
    ~TPaSession() {
        if (FOk) Pa_Terminate();
    }
    bool Ok() const { return FOk; }

private:
    bool FOk;
};
} // namespace

bool TWavPlayer::PlayFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    std::vector<float> samples;
    if (info.channels > 0 && info.frames > 0 && info.frames < (1 << 24)) {
        samples.resize(size_t(info.frames) * size_t(info.channels));
        samples.resize(size_t(sf_readf_float(file, samples.data(), info.frames)) *
                       size_t(info.channels));
    }
    sf_close(file);
    if (samples.empty()) return false;

    // Starting the audio library probes every host API, which takes far
    // longer than an alert; one session kept for the program's life makes
    // only the first alert pay for it.
    static TPaSession session;
    if (!session.Ok()) return false;
    PaStream* stream = nullptr;
    if (Pa_OpenDefaultStream(&stream, 0, info.channels, paFloat32, info.samplerate,
                             paFramesPerBufferUnspecified, nullptr, nullptr) != paNoError)
        return false;
    bool ok = Pa_StartStream(stream) == paNoError;
    const unsigned long frames = static_cast<unsigned long>(samples.size() / info.channels);
    // Blocking write: returns once the last frame is queued; Pa_StopStream
    // then waits for the queue to drain, so the call ends with the sound.
    if (ok) ok = Pa_WriteStream(stream, samples.data(), frames) == paNoError;
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    return ok;
}
