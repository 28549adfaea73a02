/*
 * Reads PCM and floating-point WAV and RF64 recordings through libsndfile after checking their
 * header independently. Open closes any earlier file and has CheckHeader walk the chunks with
 * TFileBytes, setting rate, channels, bits and the frame count the data chunk can hold. It then
 * opens libsndfile and has CheckOpened compare the library's view with that walk. The read calls
 * share FPosition with Seek, and Limit caps every request at the frames left, so reading stops at
 * the frame count both parsers agree on. Failures throw std::runtime_error, and a failure during
 * Open closes the file again.
 */
#include "files/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <stdexcept>

namespace {

// Little-endian fields: byte 0 is the lowest, whatever the machine's order, so p[0] = 0x10, p[1] =
// 0x27 gives 10000.
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Le64(const unsigned char* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}
// Compares a four-character chunk id; id needs no terminator after its first four characters.
bool Is(const unsigned char* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr int kBlockFrames = 4096; // float files read as integers go through blocks of this

SNDFILE* Handle(void* h) {
    return static_cast<SNDFILE*>(h);
}

// The file as the header walk sees it: reads at a position, never past the end.
class TFileBytes {
public:
    // The size comes from seeking to the end; a tellg of -1 sets failbit, so Ok reports the file
    // unreadable.
    explicit TFileBytes(const std::string& path) : FIn(path, std::ios::binary) {
        if (FIn) {
            FIn.seekg(0, std::ios::end);
            FSize = static_cast<int64_t>(FIn.tellg());
            if (FSize < 0) FIn.setstate(std::ios::failbit);
        }
    }
    bool Ok() const { return bool(FIn); }
    int64_t Size() const { return FSize; }
    // False when fewer than n bytes lie at pos.
    bool Read(int64_t pos, unsigned char* dst, int64_t n) {
        // Written as n > FSize - pos rather than pos + n > FSize, so a huge n cannot overflow; a
        // read of 8 bytes at FSize - 4 returns false without touching the stream.
        if (pos < 0 || n > FSize - pos) return false;
        // A previous read that hit the end leaves eof or fail set, and seekg would then do
        // nothing.
        FIn.clear();
        FIn.seekg(pos);
        FIn.read(reinterpret_cast<char*>(dst), n);
        return FIn.gcount() == n;
    }

private:
    std::ifstream FIn;
    int64_t FSize = 0;
};

} // namespace

TWavReader::~TWavReader() {
    Close();
}

void TWavReader::Fail(const std::string& text) const {
    throw std::runtime_error(text);
}

// Frees the handle and zeroes every field read from a file, so a closed or failed reader reports
// nothing open; FPath and FName keep the last name.
void TWavReader::Close() noexcept {
    if (FHandle) sf_close(Handle(FHandle));
    FHandle = nullptr;
    FSampleRate = 0;
    FChannels = 0;
    FFrames = 0;
    FBitsPerSample = 0;
    FFloatingPoint = false;
    FPosition = 0;
    FScratch = {};
}

void TWavReader::Open(const std::string& path) {
    // A reader reused for a second file drops the first before anything can fail.
    Close();
    FPath = path;
    FName = "\"" + path + "\"";
    try {
        std::error_code ec;
        // The error_code overload does not throw, so a path that cannot be examined is reported as
        // no such file.
        const auto status = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(status)) Fail("Cannot open " + FName + ": no such file");
        if (std::filesystem::is_directory(status)) Fail("Cannot open " + FName + ": it is a folder");
        // The header walk runs before libsndfile opens the file, so a header it refuses never
        // reaches the library.
        CheckHeader();

        SF_INFO info{};
        SNDFILE* h = sf_open(path.c_str(), SFM_READ, &info);
        if (!h) Fail(FName + " is not a readable WAV file: " + sf_strerror(nullptr));
        FHandle = h;
        CheckOpened(info.format, info.channels, info.samplerate, info.frames);
    } catch (...) {
        Close();
        throw;
    }
}

