/*
 * Checks EncodeSamples, which turns doubles into stored samples of a chosen precision and rounding
 * mode. The tests cover ties to even, saturation at each type's limits, the 128 offset of unsigned
 * bytes, three-byte little-endian 24-bit samples, exact float and double copies, and G.711
 * companding. Most checks decode one stored sample back to an integer. The companding check has
 * sox expand the codes and compares the results within a tolerance.
 */
#include "files/SampleEncoder.h"
#include "TempDir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The stored value, decoded as the integer the file holds.
int64_t EncodeOne(double v, TPrecision p, TRounding r) {
    // Zeroed, and wide enough for any precision the table uses.
    uint8_t b[8] = {};
    EncodeSamples(&v, 1, p, r, b);
    switch (p) {
    case prInteger: {
        int32_t x;
        std::memcpy(&x, b, 4);
        return x;
    }
    case prCardinal: {
        uint32_t x;
        std::memcpy(&x, b, 4);
        return x;
    }
    case prSmallInt: {
        int16_t x;
        std::memcpy(&x, b, 2);
        return x;
    }
    case prWord: {
        uint16_t x;
        std::memcpy(&x, b, 2);
        return x;
    }
    case prShortInt:
        return int8_t(b[0]);
    case prInt24:
        // The three bytes go to the top of a 32-bit word, and a signed shift right by 8 restores
        // the sign: FE FF FF becomes 0xFFFFFE00, then -2.
        return int32_t(uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24) >> 8;
    // The one-byte precisions in the table (prByte and both laws) are read without sign.
    default:
        return b[0];
    }
}

// Ties go to even, so 2.5 and -2.5 give 2 and -2; 32767.5 would round to 32768 but is held at
// 32767. NaN stores 0, and -infinity stores the type's minimum. For prByte, 1.5 → 2 + 128 = 130.
TEST(SampleEncoder, RoundingAndSaturation) {
    const double nan = std::nan("");
    const struct {
        TPrecision P;
        TRounding R;
        double Value;
        // int64_t holds both the unsigned 32-bit maximum 4294967295 and the signed minimum
        // -2147483648.
        int64_t Stored;
    } cases[] = {
        {prSmallInt, rnRound, 1000.0, 1000},
        {prSmallInt, rnRound, 40000.0, 32767},
        {prSmallInt, rnRound, -40000.0, -32768},
        {prSmallInt, rnRound, 1.5, 2},
        {prSmallInt, rnRound, 2.5, 2},
        {prSmallInt, rnRound, -1.5, -2},
        {prSmallInt, rnRound, -2.5, -2},
        {prSmallInt, rnTrunc, 1.9, 1},
        {prSmallInt, rnTrunc, -1.9, -1},
        {prSmallInt, rnRound, 32767.5, 32767},
        {prSmallInt, rnRound, nan, 0},
        {prSmallInt, rnRound, 1e300, 32767},
        // single precision first: 1.4999999999 is the float 1.5, a tie that goes to 2
        {prSmallInt, rnRound, 1.4999999999, 2},
        {prSmallInt, rnRound, 2.5000000001, 2},
        // 32-bit rounds the double itself: no bits of a 32-bit sample are lost
        {prInteger, rnRound, 1.4999999999, 1},
        {prInteger, rnRound, 2147483000.6, 2147483001},
        {prInteger, rnRound, 3e9, 2147483647},
        {prInteger, rnRound, -3e9, -2147483648LL},
        {prInteger, rnTrunc, -7.9, -7},
        {prInteger, rnRound, -std::numeric_limits<double>::infinity(), -2147483648LL},
        {prInt24, rnRound, 8388606.5, 8388606},
        {prInt24, rnRound, 8388607.4, 8388607},
        {prInt24, rnRound, 1e10, 8388607},
        {prInt24, rnRound, -1e10, -8388608},
        {prInt24, rnRound, -1.0, -1},
        {prInt24, rnTrunc, -100.99, -100},
        // unsigned 8-bit is offset by 128
        {prByte, rnRound, 0.0, 128},
        {prByte, rnRound, -128.0, 0},
        {prByte, rnRound, 127.0, 255},
        {prByte, rnRound, -0.5, 128},
        {prByte, rnRound, 0.5, 128},
        {prByte, rnRound, 1.5, 130},
        {prByte, rnRound, 300.0, 255},
        {prByte, rnRound, -300.0, 0},
        {prByte, rnTrunc, -0.7, 127},
        {prCardinal, rnRound, -5.0, 0},
        {prCardinal, rnRound, 5e9, 4294967295LL},
        {prWord, rnRound, 65535.4, 65535},
        {prWord, rnRound, -1.0, 0},
        {prShortInt, rnRound, -200.0, -128},
        {prShortInt, rnTrunc, 126.9, 126},
        // G.711 codes of silence and both full-scale ends
        {prMuLaw, rnRound, 0.0, 0xFF},
        {prMuLaw, rnRound, 32767.0, 0x80},
        {prMuLaw, rnRound, -32768.0, 0x00},
        {prALaw, rnRound, 0.0, 0xD5},
        {prALaw, rnRound, 32767.0, 0xAA},
        {prALaw, rnRound, -32768.0, 0x2A},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeOne(c.Value, c.P, c.R), c.Stored)
            << "precision " << c.P << " rounding " << c.R << " value " << c.Value;
}

