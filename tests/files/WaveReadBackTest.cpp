// Every WAV precision read back by two independent readers: libsndfile and sox.

#include "TempDir.h"
#include "WriterSetup.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// Each writer precision paired with the bits per sample and sample kind that a reader should find
// in its file.
struct TCase {
    TPrecision P;
    int Bits;
    bool Float;
};

const TCase kCases[] = {
    {prByte, 8, false},     {prSmallInt, 16, false}, {prInt24, 24, false},
    {prInteger, 32, false}, {prSingle, 32, true},    {prDouble, 64, true},
};

// Full-scale fractions; integer formats store them in steps of their format.
const double kFractions[] = {0.0, 0.5, -0.5, 0.25, -1.0, 0.999, 0.1234, -0.777, 0.03125, -0.0625};
// Ten fractions over two channels make five frames per file.
constexpr int kChannels = 2;
constexpr int kRate = 48000;

// For 8 bits the scale is 128, so 0.999 becomes 127.872, rounds to 128 and is clipped to 127. For
// 16 bits 0.1234 × 32768 = 4043.5712 rounds to 4044.
std::vector<double> ValuesFor(const TCase& c) {
    std::vector<double> v;
    // Float formats keep the fractions as they are, while integer formats store whole steps of
    // 2^(bits-1) per full scale.
    const double scale = c.Float ? 1.0 : std::ldexp(1.0, c.Bits - 1);
    for (double f : kFractions)
        v.push_back(std::nearbyint(f * scale * 1e6) / 1e6);
    // integer formats: whole steps, the top value clipped to the format's maximum
    if (!c.Float)
        for (double& x : v)
            x = std::min(std::nearbyint(x), scale - 1);
    return v;
}

// The file is named after the precision's number, so each case gets its own file in the folder.
// The writer is set up, given the values and a name, then opened, written and closed in that
// sequence.
std::string WriteCase(const TTempDir& dir, const TCase& c, const std::vector<double>& v) {
    std::string name = std::to_string(c.P);
    name += ".wav";
    const std::string path = dir.File(name);
    TSignalWrite w;
    SetupWriter(w, ffWav, c.P, kRate, kChannels);
    SetValues(w, v);
    w.SetFileName(path);
    w.OpenFile();
    w.WriteData();
    w.CloseFile();
    return path;
}

TEST(WaveReadBack, Libsndfile) {
    TTempDir dir;
    for (const TCase& c : kCases) {
        const std::vector<double> v = ValuesFor(c);
        const std::string path = WriteCase(dir, c, v);
        SCOPED_TRACE("precision " + std::to_string(c.P));
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, kRate);
        EXPECT_EQ(info.channels, kChannels);
        // Ten values over two channels give 5 frames.
        EXPECT_EQ(info.frames, sf_count_t(v.size() / kChannels));
        // With normalisation off, libsndfile returns integer files in their own units, so they
        // compare directly with v.
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        std::vector<double> back(v.size());
        EXPECT_EQ(sf_read_double(f, back.data(), sf_count_t(back.size())), sf_count_t(v.size()));
        sf_close(f);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // without normalisation libsndfile reports integer files in their own units
            const double expected = c.P == prSingle ? double(float(v[i])) : v[i];
            EXPECT_EQ(back[i], expected) << "value " << i << " written " << v[i];
        }
    }
}

TEST(WaveReadBack, Sox) {
    TTempDir dir;
    for (const TCase& c : kCases) {
        const std::vector<double> v = ValuesFor(c);
        const std::string path = WriteCase(dir, c, v);
        SCOPED_TRACE("precision " + std::to_string(c.P));
        int rc;
        // The four queries print rate, channels, samples per channel and bits, one per line. The
        // && chain makes rc non-zero if any of them fails.
        const std::string info =
            RunCommand("sox --i -r " + path + " && sox --i -c " + path + " && sox --i -s " + path +
                           " && sox --i -b " + path + " 2>&1",
                       rc);
        ASSERT_EQ(rc, 0) << info;
        EXPECT_EQ(info, std::to_string(kRate) + "\n" + std::to_string(kChannels) + "\n" +
                            std::to_string(v.size() / kChannels) + "\n" + std::to_string(c.Bits) +
                            "\n");
        // sox works in 32-bit integers: integer samples move to the top bits,
        // floats are scaled by 2^31
        const std::string raw = dir.File("out.raw");
        // Converting to raw signed 32-bit puts every format on one scale that can be compared
        // value by value.
        RunCommand("sox " + path + " -t raw -e signed -b 32 " + raw + " 2>&1", rc);
        ASSERT_EQ(rc, 0);
        const std::vector<uint8_t> b = ReadBytes(raw);
        ASSERT_EQ(b.size(), 4 * v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double back = int32_t(LE32(b, 4 * i));
            const double stored = c.P == prSingle ? double(float(v[i])) : v[i];
            // For example, 16-bit -32768 × 2^16 = INT32_MIN and float 0.5 × 2^31 = 2^30. A float
            // at +1.0 would exceed the range, hence the clamp, and floats get one unit of
            // tolerance for rounding.
            const double expected = c.Float ? std::min(stored * 2147483648.0, 2147483647.0)
                                            : stored * std::ldexp(1.0, 32 - c.Bits);
            EXPECT_NEAR(back, expected, c.Float ? 1.0 : 0.0)
                << "value " << i << " written " << v[i];
        }
    }
}

} // namespace

namespace {

// A 16-bit file with no values must still have a valid header: 0 frames, the two channels kept,
// and sox counting 0 samples.
TEST(WaveReadBack, EmptyFileIsValid) {
    TTempDir dir;
    const std::string path = WriteCase(dir, kCases[1], {});
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 0);
    EXPECT_EQ(info.channels, kChannels);
    sf_close(f);
    int rc;
    const std::string samples = RunCommand("sox --i -s " + path + " 2>&1", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(samples, "0\n");
}

} // namespace
