/*
 * Checks FileFormatFromName against a table of names, the message it throws for names it cannot
 * map, and the byte size and WAV support of each listed precision; each row reports its own name
 * or precision when it fails.
 */
#include "files/FileFormat.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(FileFormat, ExtensionTable) {
    const struct {
        const char* Name;
        TFileFormat Format;
    } cases[] = {
        {"a.dat", ffDat},   {"a.sgl", ffSgl},
        {"a.bin", ffBin},   {"a.wav", ffWav},
        {"a.sfs", ffSfs},   {"a.asc", ffAsc},
        {"a.dbn", ffDbn},   {"a.dbl", ffDbl},
        {"a.raw", ffRaw},   {"a.pcm", ffPCM},
        {"a.txt", ffTxt},   {"/x/Take.WAV", ffWav},
        {"b.c.Txt", ffTxt}, {"/dir.wav/a.b.raw", ffRaw},
    };
    // Extensions match in any case, and only the part after the last dot of the file name counts,
    // so a dot in a folder name is ignored.
    for (const auto& c : cases)
        EXPECT_EQ(FileFormatFromName(c.Name), c.Format) << c.Name;
}

TEST(FileFormat, UnknownExtensionNamesIt) {
    const struct {
        const char* Name;
        const char* Message;
    } cases[] = {
        {"take.Mp3", "Unknown file file format extension: .Mp3"},
        {"take", "Unknown file file format extension: "},
        {"/dir.wav/take", "Unknown file file format extension: "},
    };
    for (const auto& c : cases) {
        try {
            FileFormatFromName(c.Name);
            ADD_FAILURE() << c.Name << " accepted";
        } catch (const std::runtime_error& e) {
            // The message quotes the extension as written, dot included, and has nothing after the
            // colon when the file name has no dot.
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(FileFormat, PrecisionBytesAndWavSupport) {
    const struct {
        TPrecision P;
        int Bytes;
        bool Wav;
    } cases[] = {
        {prDouble, 8, true},   {prSingle, 4, true}, {prInteger, 4, true},   {prCardinal, 4, false},
        {prSmallInt, 2, true}, {prWord, 2, false},  {prShortInt, 1, false}, {prByte, 1, true},
        {prMuLaw, 1, false},   {prALaw, 1, false},  {prInt24, 3, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrecisionBytes(c.P), c.Bytes) << "precision " << c.P;
        EXPECT_EQ(IsWavPrecision(c.P), c.Wav) << "precision " << c.P;
    }
}

} // namespace
