#pragma once
// TWavReader: reads a recorded WAV file block by block, so a run over a long
// recording holds one block in memory, never the whole file.
//
// Open walks the RIFF chunks itself and refuses, with a one-line message that
// names the file, anything no recording can be: another container, a format
// other than PCM or floating point, 0 or more than 32 channels, a sample rate
// beyond what the recorder holds, a sample width or block alignment that does
// not fit, or a data chunk that runs past the end of the file. Only then is
// the file handed to libsndfile, and what libsndfile reports is checked
// against the header once more. Nothing is sized from the header before it
// has passed these checks.
//
//   TWavReader r;
//   r.Open(path);                       // throws std::runtime_error
//   std::vector<double> block(4096 * r.Channels());
//   while (int64_t n = r.ReadFrames(block.data(), 4096)) { ... }

#include <cstdint>
#include <string>
#include <vector>

class TWavReader {
public:
    static constexpr int MaxChannels = 32; // one force and 31 responses
    static constexpr int MaxSampleRate = 768000; // the recorder's highest rate
    // Chunks looked at before the audio data; real files have a handful.
    static constexpr int MaxChunksBeforeData = 1000;

    TWavReader() = default;
    TWavReader(const TWavReader&) = delete;
    TWavReader& operator=(const TWavReader&) = delete;
    ~TWavReader();

    // Checks and opens the file; an open file is closed first. On failure the
    // reader is left closed.
    void Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const { return FHandle != nullptr; }

    const std::string& Path() const { return FPath; }
    int SampleRate() const { return FSampleRate; }
    int Channels() const { return FChannels; }
    int64_t Frames() const { return FFrames; }
    // Of the stored samples: 8, 16, 24 or 32 for PCM, 32 or 64 for floats.
    int BitsPerSample() const { return FBitsPerSample; }
    bool FloatingPoint() const { return FFloatingPoint; }
    // Frames read so far, or the frame Seek moved to.
    int64_t Position() const { return FPosition; }

    // Up to frames frames, channels interleaved, as fractions of full scale
    // (floating-point files: the stored values). Returns the frames read,
    // 0 at the end of the audio. A read error throws.
    int64_t ReadFrames(double* interleaved, int64_t frames);
    // The same frames as 32-bit integers, left-justified: a 16-bit sample s
    // reads s * 65536. Floating-point values are scaled by 2^31, rounded to
    // nearest and saturated; NaN reads 0.
    int64_t ReadFramesInt32(int32_t* interleaved, int64_t frames);
    // Moves to a frame in 0..Frames().
    void Seek(int64_t frame);

private:
    [[noreturn]] void Fail(const std::string& text) const;
    void CheckHeader();
    void CheckOpened(int format, int channels, int rate, int64_t frames);
    int64_t Limit(int64_t frames) const;

    std::string FPath;
    std::string FName; // the path in quotes, as messages show it
    void* FHandle = nullptr;
    int FSampleRate = 0;
    int FChannels = 0;
    int64_t FFrames = 0;
    int FBitsPerSample = 0;
    bool FFloatingPoint = false;
    int64_t FPosition = 0;
    std::vector<double> FScratch; // float files read as integers, one block at a time
};
