// The checked WAV reader: every sample format read back block by block, and
// headers that no recording can have refused before libsndfile sees them.

#include "TempDir.h"
#include "files/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

// Little-endian store of the low 16 bits at byte offset at, as RIFF headers need.
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Little-endian store of all four bytes, lowest first; the string must already be long enough.
void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
std::string Le32(uint32_t v) {
    std::string b(4, '\0');
    Put32(b, 0, v);
    return b;
}

// A canonical 44-byte-header 16-bit mono file at 44100 Hz: "fmt " at 12 (its
// fields from 20), "data" at 36, samples from 44.
constexpr size_t kTag = 20, kChannels = 22, kRate = 24, kByteRate = 28, kAlign = 32, kBits = 34,
                 kDataSize = 40;
// For frames = 100 the RIFF size is 36 + 200 = 236, which is the file length of 244 minus the 8
// bytes of "RIFF" and the size itself.
std::string Pcm16Wav(int frames) {
    std::string b = "RIFF" + Le32(36 + 2 * frames) + "WAVE" + "fmt " + Le32(16);
    b += std::string(16, '\0');
    Put16(b, kTag, 1);
    Put16(b, kChannels, 1);
    Put32(b, kRate, 44100);
    // Byte rate is 44100 frames/s times 2 bytes per frame. The "byterate" case breaks exactly this
    // relation.
    Put32(b, kByteRate, 88200);
    Put16(b, kAlign, 2);
    Put16(b, kBits, 16);
    b += "data" + Le32(2 * frames);
    for (int i = 0; i < frames; ++i) {
        // Samples ramp through -10000..9999. For example i = 1 gives 37 - 10000 = -9963, which the
        // LIST test reads back.
        const int16_t s = int16_t((i * 37) % 20000 - 10000);
        b += char(s & 0xFF);
        b += char((s >> 8) & 0xFF);
    }
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bits and Float are what the reader is expected to report for a file written in that format.
struct TFormat {
    int Major, Subtype, Bits;
    bool Float;
};

TEST(WavReader, EveryFormatReadsBackInBlocks) {
    const TFormat formats[] = {
        {SF_FORMAT_WAV, SF_FORMAT_PCM_U8, 8, false},   {SF_FORMAT_WAV, SF_FORMAT_PCM_16, 16, false},
        {SF_FORMAT_WAV, SF_FORMAT_PCM_24, 24, false},  {SF_FORMAT_WAV, SF_FORMAT_PCM_32, 32, false},
        {SF_FORMAT_WAV, SF_FORMAT_FLOAT, 32, true},    {SF_FORMAT_WAV, SF_FORMAT_DOUBLE, 64, true},
        {SF_FORMAT_WAVEX, SF_FORMAT_PCM_24, 24, false}, {SF_FORMAT_WAVEX, SF_FORMAT_FLOAT, 32, true},
        {SF_FORMAT_RF64, SF_FORMAT_PCM_16, 16, false},
    };
    constexpr int channels = 3, frames = 1000, rate = 48000;
    TTempDir dir;
    for (const TFormat& f : formats) {
        SCOPED_TRACE(std::to_string(f.Major) + "/" + std::to_string(f.Subtype));
        // Sample s of 8 bits on every channel: exact in every format.
        std::vector<int> s(size_t(frames) * channels);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int((i * 53) % 256) - 128;
        const std::string path = dir.File("f.wav");
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = f.Major | f.Subtype;
        SNDFILE* h = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(h, nullptr) << sf_strerror(nullptr);
        if (f.Float) {
            std::vector<double> d(s.size());
            for (size_t i = 0; i < s.size(); ++i)
                d[i] = s[i] / 128.0;
            sf_writef_double(h, d.data(), frames);
        } else {
            std::vector<int> left(s.size());
            for (size_t i = 0; i < s.size(); ++i)
                left[i] = int(uint32_t(s[i]) << 24);
            sf_writef_int(h, left.data(), frames);
        }
        sf_close(h);

        TWavReader r;
        r.Open(path);
        EXPECT_EQ(r.SampleRate(), rate);
        EXPECT_EQ(r.Channels(), channels);
        EXPECT_EQ(r.Frames(), frames);
        EXPECT_EQ(r.BitsPerSample(), f.Bits);
        EXPECT_EQ(r.FloatingPoint(), f.Float);
        // Blocks of an odd size; the last one is short, then the end reads 0.
        std::vector<double> block(7 * channels);
        std::vector<double> all;
        // ReadFrames returns frames read: 1000 = 142 × 7 + 6, so the last block has 6 frames and
        // the next call returns 0, ending the loop.
        while (int64_t n = r.ReadFrames(block.data(), 7))
            all.insert(all.end(), block.begin(), block.begin() + n * channels);
        EXPECT_EQ(r.Position(), frames);
        ASSERT_EQ(all.size(), s.size());
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ(all[i], s[i] / 128.0) << "value " << i;

        // From frame 990 only 10 frames remain, so the request for 20 must stop at 10.
        r.Seek(frames - 10);
        std::vector<int32_t> ints(20 * channels);
        ASSERT_EQ(r.ReadFramesInt32(ints.data(), 20), 10);
        for (int i = 0; i < 10 * channels; ++i)
            ASSERT_EQ(ints[i], int32_t(uint32_t(s[(frames - 10) * channels + i]) << 24)) << i;
        // At the end a further read returns 0 rather than throwing.
        EXPECT_EQ(r.ReadFramesInt32(ints.data(), 20), 0);
    }
}

TEST(WavReader, FloatSamplesBeyondFullScaleSaturateAsIntegers) {
    TTempDir dir;
    const std::string path = dir.File("loud.wav");
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* h = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(h, nullptr);
    const float v[] = {0.5f, -1.0f, 2.0f, -3.0f, NAN, 1.0f};
    sf_writef_float(h, v, 6);
    sf_close(h);
    TWavReader r;
    r.Open(path);
    int32_t got[6];
    ASSERT_EQ(r.ReadFramesInt32(got, 6), 6);
    // Float full scale maps to 2^31: 0.5 gives 2^30 and -1.0 gives INT32_MIN. 2.0, -3.0 and 1.0
    // saturate, since +2^31 does not fit, and NaN becomes 0.
    const int32_t expected[] = {1 << 30, INT32_MIN, INT32_MAX, INT32_MIN, 0, INT32_MAX};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
}

TEST(WavReader, HeadersNoRecordingCanHaveAreRefusedWithOneLineNamingTheFile) {
    TTempDir dir;
    const std::string good = Pcm16Wav(100);
    struct TCase {
        const char* Name;
        // A null Bytes means nothing is written: "missing" gets no file, and "folder" gets the
        // directory made before the loop.
        std::function<std::string()> Bytes; // none: the path is made by hand
        const char* Message;
    } cases[] = {
        // A 200 KB file claiming 369,140,804 frames per second.
        {"rate", [] { auto b = Pcm16Wav(100000); Put32(b, kRate, 369140804); return b; },
         "claims a sample rate of 369140804 Hz; a recording can have at most 768000 Hz"},
        {"rate0", [&] { auto b = good; Put32(b, kRate, 0); return b; }, "sample rate is 0 Hz"},
        {"channels0", [&] { auto b = good; Put16(b, kChannels, 0); return b; }, "has no channels"},
        {"channels33", [&] { auto b = good; Put16(b, kChannels, 33); Put16(b, kAlign, 66);
                             // Block align and byte rate are kept consistent with 33 channels (33
                             // × 2 = 66 bytes per frame), so the channel count is the only thing
                             // refused.
                             Put32(b, kByteRate, 66 * 44100); return b; },
         "has 33 channels; at most 32 can be read"},
        {"align", [&] { auto b = good; Put16(b, kAlign, 4); return b; },
         "a frame of 1 x 16 bits takes 2 bytes, its header says 4"},
        {"byterate", [&] { auto b = good; Put32(b, kByteRate, 1000); return b; },
         "its byte rate 1000 does not match 44100 frames/s of 2 bytes"},
        {"bits12", [&] { auto b = good; Put16(b, kBits, 12); return b; }, "12-bit PCM samples"},
        {"float16", [&] { auto b = good; Put16(b, kTag, 3); return b; },
         "16-bit floating-point samples"},
        {"adpcm", [&] { auto b = good; Put16(b, kTag, 2); return b; }, "coded (format 0x0002)"},
        {"extensible", [&] { auto b = good; Put16(b, kTag, 0xFFFE); return b; },
         "extended format chunk is too short"},
        {"fmtshort", [&] { auto b = good; Put32(b, 16, 14); return b; },
         "format chunk is too short"},
        {"datafirst", [&] { return good.substr(0, 12) + "data" + Le32(0) + good.substr(12); },
         "no format chunk before its audio data"},
        {"datasize", [&] { auto b = good; Put32(b, kDataSize, 0x7FFFFFF0); return b; },
         "is truncated: its audio data should take 2147483632 bytes, 200 are there"},
        {"cut", [&] { return good.substr(0, 30); }, "is truncated: it ends before its format chunk"},
        {"nodata", [&] { return good.substr(0, 36); }, "is truncated: it ends before its audio data"},
        {"nothing", [&] { auto b = good; Put32(b, kDataSize, 0); return b.substr(0, 44); },
         "holds no audio"},
        {"rifx", [&] { auto b = good; b[3] = 'X'; return b; }, "is not a WAV file"},
        {"text", [] { return std::string("These are my notes on the bridge test.\n"); },
         "is not a WAV file"},
        {"rf64", [&] { auto b = good; std::memcpy(&b[0], "RF64", 4); return b; },
         "its 64-bit sizes are missing"},
        {"junk", [&] {
             // After the format chunk, 1000 empty "junk" chunks come before the data. The data
             // chunk therefore lies beyond the first 1000 chunks the reader looks through.
             std::string b = good.substr(0, 36);
             for (int i = 0; i < 1000; ++i) b += "junk" + Le32(0);
             return b + good.substr(36);
         }, "no audio data among its first 1000 chunks"},
        {"empty", [] { return std::string(); }, "is empty"},
        {"missing", nullptr, "no such file"},
        {"folder", nullptr, "is a folder"},
    };
    // A directory named like a WAV file, for the "folder" case.
    std::filesystem::create_directory(dir.File("folder.wav"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A distinct path per case, so each message can be checked for its own quoted file name.
        const std::string path = dir.File(std::string(c.Name) + ".wav");
        if (c.Bytes) WriteFile(path, c.Bytes());
        TWavReader r;
        try {
            r.Open(path);
            // Reached only if Open accepted a header it should have refused.
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            // Each message must quote the path, contain the case's text and fit on one line.
            EXPECT_NE(m.find("\"" + path + "\""), std::string::npos) << m;
            EXPECT_NE(m.find(c.Message), std::string::npos) << m;
            EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        }
        // A failed Open must leave the reader closed, with 0 frames, and reads must throw rather
        // than use a half-read header.
        EXPECT_FALSE(r.IsOpen());
        EXPECT_EQ(r.Frames(), 0);
        double x;
        EXPECT_THROW(r.ReadFrames(&x, 1), std::runtime_error);
    }
    // The unchanged file opens.
    WriteFile(dir.File("good.wav"), good);
    // The untouched file opening shows that each case above fails because of its single change.
    TWavReader r;
    r.Open(dir.File("good.wav"));
    EXPECT_EQ(r.Frames(), 100);
}

TEST(WavReader, ChunksBeforeTheDataAndAPartFrameAtTheEnd) {
    // A LIST chunk of odd length (padded) between format and data, and a data
    // chunk holding half a frame more than its whole frames.
    std::string b = Pcm16Wav(10);
    // The chunk body "INFOx" is 5 bytes, so one pad byte follows to keep the next chunk at an even
    // offset. The whole chunk is 4 + 4 + 5 + 1 = 14 bytes.
    std::string list = "LIST" + Le32(5) + "INFOx" + std::string(1, '\0');
    b.insert(36, list);
    // The data size field now sits at 36 + 14 + 4 = 54. 21 bytes means 10 whole 2-byte frames plus
    // one stray byte.
    Put32(b, 36 + list.size() + 4, 21);
    // Appends the stray byte, so the file really holds the 21 data bytes it claims.
    b += 'z';
    // Rewrites the RIFF size to the new file length minus 8, so only the LIST chunk and the part
    // frame are unusual.
    Put32(b, 4, uint32_t(b.size() - 8));
    TTempDir dir;
    WriteFile(dir.File("list.wav"), b);
    TWavReader r;
    r.Open(dir.File("list.wav"));
    EXPECT_EQ(r.Frames(), 10);
    std::vector<double> x(10);
    // Asking for 100 frames yields 10, so the half frame is dropped and never read as a sample.
    EXPECT_EQ(r.ReadFrames(x.data(), 100), 10);
    // Sample 1 survives the inserted chunk: (37 - 10000) / 32768, the 16-bit value over its full
    // scale.
    EXPECT_EQ(x[1], (37 - 10000) / 32768.0);
}

} // namespace
