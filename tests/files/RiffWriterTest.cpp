/*
 * Exercises the RIFF writer: chunks are opened with CreateChunk, filled with Write and closed with
 * Ascend innermost first, which patches each size into the file and into the chunk struct and pads
 * odd data with one byte. Open and write failures throw std::runtime_error, and Abort leaves the
 * writer closed.
 */
#include "files/RiffWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(RiffWriter, NestedChunksArePatchedAndPadded) {
    TTempDir dir;
    const std::string path = dir.File("t.riff");
    TRiffWriter w;
    w.Create(path);
    TRiffChunk riff{FourCC("RIFF"), 0, FourCC("TEST")};
    w.CreateChunk(riff);
    TRiffChunk odd{FourCC("odd ")};
    w.CreateChunk(odd);
    w.Write("abc", 3);
    w.Ascend(odd);
    TRiffChunk list{FourCC("LIST"), 0, FourCC("INFO")};
    w.CreateChunk(list);
    TRiffChunk even{FourCC("even")};
    w.CreateChunk(even);
    w.Write("wxyz", 4);
    w.Ascend(even);
    w.Ascend(list);
    w.Ascend(riff);
    w.Close();

    const std::vector<uint8_t> b = ReadBytes(path);
    // RIFF head 12 + odd 8+3+1 + LIST 12 + even 8+4
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    // 40 is the file's 48 bytes less the 8 of the RIFF tag and its size field.
    EXPECT_EQ(LE32(b, 4), 40u);
    EXPECT_EQ(Tag(b, 8), "TEST");
    EXPECT_EQ(Tag(b, 12), "odd ");
    EXPECT_EQ(LE32(b, 16), 3u); // the pad is not counted in the chunk itself
    // The pad byte sits at offset 23, right after the three data bytes at offsets 20 to 22.
    EXPECT_EQ(b[23], 0);
    EXPECT_EQ(Tag(b, 24), "LIST");
    // LIST counts its INFO type (4) plus the whole even chunk (8 + 4), which gives 16.
    EXPECT_EQ(LE32(b, 28), 16u);
    EXPECT_EQ(Tag(b, 32), "INFO");
    EXPECT_EQ(Tag(b, 36), "even");
    EXPECT_EQ(LE32(b, 40), 4u);
    EXPECT_EQ(riff.Size, 40u);
    EXPECT_EQ(odd.Size, 3u);
    EXPECT_FALSE(riff.Dirty);
}

TEST(RiffWriter, FailuresRaise) {
    TRiffWriter w;
    EXPECT_THROW(w.Create("/nonexistent-dir/x.wav"), std::runtime_error);
    EXPECT_FALSE(w.IsOpen());

    // a full device takes the open but refuses every byte
    w.Create("/dev/full");
    TRiffChunk riff{FourCC("RIFF"), 0, FourCC("WAVE")};
    try {
        w.CreateChunk(riff);
        ADD_FAILURE() << "write to /dev/full passed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
    w.Abort();
    EXPECT_FALSE(w.IsOpen());
}

} // namespace