// The output arrays are read back directly; even with rnTrunc, each float equals a plain cast of
// its double and each double is unchanged.
TEST(SampleEncoder, FloatsAreStoredExactly) {
    const double v[3] = {0.1, -1e30, 12345.678};
    float f[3];
    EncodeSamples(v, 3, prSingle, rnTrunc, reinterpret_cast<uint8_t*>(f));
    double d[3];
    EncodeSamples(v, 3, prDouble, rnTrunc, reinterpret_cast<uint8_t*>(d));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i], static_cast<float>(v[i]));
        EXPECT_EQ(d[i], v[i]);
    }
}

TEST(SampleEncoder, Int24IsThreeBytesLittleEndian) {
    const double v[2] = {0x123456, -2};
    uint8_t b[7] = {0, 0, 0, 0, 0, 0, 0xEE}; // guard past the end
    EncodeSamples(v, 2, prInt24, rnRound, b);
    // 0x123456 comes out low byte first and -2 as FE FF FF, and the seventh byte stays 0xEE, so
    // two samples take exactly six bytes.
    const uint8_t expected[7] = {0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xEE};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(b[i], expected[i]) << "byte " << i;
}

// sox decodes our G.711 bytes back to within the quantisation step of the law.
TEST(SampleEncoder, CompandedSamplesDecodeNearTheirValue) {
    std::vector<double> v;
    // Every 97th value from -32768 to 32767, 676 samples spread over the 16-bit range.
    for (int x = -32768; x <= 32767; x += 97)
        v.push_back(x);
    TTempDir dir;
    for (TPrecision p : {prMuLaw, prALaw}) {
        std::vector<uint8_t> enc(v.size());
        EncodeSamples(v.data(), static_cast<int>(v.size()), p, rnRound, enc.data());
        const std::string in = dir.File("in.raw"), out = dir.File("out.raw");
        FILE* f = fopen(in.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(enc.data(), 1, enc.size(), f);
        fclose(f);
        int rc;
        // sox reads the codes as 8 kHz mono raw bytes of the law and writes signed 16-bit raw; its
        // exit status must be 0.
        RunCommand(std::string("sox -t raw -r 8000 -c 1 -e ") +
                       (p == prMuLaw ? "mu-law" : "a-law") + " -b 8 " + in +
                       " -t raw -e signed -b 16 " + out + " 2>&1",
                   rc);
        ASSERT_EQ(rc, 0);
        const std::vector<uint8_t> dec = ReadBytes(out);
        ASSERT_EQ(dec.size(), 2 * v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const int back = int16_t(LE16(dec, 2 * i));
            // The allowed error grows with magnitude, |v|/16 + 16: it is 16 near zero and 1040 at
            // v = 16384.
            EXPECT_LE(std::abs(back - v[i]), std::abs(v[i]) / 16 + 16)
                << (p == prMuLaw ? "mu-law" : "A-law") << " value " << v[i] << " decoded " << back;
        }
    }
}

} // namespace
