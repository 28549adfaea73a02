// The file writer's format, precision and rounding as a stream or a caller
// hands them over: a value outside an enumeration is refused (an unknown
// precision used to write whatever the buffer held before).

#include "WriterSetup.h"
#include "common/StreamPatch.h"
#include "files/SampleEncoder.h"

#include <gtest/gtest.h>

namespace {

TEST(WriterSettings, ValuesOutsideTheirListsAreRefused) {
    TSignalWrite w;
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetPrecision(prInt24);
    w.SetRounding(rnRound);
    // FileFormat, Precision, Rounding.
    EXPECT_EQ(ExpectEnumerationsChecked(w), 3);

    EXPECT_THROW(w.SetFileFormat(TFileFormat(11)), std::runtime_error);
    EXPECT_THROW(w.SetPrecision(TPrecision(11)), std::runtime_error);
    EXPECT_EQ(w.FileFormat(), ffWav);
    EXPECT_EQ(w.Precision(), prInt24);
    EXPECT_EQ(w.Rounding(), rnRound);
}

TEST(WriterSettings, ARefusedStreamLeavesTheFormatAsItWas) {
    // Found by the stream fuzzer: a stream naming a .wav file, refused for a
    // later value, left the derived format behind (restoring the old empty
    // name derives nothing, and the stored format was ignored).
    TSignalWrite w;
    const std::string before = SaveComponent(w);
    TSignalWrite other;
    other.SetFileName("take.wav");
    std::string bytes = SaveComponent(other);
    ASSERT_TRUE(PatchInteger(bytes, "Precision", 99));
    EXPECT_THROW(LoadComponent(w, bytes), std::runtime_error);
    EXPECT_EQ(w.FileFormat(), ffDat);
    EXPECT_EQ(SaveComponent(w), before);
}

TEST(WriterSettings, TheEncoderRefusesAnUnknownPrecision) {
    const double v[2] = {1, 2};
    uint8_t out[16] = {};
    EXPECT_THROW(EncodeSamples(v, 2, TPrecision(11), rnRound, out), std::runtime_error);
    EXPECT_THROW(PrecisionBytes(TPrecision(11)), std::runtime_error);
}

} // namespace
