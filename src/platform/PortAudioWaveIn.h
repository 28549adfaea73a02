#pragma once
// TPortAudioWaveIn: an opened input stream of the audio library. The audio
// callback only copies frames into the queued buffers and hands filled ones
// to a notifier thread through a lock-free ring; that thread posts the
// notifications. The callback neither allocates nor locks.

#include "platform/WaveIn.h"

#include <array>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

class TPoster;
struct PaStreamCallbackTimeInfo;

class TPortAudioWaveIn : public TWaveIn {
public:
    TPortAudioWaveIn(TPoster& poster, TWaveInNotify notify, const TDeviceFormat& format);
    ~TPortAudioWaveIn() override;
    // Opens library device index paDevice; 0 or the library's error.
    int OpenStream(int paDevice);
    // Streams of this kind that exist now, opened or not, in the process.
    static int OpenStreams() { return FLiveStreams.load(); }

    int AddBuffer(TWaveHeader& header) override;
    int Start() override;
    int Reset() override;
    int GetPosition(int64_t& frames) override;
    int Close() override;

private:
    // Single-producer single-consumer ring of header pointers.
    struct TRing {
        static constexpr unsigned Size = 64; // > the 24 buffers a recorder queues
        std::array<TWaveHeader*, Size> Items{};
        std::atomic<unsigned> Head{0}, Tail{0};
        bool Push(TWaveHeader* h);
        TWaveHeader* Peek() const;
        TWaveHeader* Pop();
    };

    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags,
                        void* userData);
    void Capture(const uint8_t* input, unsigned long frames);
    void Notifier();
    void PostDone(TWaveHeader* h);
    void StopNotifier();

    TPoster& FPoster;
    TWaveInNotify FNotify;
    TDeviceFormat FFormat;
    void* FStream = nullptr;
    bool FStarted = false;
    TRing FQueued; // owner thread -> callback
    TRing FDone;   // callback -> notifier thread
    std::atomic<int64_t> FPosition{0};
    std::counting_semaphore<1 << 20> FSignal{0};
    std::mutex FDoneMutex; // between notifier thread and Reset, never the callback
    std::atomic<bool> FQuit{false};
    std::thread FThread;
    static inline std::atomic<int> FLiveStreams{0};
};