// Walks the chunks up to the audio data. libsndfile opens a file whose data
// chunk runs past its end and quietly reads what is there, and believes any
// rate or channel count; both must be refused before it sizes anything.
void TWavReader::CheckHeader() {
    // Opens a stream of its own, closed when f leaves scope; libsndfile opens the file separately.
    TFileBytes f(FPath);
    if (!f.Ok()) Fail("Cannot read " + FName + ": " + std::strerror(errno));
    const int64_t size = f.Size();
    if (size == 0) Fail(FName + " is empty");
    unsigned char head[12];
    if (!f.Read(0, head, 12)) Fail(FName + " is not a WAV file");
    // RIFF or RF64 at byte 0, then WAVE at byte 8.
    const bool rf64 = Is(head, "RF64");
    if (!Is(head + 8, "WAVE") || (!Is(head, "RIFF") && !rf64)) Fail(FName + " is not a WAV file");

    uint64_t rf64DataSize = 0; // RF64 keeps the 64-bit data size in its ds64 chunk
    int blockAlign = 0;
    int64_t pos = 12;
    // Chunks are walked in file order; n bounds how many may come before the data chunk.
    for (int n = 0;; ++n) {
        if (n == MaxChunksBeforeData)
            Fail(FName + " is not a valid WAV file: no audio data among its first " +
                 std::to_string(MaxChunksBeforeData) + " chunks");
        unsigned char chunk[8];
        if (!f.Read(pos, chunk, 8))
            Fail(blockAlign ? FName + " is truncated: it ends before its audio data"
                            : FName + " is truncated: it ends before its format chunk");
        const uint32_t len = Le32(chunk + 4);
        const int64_t body = pos + 8;
        // RF64 requires ds64 as its first chunk, at least 28 bytes long; the data size is the
        // 64-bit value at byte 8 of its body.
        if (rf64 && n == 0) {
            unsigned char ds64[28];
            if (!Is(chunk, "ds64") || len < 28 || !f.Read(body, ds64, 28))
                Fail(FName + " is not a valid WAV file: its 64-bit sizes are missing");
            rf64DataSize = Le64(ds64 + 8);
        }
        // Because of !blockAlign, later format chunks are passed over.
        if (Is(chunk, "fmt ") && !blockAlign) {
            // The first format chunk counts; what libsndfile makes of the file
            // is compared with it afterwards.
            if (len < 16) Fail(FName + " is not a valid WAV file: its format chunk is too short");
            unsigned char fmt[40] = {};
            // Reads at most 40 bytes; a 16-byte chunk leaves the rest of fmt zero.
            const int64_t want = std::min<int64_t>(len, 40);
            if (!f.Read(body, fmt, want))
                Fail(FName + " is truncated: it ends before its format chunk");
            uint16_t tag = Le16(fmt);
            const int channels = Le16(fmt + 2);
            const uint32_t rate = Le32(fmt + 4);
            const uint32_t byteRate = Le32(fmt + 8);
            const int align = Le16(fmt + 12);
            const int bits = Le16(fmt + 14);
            // The extensible form names its real format in the sub-format at byte 24, which needs
            // the full 40 bytes.
            if (tag == kExtensible) {
                if (want < 40)
                    Fail(FName + " is not a valid WAV file: its extended format chunk is too short");
                tag = Le16(fmt + 24); // the sub-format's first two bytes
            }
            if (tag != kPcm && tag != kFloat) {
                char code[8];
                // For example, tag 6 prints as "0x0006".
                std::snprintf(code, sizeof code, "0x%04X", unsigned(tag));
                Fail(FName + " is not a supported WAV file: its samples are coded (format " + code +
                     "); only PCM and floating-point samples are read");
            }
            const bool isFloat = tag == kFloat;
            if (channels == 0) Fail(FName + " is not a valid WAV file: it has no channels");
            if (channels > MaxChannels)
                Fail(FName + " has " + std::to_string(channels) + " channels; at most " +
                     std::to_string(MaxChannels) + " can be read");
            if (rate == 0) Fail(FName + " is not a valid WAV file: its sample rate is 0 Hz");
            if (rate > uint32_t(MaxSampleRate))
                Fail(FName + " claims a sample rate of " + std::to_string(rate) +
                     " Hz; a recording can have at most " + std::to_string(MaxSampleRate) + " Hz");
            // Float samples must be 32 or 64 bits and PCM 8, 16, 24 or 32, the sizes CheckOpened
            // maps libsndfile's formats to.
            const bool bitsOk = isFloat ? bits == 32 || bits == 64
                                        : bits == 8 || bits == 16 || bits == 24 || bits == 32;
            if (!bitsOk)
                Fail(FName + " is not a supported WAV file: " + std::to_string(bits) +
                     (isFloat ? "-bit floating-point samples" : "-bit PCM samples"));
            // For example, 2 channels of 24 bits take 6 bytes a frame, and at 48000 Hz need a byte
            // rate of 288000.
            const int frameBytes = channels * (bits / 8);
            if (align != frameBytes)
                Fail(FName + " is not a valid WAV file: a frame of " + std::to_string(channels) +
                     " x " + std::to_string(bits) + " bits takes " + std::to_string(frameBytes) +
                     " bytes, its header says " + std::to_string(align));
            // Computed in 64 bits, so rate times frame bytes cannot overflow before the compare.
            if (uint64_t(byteRate) != uint64_t(rate) * uint64_t(frameBytes))
                Fail(FName + " is not a valid WAV file: its byte rate " + std::to_string(byteRate) +
                     " does not match " + std::to_string(rate) + " frames/s of " +
                     std::to_string(frameBytes) + " bytes");
            FSampleRate = int(rate);
            FChannels = channels;
            FBitsPerSample = bits;
            FFloatingPoint = isFloat;
            blockAlign = frameBytes;
        }
        if (Is(chunk, "data")) {
            if (!blockAlign)
                Fail(FName + " is not a valid WAV file: no format chunk before its audio data");
            // In RF64, a 32-bit size of 0xFFFFFFFF defers to ds64; a RIFF chunk's size stands as
            // written.
            const uint64_t dataSize = rf64 && len == 0xFFFFFFFFu ? rf64DataSize : len;
            // Bytes after the chunk header; min keeps it at 0 when body lies past the end.
            const uint64_t there = uint64_t(size - std::min(size, body));
            if (dataSize > there)
                Fail(FName + " is truncated: its audio data should take " +
                     std::to_string(dataSize) + " bytes, " + std::to_string(there) + " are there");
            // Whole frames only: 1001 bytes of 6-byte frames give 166, and the odd 5 bytes are
            // ignored.
            FFrames = int64_t(dataSize / uint64_t(blockAlign));
            if (FFrames < 1) Fail(FName + " holds no audio");
            return;
        }
        // Chunks are padded to even length: a 7-byte body takes 8, so the next header is at body +
        // 8.
        pos = body + len + (len & 1);
    }
}

