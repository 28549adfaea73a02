/*
 * Captures audio from the library into wave headers supplied by the caller. AddBuffer, on the
 * owner thread, pushes headers into FQueued. The library's callback fills the front header and,
 * once no further whole frame fits, moves it to FDone and releases the semaphore. The notifier
 * thread then pops FDone and posts each notification through the poster. Reset and Close abort the
 * stream before touching the rings, and each instance holds one start of the library, counted in
 * FLiveStreams.
 */
#include "platform/PortAudioWaveIn.h"

#include "platform/Poster.h"
#include "platform/StderrSilencer.h"

#include <portaudio.h>

#include <cstring>

// Head and Tail only grow and wrap as unsigned. Their difference is the fill count, and since Size
// (64) divides 2^32, index t % Size stays continuous across the wrap. When full, Push returns
// false.
bool TPortAudioWaveIn::TRing::Push(TWaveHeader* h) {
    unsigned t = Tail.load(std::memory_order_relaxed);
    if (t - Head.load(std::memory_order_acquire) >= Size) return false;
    Items[t % Size] = h;
    // The item is stored before the release of Tail, so a consumer that acquires Tail sees it.
    Tail.store(t + 1, std::memory_order_release);
    return true;
}

TWaveHeader* TPortAudioWaveIn::TRing::Peek() const {
    unsigned h = Head.load(std::memory_order_relaxed);
    if (h == Tail.load(std::memory_order_acquire)) return nullptr;
    return Items[h % Size];
}

TWaveHeader* TPortAudioWaveIn::TRing::Pop() {
    unsigned h = Head.load(std::memory_order_relaxed);
    if (h == Tail.load(std::memory_order_acquire)) return nullptr;
    TWaveHeader* item = Items[h % Size];
    Head.store(h + 1, std::memory_order_release);
    return item;
}

TPortAudioWaveIn::TPortAudioWaveIn(TPoster& poster, TWaveInNotify notify,
                                   const TDeviceFormat& format)
    : FPoster(poster), FNotify(std::move(notify)), FFormat(format) {
    // Keeps the library up while this stream exists, whoever else ends it.
    TStderrSilencer quiet;
    Pa_Initialize();
    ++FLiveStreams;
}

TPortAudioWaveIn::~TPortAudioWaveIn() {
    if (FStream) {
        Pa_AbortStream(FStream);
        Pa_CloseStream(FStream);
        FStream = nullptr;
    }
    // The stream is aborted and closed first, so the callback can no longer push into FDone while
    // the notifier stops.
    StopNotifier();
    Pa_Terminate();
    --FLiveStreams;
}

int TPortAudioWaveIn::OpenStream(int paDevice) {
    PaSampleFormat sf;
    switch (FFormat.BitsPerSample) {
    case 8:
        sf = paUInt8;
        break;
    case 16:
        sf = paInt16;
        break;
    case 24:
        sf = paInt24;
        break;
    case 32:
        sf = FFormat.FloatingPoint ? paFloat32 : paInt32;
        break;
    default:
        return wrBadFormat;
    }
    // Floating point is accepted only at 32 bits; 8, 16 or 24 bits with FloatingPoint set are
    // refused.
    if (FFormat.FloatingPoint && FFormat.BitsPerSample != 32) return wrBadFormat;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(paDevice);
    if (!info) return wrBadDeviceId;
    PaStreamParameters in{};
    in.device = paDevice;
    in.channelCount = FFormat.Channels;
    in.sampleFormat = sf;
    in.suggestedLatency = info->defaultHighInputLatency;
    PaStream* stream = nullptr;
    PaError err;
    {
        TStderrSilencer quiet;
        err = Pa_OpenStream(&stream, &in, nullptr, FFormat.SamplesPerSec,
                            paFramesPerBufferUnspecified, paNoFlag, &TPortAudioWaveIn::Callback,
                            this);
    }
    // Library errors are returned unchanged.
    if (err != paNoError) return err;
    FStream = stream;
    // The notifier thread starts only once the stream is open.
    FThread = std::thread([this] { Notifier(); });
    return wrNoError;
}

int TPortAudioWaveIn::Callback(const void* input, void*, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, unsigned long, void* userData) {
    // On a null input nothing is captured, and the stream carries on.
    if (input)
        static_cast<TPortAudioWaveIn*>(userData)->Capture(static_cast<const uint8_t*>(input),
                                                          frames);
    return paContinue;
}

