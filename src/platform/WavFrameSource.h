#pragma once
// TWavFrameSource: a recording read on demand in chunks, for a simulated
// device that replays it as line input. Memory stays at one chunk whatever
// the file's length. Samples come as 32-bit integers at full scale 2^31: every
// PCM width exactly; float files converted by value (libsndfile's own
// float-to-int scaling would normalise to the file's peak).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

class TWavFrameSource {
public:
    // Null when the file cannot be read or holds no frames.
    static std::unique_ptr<TWavFrameSource> Open(const std::string& path);
    ~TWavFrameSource();
    TWavFrameSource(const TWavFrameSource&) = delete;
    TWavFrameSource& operator=(const TWavFrameSource&) = delete;

    int Channels() const { return FChannels; }
    int64_t Frames() const { return FFrames; }
    // Channel ch of frame k (0 <= k < Frames()); frames the file cannot
    // deliver read as 0.
    int32_t At(int64_t k, int ch) {
        if (k < FStart || k >= FStart + FCount) Load(k);
        return FChunk[size_t(k - FStart) * FChannels + ch];
    }

    // The frames from k on that are held now (at least one): their samples,
    // interleaved, and how many frames follow in one piece.
    const int32_t* Span(int64_t k, int64_t& count) {
        if (k < FStart || k >= FStart + FCount) Load(k);
        count = FStart + FCount - k;
        return FChunk.data() + size_t(k - FStart) * FChannels;
    }

private:
    TWavFrameSource() = default;
    void Load(int64_t k);

    static constexpr int64_t ChunkFrames = 65536;
    sf_private_tag* FFile = nullptr; // libsndfile's handle
    bool FFloat = false;
    int FChannels = 0;
    int64_t FFrames = 0;
    int64_t FStart = 0, FCount = 0; // frames held in FChunk
    int64_t FFilePos = 0;           // where the next read starts
    std::vector<int32_t> FChunk;
    std::vector<double> FDoubles;
};