// libsndfile parses the file on its own; it must have found what the header
// walk found, or one of the two misreads the file.
void TWavReader::CheckOpened(int format, int channels, int rate, int64_t frames) {
    // Only WAV, WAVEX and RF64 containers pass; any other type libsndfile recognised is refused.
    const int major = format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        Fail(FName + " is not a WAV file");
    int bits = 0;
    bool isFloat = false;
    // Unsigned and signed 8-bit both count as 8 bits. Any other sub-format leaves bits at 0, which
    // no accepted header has, so it fails as a contradiction.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: bits = 8; break;
    case SF_FORMAT_PCM_16: bits = 16; break;
    case SF_FORMAT_PCM_24: bits = 24; break;
    case SF_FORMAT_PCM_32: bits = 32; break;
    case SF_FORMAT_FLOAT: bits = 32; isFloat = true; break;
    case SF_FORMAT_DOUBLE: bits = 64; isFloat = true; break;
    default: break;
    }
    if (channels != FChannels || rate != FSampleRate || bits != FBitsPerSample ||
        isFloat != FFloatingPoint)
        Fail(FName + " is not a valid WAV file: its header contradicts itself");
    if (frames < 1) Fail(FName + " holds no audio");
    // libsndfile may count fewer frames than the data chunk holds, never more; its count is then
    // kept as the length.
    if (frames > FFrames)
        Fail(FName + " is not a valid WAV file: " + std::to_string(frames) +
             " frames are read from a data chunk of " + std::to_string(FFrames));
    FFrames = frames;
    FPosition = 0;
}