void TPortAudioWaveIn::Capture(const uint8_t* input, unsigned long frames) {
    const int ba = FFormat.BlockAlign();
    while (frames > 0) {
        TWaveHeader* h = FQueued.Peek();
        if (!h) return; // nothing queued: the rest is lost
        // Capacity rounds BufferLength down to whole frames. For example, BlockAlign 4 and
        // BufferLength 1002 give 1000 bytes, room for 250 frames.
        const int capacity = (h->BufferLength / ba) * ba;
        unsigned long room = static_cast<unsigned long>((capacity - h->BytesRecorded) / ba);
        unsigned long n = frames < room ? frames : room;
        std::memcpy(h->Data + h->BytesRecorded, input, n * ba);
        h->BytesRecorded += static_cast<int>(n * ba);
        input += n * ba;
        frames -= n;
        // Release: whoever reads the position may read every frame before it.
        FPosition.fetch_add(static_cast<int64_t>(n), std::memory_order_release);
        // A header is finished when not one more frame fits (1000 bytes recorded in the example
        // above). The loop then carries on with the next queued header.
        if (h->BytesRecorded + ba > capacity) {
            FQueued.Pop();
            FDone.Push(h);
            FSignal.release();
        }
    }
}

void TPortAudioWaveIn::PostDone(TWaveHeader* h) {
    // The flags are set before posting, so they read done and not queued when notify runs on the
    // owner thread.
    h->Flags = (h->Flags | whdrDone) & ~whdrInQueue;
    FPoster.Post([notify = FNotify, h] { notify(h); });
}

void TPortAudioWaveIn::Notifier() {
    for (;;) {
        // There is one release per finished header, plus one for quit. Each pass empties FDone, so
        // a later wake-up may find it empty.
        FSignal.acquire();
        if (FQuit.load()) return;
        std::lock_guard<std::mutex> lock(FDoneMutex);
        while (TWaveHeader* h = FDone.Pop())
            PostDone(h);
    }
}

void TPortAudioWaveIn::StopNotifier() {
    if (!FThread.joinable()) return;
    // Quit is stored before the release, so the woken thread sees it and returns.
    FQuit.store(true);
    FSignal.release();
    FThread.join();
}

int TPortAudioWaveIn::AddBuffer(TWaveHeader& header) {
    if (!(header.Flags & whdrPrepared)) return wrUnprepared;
    // A buffer smaller than one frame is refused.
    if (header.BufferLength < FFormat.BlockAlign()) return wrInvalParam;
    header.BytesRecorded = 0;
    header.Flags = (header.Flags | whdrInQueue) & ~whdrDone;
    if (!FQueued.Push(&header)) {
        // On a full ring the queued flag is taken back, so the header is left as not queued.
        header.Flags &= ~whdrInQueue;
        return wrNoMem;
    }
    return wrNoError;
}

int TPortAudioWaveIn::Start() {
    if (!FStream) return wrInvalParam;
    if (FStarted) return wrNoError;
    PaError err = Pa_StartStream(FStream);
    if (err != paNoError) return err;
    FStarted = true;
    return wrNoError;
}

int TPortAudioWaveIn::Reset() {
    if (FStream && FStarted) Pa_AbortStream(FStream); // returns once the callback has stopped
    FStarted = false;
    // With the callback stopped, this thread may pop FQueued too. The mutex keeps the notifier off
    // FDone. Finished headers are posted first, then the unfilled queued ones, each in order.
    std::lock_guard<std::mutex> lock(FDoneMutex);
    while (TWaveHeader* h = FDone.Pop())
        PostDone(h);
    while (TWaveHeader* h = FQueued.Pop())
        PostDone(h);
    FPosition.store(0);
    return wrNoError;
}

int TPortAudioWaveIn::GetPosition(int64_t& frames) {
    frames = FPosition.load(std::memory_order_acquire);
    return wrNoError;
}

int TPortAudioWaveIn::Close() {
    // Close is refused while any buffer is still queued; Reset returns them first.
    if (FQueued.Peek()) return wrStillRecording;
    if (FStream) {
        if (FStarted) Pa_AbortStream(FStream);
        FStarted = false;
        PaError err = Pa_CloseStream(FStream);
        FStream = nullptr;
        StopNotifier();
        if (err != paNoError) return err;
    }
    return wrNoError;
}
