// Captures of more than two channels (one force, several responses) as WAV:
// extensible headers that libsndfile, sox and our own reader take, in every
// recorded sample format, while one and two channels keep their old bytes.

#include "TempDir.h"
#include "files/CaptureWav.h"
#include "files/WavReader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct TFormat {
    int Bits;
    bool Float;
    int Subtype; // libsndfile's name for it
    const char* SoxEncoding;
};

const TFormat kFormats[] = {
    {16, false, SF_FORMAT_PCM_16, "Signed Integer PCM"},
    {24, false, SF_FORMAT_PCM_24, "Signed Integer PCM"},
    {32, false, SF_FORMAT_PCM_32, "Signed Integer PCM"},
    {32, true, SF_FORMAT_FLOAT, "Floating Point PCM"},
};

constexpr int kFrames = 16;
constexpr int kRate = 48000;

// Raw units per percent of full scale, as the recorder's scale factor.
double ScaleFactor(const TFormat& f) {
    return f.Float ? 100.0 : 100.0 / std::ldexp(1.0, f.Bits - 1);
}

// Channel c, frame i in raw units: different on every channel and frame,
// alternating in sign, whole steps of an integer format.
double Raw(const TFormat& f, int c, int i) {
    const double fraction = ((c + 1) * 0.02 + i * 0.01) * (i % 2 ? -1 : 1);
    return f.Float ? double(float(fraction))
                   : std::nearbyint(fraction * std::ldexp(1.0, f.Bits - 1));
}

// The capture in percent of full scale, written as the recorder writes it.
std::string WriteCapture(const TTempDir& dir, const TFormat& f, int channels) {
    std::vector<TVec> data(channels);
    std::vector<const TVec*> pointers;
    for (int c = 0; c < channels; ++c) {
        data[c].SetLength(kFrames);
        for (int i = 0; i < kFrames; ++i)
            data[c][i] = Raw(f, c, i) * ScaleFactor(f);
        pointers.push_back(&data[c]);
    }
    const std::string path = dir.File(std::to_string(channels) + "ch" + std::to_string(f.Bits) +
                                      (f.Float ? "f" : "i") + ".wav");
    WriteCaptureWav(path, pointers, ScaleFactor(f), f.Bits, kRate, f.Float);
    return path;
}

std::string Name(const TFormat& f, int channels) {
    return std::to_string(channels) + " channels of " + std::to_string(f.Bits) +
           (f.Float ? "-bit float" : "-bit integer");
}

TEST(MultiChannelWav, LibsndfileAndOurReaderReadBackEveryChannel) {
    TTempDir dir;
    for (const TFormat& f : kFormats)
        for (int channels : {3, 4, 8}) {
            SCOPED_TRACE(Name(f, channels));
            const std::string path = WriteCapture(dir, f, channels);

            // The extensible format chunk, field by field.
            const std::vector<uint8_t> b = ReadBytes(path);
            EXPECT_EQ(LE32(b, 16), 40u);
            EXPECT_EQ(LE16(b, 20), 0xFFFE);
            EXPECT_EQ(LE16(b, 22), channels);
            EXPECT_EQ(LE16(b, 32), channels * f.Bits / 8);
            EXPECT_EQ(LE16(b, 36), 22);     // cbSize
            EXPECT_EQ(LE16(b, 38), f.Bits); // valid bits
            EXPECT_EQ(LE32(b, 40), 0u);     // no speaker positions
            EXPECT_EQ(LE16(b, 44), f.Float ? 3 : 1);
            const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            EXPECT_TRUE(std::equal(tail, tail + 14, b.begin() + 46));

            SF_INFO info{};
            SNDFILE* s = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(s, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.channels, channels);
            EXPECT_EQ(info.samplerate, kRate);
            EXPECT_EQ(info.frames, kFrames);
            EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
            EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, f.Subtype);
            sf_command(s, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
            std::vector<double> back(size_t(kFrames) * channels);
            EXPECT_EQ(sf_readf_double(s, back.data(), kFrames), kFrames);
            sf_close(s);
            TWavReader ours;
            ours.Open(path);
            std::vector<double> fractions(back.size());
            EXPECT_EQ(ours.ReadFrames(fractions.data(), kFrames), kFrames);
            const double full = f.Float ? 1.0 : std::ldexp(1.0, f.Bits - 1);
            for (int i = 0; i < kFrames; ++i)
                for (int c = 0; c < channels; ++c) {
                    const size_t k = size_t(i) * channels + c;
                    EXPECT_EQ(back[k], Raw(f, c, i)) << "channel " << c << " frame " << i;
                    EXPECT_EQ(fractions[k] * full, Raw(f, c, i))
                        << "channel " << c << " frame " << i;
                }
        }
}