// Clamps a request to the frames left: with 1000 frames and the position at 900, a request of 4096
// gives 100, and a negative one gives 0.
int64_t TWavReader::Limit(int64_t frames) const {
    if (!FHandle) throw std::runtime_error("No WAV file is open");
    if (frames < 0) frames = 0;
    return std::min(frames, FFrames - FPosition);
}

int64_t TWavReader::ReadFrames(double* interleaved, int64_t frames) {
    frames = Limit(frames);
    if (frames == 0) return 0;
    // interleaved must hold frames × channels doubles.
    const sf_count_t n = sf_readf_double(Handle(FHandle), interleaved, frames);
    // A short count without a library error is an early end; only n frames advance the position.
    if (n < frames && sf_error(Handle(FHandle)) != SF_ERR_NO_ERROR)
        Fail(FName + " cannot be read: " + sf_strerror(Handle(FHandle)));
    FPosition += n;
    return n;
}

int64_t TWavReader::ReadFramesInt32(int32_t* interleaved, int64_t frames) {
    frames = Limit(frames);
    if (frames == 0) return 0;
    if (!FFloatingPoint) {
        // PCM goes straight to libsndfile's integer conversion.
        const sf_count_t n = sf_readf_int(Handle(FHandle), interleaved, frames);
        if (n < frames && sf_error(Handle(FHandle)) != SF_ERR_NO_ERROR)
            Fail(FName + " cannot be read: " + sf_strerror(Handle(FHandle)));
        FPosition += n;
        return n;
    }
    // libsndfile's own float-to-integer conversion scales to the file's peak;
    // a recording's full scale is 1.0.
    FScratch.resize(size_t(kBlockFrames) * FChannels);
    int64_t done = 0;
    while (done < frames) {
        const int64_t want = std::min<int64_t>(kBlockFrames, frames - done);
        const int64_t n = ReadFrames(FScratch.data(), want);
        const double* src = FScratch.data();
        int32_t* dst = interleaved + done * FChannels;
        for (int64_t i = 0; i < n * FChannels; ++i) {
            // Full scale 1.0 maps to 2^31: 0.5 gives 1073741824, 1.0 clamps to 2147483647, -1.0
            // stays -2147483648, and NaN gives 0.
            const double v = std::nearbyint(src[i] * 2147483648.0);
            dst[i] = std::isnan(v) ? 0 : int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
        }
        done += n;
        // A short block means the data ended; done counts only the frames converted.
        if (n < want) break;
    }
    return done;
}

void TWavReader::Seek(int64_t frame) {
    if (!FHandle) throw std::runtime_error("No WAV file is open");
    // frame may equal FFrames, placing the position at the end, from where reads return 0.
    if (frame < 0 || frame > FFrames)
        Fail(FName + ": frame " + std::to_string(frame) + " lies outside the recording");
    if (sf_seek(Handle(FHandle), frame, SEEK_SET) < 0)
        Fail(FName + " cannot be read: " + sf_strerror(Handle(FHandle)));
    FPosition = frame;
}