TEST(MultiChannelWav, SoxReadsEveryChannel) {
    int rc = std::system("command -v sox >/dev/null 2>&1");
    if (rc != 0) GTEST_SKIP() << "sox is not installed (scripts/deps.sh test installs it)";
    TTempDir dir;
    for (const TFormat& f : kFormats)
        for (int channels : {3, 4, 8}) {
            SCOPED_TRACE(Name(f, channels));
            const std::string path = WriteCapture(dir, f, channels);
            const std::string errors = dir.File("sox.err");
            const std::string info =
                RunCommand("(sox --i -c " + path + " && sox --i -s " + path + " && sox --i -b " +
                               path + " && sox --i -e " + path + ") 2>" + errors,
                           rc);
            ASSERT_EQ(rc, 0) << info;
            EXPECT_EQ(info, std::to_string(channels) + "\n" + std::to_string(kFrames) + "\n" +
                                std::to_string(f.Bits) + "\n" + f.SoxEncoding + "\n");
            // sox looks for a second extension size behind the extensible
            // part of any float file, libsndfile's own included, and says so;
            // nothing else may be said.
            const std::vector<uint8_t> said = ReadBytes(errors);
            std::string rest(said.begin(), said.end());
            const std::string quirk =
                "sox WARN wav: wave header missing extended part of fmt chunk\n";
            if (f.Float)
                for (size_t at; (at = rest.find(quirk)) != std::string::npos;)
                    rest.erase(at, quirk.size());
            EXPECT_EQ(rest, "");
            // sox works in 32-bit integers: integers move to the top bits,
            // floats are scaled by 2^31.
            const std::string raw = dir.File("out.raw");
            const std::string out =
                RunCommand("sox " + path + " -t raw -e signed -b 32 " + raw + " 2>&1", rc);
            ASSERT_EQ(rc, 0) << out;
            const std::vector<uint8_t> b = ReadBytes(raw);
            ASSERT_EQ(b.size(), 4u * kFrames * channels);
            for (int i = 0; i < kFrames; ++i)
                for (int c = 0; c < channels; ++c) {
                    const double got = int32_t(LE32(b, 4 * (size_t(i) * channels + c)));
                    const double want =
                        Raw(f, c, i) * (f.Float ? 2147483648.0 : std::ldexp(1.0, 32 - f.Bits));
                    EXPECT_NEAR(got, want, f.Float ? 1.0 : 0.0)
                        << "channel " << c << " frame " << i;
                }
        }
}

TEST(MultiChannelWav, OneAndTwoChannelsKeepTheirBytes) {
    // Force on the right, as two-channel captures have always been written:
    // the plain 40-byte format chunk (its extension zero) and the frames
    // response first.
    TTempDir dir;
    TVec force, response;
    force.SetLength(3);
    response.SetLength(3);
    const double scale = 100.0 / 8388608.0; // 24 bits
    for (int i = 0; i < 3; ++i) {
        force[i] = (i + 1) * 1000 * scale;
        response[i] = -(i + 1) * 7 * scale;
    }
    const std::string path = dir.File("two.wav");
    WriteCaptureWav(path, {&response, &force}, scale, 24, 48000);
    const std::vector<uint8_t> b = ReadBytes(path);
    // clang-format off
    const std::vector<uint8_t> head = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 40, 0, 0, 0,
        1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0x65, 0x04, 0, 6, 0, 24, 0, 0, 0, // cbSize 0
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 22 zero bytes
        'd', 'a', 't', 'a', 18, 0, 0, 0,
        0xF9, 0xFF, 0xFF, 0xE8, 0x03, 0x00,  // -7, 1000
        0xF2, 0xFF, 0xFF, 0xD0, 0x07, 0x00,  // -14, 2000
        0xEB, 0xFF, 0xFF, 0xB8, 0x0B, 0x00}; // -21, 3000
    // clang-format on
    ASSERT_GE(b.size(), head.size());
    for (size_t i = 0; i < head.size(); ++i) {
        if (i >= 4 && i < 8) continue; // the RIFF size, checked below
        ASSERT_EQ(b[i], head[i]) << "first difference at offset " << i;
    }
    EXPECT_EQ(LE32(b, 4), b.size() - 8);

    // One and two channels stay plain PCM or float in every format.
    for (const TFormat& f : kFormats)
        for (int channels : {1, 2}) {
            SCOPED_TRACE(Name(f, channels));
            const std::vector<uint8_t> c = ReadBytes(WriteCapture(dir, f, channels));
            EXPECT_EQ(LE16(c, 20), f.Float ? 3 : 1);
            EXPECT_TRUE(
                std::all_of(c.begin() + 36, c.begin() + 60, [](uint8_t x) { return x == 0; }));
        }
}

TEST(MultiChannelWav, ThirtyTwoChannelsAreReadAndNoMore) {
    TTempDir dir;
    const TFormat& f = kFormats[0];
    TWavReader r;
    r.Open(WriteCapture(dir, f, 32));
    EXPECT_EQ(r.Channels(), 32);
    std::vector<int32_t> frame(32 * kFrames);
    ASSERT_EQ(r.ReadFramesInt32(frame.data(), kFrames), kFrames);
    EXPECT_EQ(frame[31 + 32 * 5], int32_t(Raw(f, 31, 5)) * 65536);
    EXPECT_THROW(r.Open(WriteCapture(dir, f, 33)), std::runtime_error);
}

} // namespace
