/*
 * Checks TSignalWrite's WAV output end to end. Each test sets a writer up with SetupWriter and
 * SetValues, then opens it, writes one or more blocks and closes it. The file is then read back
 * with ReadBytes to compare header fields, sample encoding and the trailing LIST chunk at fixed
 * offsets. The layout assumed throughout is a 68-byte header (RIFF, a 40-byte fmt chunk and the
 * data chunk's own header), then the samples, a pad byte when their count is odd, and a LIST/INFO
 * chunk holding ICRD and ISFT entries. Error tests capture the thrown text through MessageOf and
 * check the open state and whether a file exists afterwards.
 */
#include "TempDir.h"
#include "WriterSetup.h"
#include "common/FileSizeLimit.h"
#include "files/FileTime.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs f and returns the what() text of a thrown std::exception, or the marker (no error) when f
// returns normally; other exception types pass through to the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Appends exactly the four characters of a chunk identifier, with no terminating zero.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}
// Appends v least significant byte first, as RIFF sizes are stored; 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

TEST(WaveWrite, WorkedExampleByteForByte) {
    TTempDir dir;
    TSignalWrite w;
    SetupWriter(w, ffWav, prSmallInt);
    w.SetAuthorInfo("Acquisition");
    std::vector<double> v(32768);
    for (int i = 0; i < 32768; ++i)
        v[i] = (i * 37) % 65536 - 32768;
    SetValues(w, v);
    w.SetFileName(dir.File("take.wav"));
    w.OpenFile();
    w.WriteData();
    // The running total counts samples written since opening; closing resets it to 0, as checked
    // two lines below.
    EXPECT_EQ(w.TotalRecordLength(), 32768);
    w.CloseFile();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.TotalRecordLength(), 0);

    std::vector<uint8_t> e;
    PutTag(e, "RIFF");
    // The RIFF size is the whole file less its first 8 bytes: 65654 - 8.
    Put32(e, 65646);
    PutTag(e, "WAVE");
    PutTag(e, "fmt ");
    // The fmt chunk holds 18 defined bytes followed by 22 zero bytes, 40 in all.
    Put32(e, 40);
    const uint8_t fmt[18] = {0x01, 0x00, 0x01, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x88,
                             0x58, 0x01, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00};
    e.insert(e.end(), fmt, fmt + 18);
    e.insert(e.end(), 22, 0);
    PutTag(e, "data");
    // 32768 samples of 2 bytes each.
    Put32(e, 65536);
    for (double x : v) {
        // Each expected sample is the value as int16, written low byte first; the values are whole
        // numbers, so rounding leaves them unchanged.
        const uint16_t s = uint16_t(int16_t(x));
        e.push_back(uint8_t(s));
        e.push_back(uint8_t(s >> 8));
    }
    PutTag(e, "LIST");
    // 4 for INFO, 8 + 10 for ICRD with its text, 8 + 11 for ISFT with the author, and 1 pad byte
    // after that odd-length text: 42.
    Put32(e, 42);
    PutTag(e, "INFO");
    PutTag(e, "ICRD");
    // The date text comes from the OnGetDateText callback that SetupWriter installs; its length is
    // even, so no pad follows it.
    Put32(e, 10);
    const std::string date = "2024-05-17", author = "Acquisition";
    e.insert(e.end(), date.begin(), date.end());
    PutTag(e, "ISFT");
    // The entry size counts the 11 author characters but not the pad byte pushed after them.
    Put32(e, 11);
    e.insert(e.end(), author.begin(), author.end());
    e.push_back(0);
    // 12 + (8 + 40) + (8 + 65536) + (8 + 42) = 65654.
    ASSERT_EQ(e.size(), 65654u);

    const std::vector<uint8_t> b = ReadBytes(dir.File("take.wav"));
    ASSERT_EQ(b.size(), e.size());
    // ASSERT stops at the first mismatch and reports its offset, instead of flooding the output
    // with thousands of failures.
    for (std::size_t i = 0; i < e.size(); ++i)
        ASSERT_EQ(b[i], e[i]) << "first difference at offset " << i;
}

// Offsets past the "data" chunk, for a file with D sample bytes.
std::size_t ListOffset(uint32_t dataBytes) {
    // 68 header bytes, the samples, and one pad byte when their count is odd; 5 sample bytes put
    // LIST at 74.
    return 68 + dataBytes + (dataBytes & 1);
}

TEST(WaveWrite, HeaderFieldsPerPrecision) {
    // Align is bytes per sample times channels, and AvgBytes is 44100 times Align, so the stereo
    // 24-bit case gives 6 and 264600; Tag is 3 for the floating-point precisions and 1 for the
    // integer ones.
    const struct {
        TPrecision P;
        int Channels;
        uint16_t Tag, Bits, Align;
        uint32_t AvgBytes;
    } cases[] = {
        {prSmallInt, 1, 1, 16, 2, 88200}, {prInt24, 1, 1, 24, 3, 132300},
        {prInteger, 1, 1, 32, 4, 176400}, {prByte, 1, 1, 8, 1, 44100},
        {prSingle, 1, 3, 32, 4, 176400},  {prDouble, 1, 3, 64, 8, 352800},
        {prInt24, 2, 1, 24, 6, 264600},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TSignalWrite w;
        // A non-integral rate checks that the header stores it rounded.
        SetupWriter(w, ffWav, c.P, 44100.4, c.Channels);
        // Six values make whole frames for both one and two channels.
        SetValues(w, std::vector<double>(6, 1.0));
        w.SetFileName(dir.File("h.wav"));
        w.OpenFile();
        w.WriteData();
        w.CloseFile();
        const std::vector<uint8_t> b = ReadBytes(dir.File("h.wav"));
        SCOPED_TRACE("precision " + std::to_string(c.P) + " channels " +
                     std::to_string(c.Channels));
        EXPECT_EQ(LE16(b, 20), c.Tag);
        EXPECT_EQ(LE16(b, 22), c.Channels);
        EXPECT_EQ(LE32(b, 24), 44100u); // 44100.4 rounds to 44100
        EXPECT_EQ(LE32(b, 28), c.AvgBytes);
        EXPECT_EQ(LE16(b, 32), c.Align);
        EXPECT_EQ(LE16(b, 34), c.Bits);
        // The data size is 6 values at Bits/8 bytes each; every case gives an even size, so
        // ListOffset adds no pad.
        EXPECT_EQ(LE32(b, 64), 6u * c.Bits / 8);
        EXPECT_EQ(Tag(b, ListOffset(6u * c.Bits / 8)), "LIST");
        EXPECT_EQ(LE32(b, 4), b.size() - 8);
    }
}

TEST(WaveWrite, RoundingAndSaturationReachTheFile) {
    // With rnRound, halves go to the even neighbour (1.5 and 2.5 both give 2, -1.5 gives -2) and
    // out-of-range values clamp to the int16 limits; rnTrunc drops the fraction toward zero.
    const struct {
        TRounding R;
        std::vector<double> Values;
        std::vector<int16_t> Stored;
    } cases[] = {
        {rnRound, {40000.0, -40000.0, 1.5, 2.5, -1.5, 1000.0}, {32767, -32768, 2, 2, -2, 1000}},
        {rnTrunc, {1.9, -1.9}, {1, -1}},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        w.SetRounding(c.R);
        SetValues(w, c.Values);
        w.SetFileName(dir.File("r.wav"));
        w.OpenFile();
        w.WriteData();
        w.CloseFile();
        const std::vector<uint8_t> b = ReadBytes(dir.File("r.wav"));
        // Sample i sits at 68 + 2 * i, right after the data chunk header.
        for (std::size_t i = 0; i < c.Stored.size(); ++i)
            EXPECT_EQ(int16_t(LE16(b, 68 + 2 * i)), c.Stored[i])
                << "rounding " << c.R << " value " << c.Values[i];
    }
}

TEST(WaveWrite, BlocksEmptyDataAndPadding) {
    TTempDir dir;
    // two blocks in one "data" chunk, odd byte count padded before "LIST"
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prByte);
        w.SetAuthorInfo(""); // stores "Unknown"
        EXPECT_EQ(w.AuthorInfo(), "Unknown");
        w.SetFileName(dir.File("two.wav"));
        w.OpenFile();
        // Data is replaced before each WriteData call, and both blocks land in the same data
        // chunk.
        SetValues(w, {1, 2, 3});
        w.WriteData();
        SetValues(w, {-1, -2});
        w.WriteData();
        EXPECT_EQ(w.TotalRecordLength(), 5);
        // Both figures cover all samples written since opening: 5 samples at 44100 Hz.
        EXPECT_EQ(w.RecordLength(), 5);
        EXPECT_DOUBLE_EQ(w.RecordTime(), 5 / 44100.0);
        w.CloseFile();
        const std::vector<uint8_t> b = ReadBytes(dir.File("two.wav"));
        EXPECT_EQ(Tag(b, 60), "data");
        EXPECT_EQ(LE32(b, 64), 5u);
        const std::vector<uint8_t> samples(b.begin() + 68, b.begin() + 73);
        // prByte stores each value plus 128 as an unsigned byte: 1 becomes 129 and -1 becomes 127.
        EXPECT_EQ(samples, (std::vector<uint8_t>{129, 130, 131, 127, 126}));
        EXPECT_EQ(b[73], 0); // pad
        EXPECT_EQ(Tag(b, 74), "LIST");
        // "Unknown" is odd: ISFT 7 + pad
        EXPECT_EQ(LE32(b, 78), 4u + 8 + 10 + 8 + 7 + 1);
        // ISFT follows the LIST header (8), INFO (4) and the 18-byte ICRD entry, so it sits at
        // offset 104.
        EXPECT_EQ(Tag(b, 74 + 8 + 4 + 18), "ISFT");
        EXPECT_EQ(LE32(b, 74 + 8 + 4 + 18 + 4), 7u);
        EXPECT_EQ(b.back(), 0);
        // 104, plus 8 for ISFT's header, plus 8 for Unknown and its pad, gives 120.
        EXPECT_EQ(b.size(), 74u + 8 + 4 + 18 + 8 + 8);
    }
    // empty data: a valid file with a "data" chunk of size 0; an even author
    // text is followed by nothing
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        w.SetAuthorInfo("Even");
        SetValues(w, {});
        w.SetFileName(dir.File("empty.wav"));
        w.OpenFile();
        w.WriteData();
        w.CloseFile();
        const std::vector<uint8_t> b = ReadBytes(dir.File("empty.wav"));
        EXPECT_EQ(LE32(b, 64), 0u);
        EXPECT_EQ(Tag(b, 68), "LIST");
        // 4 for INFO, 18 for ICRD, and 12 for ISFT with its 4 characters and no pad.
        EXPECT_EQ(LE32(b, 72), 4u + 18 + 12);
        ASSERT_EQ(b.size(), 68u + 8 + 4 + 18 + 12);
        EXPECT_EQ(std::string(b.end() - 4, b.end()), "Even");
        EXPECT_EQ(LE32(b, 4), b.size() - 8);
    }
}

TEST(WaveWrite, RefusalsLeaveNoFileAndTheWriterClosed) {
    TTempDir dir;
    const std::string path = dir.File("no.wav");
    const std::string unsupported =
        "Unsupported wav format: Precision <> prDouble (64), prInteger "
        "(32), prSingle(32), prInt24 (24), prSmallInt (16),  prByte (8)!";
    // OpenFile refuses each of these precisions before any file is created.
    for (TPrecision p : {prWord, prCardinal, prShortInt, prMuLaw, prALaw}) {
        TSignalWrite w;
        SetupWriter(w, ffWav, p);
        w.SetFileName(path);
        EXPECT_EQ(MessageOf([&] { w.OpenFile(); }), unsupported) << "precision " << p;
        EXPECT_FALSE(w.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(path)) << "precision " << p;
    }
    TSignalWrite w;
    SetupWriter(w, ffWav, prSmallInt);
    // With no file name set, OpenFile raises without touching the disk.
    EXPECT_EQ(MessageOf([&] { w.OpenFile(); }), "FileName is not defined!");
    w.SetSamplingFrequency(0);
    w.SetFileName(path);
    // A zero sampling frequency is refused too; only the presence of a message is checked, not its
    // text.
    EXPECT_NE(MessageOf([&] { w.OpenFile(); }), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(path));
    w.SetSamplingFrequency(8000);
    // A path inside a directory that does not exist makes file creation fail.
    w.SetFileName(dir.File("missing-dir/x.wav"));
    EXPECT_EQ(MessageOf([&] { w.OpenFile(); }), "Error creating wave file!");
    EXPECT_FALSE(w.IsOpen());
}

TEST(WaveWrite, WriteDataErrors) {
    TTempDir dir;
    TSignalWrite w;
    SetupWriter(w, ffWav, prSmallInt, 8000, 2);
    w.SetFileName(dir.File("e.wav"));
    SetValues(w, {1, 2, 3});
    // Three values do not divide into 2 channels; this is refused even though no file is open yet.
    EXPECT_EQ(MessageOf([&] { w.WriteData(); }),
              "Input.Data.Length must be divisable with Input.ChannelCount!");
    SetValues(w, {1, 2});
    w.OpenFile();
    // Once the file is open, WriteData compares the precision with the 16 bits written into the
    // header at open.
    w.SetPrecision(prWord);
    EXPECT_EQ(MessageOf([&] { w.WriteData(); }),
              "Dynamics not supported WaveFormat.wBitsPerSample = 16");
    w.SetPrecision(prInteger); // a WAV precision, but not the header's
    EXPECT_EQ(MessageOf([&] { w.WriteData(); }),
              "Dynamics not supported WaveFormat.wBitsPerSample = 16");
    w.SetPrecision(prSmallInt);
    SetValues(w, {1, 2, 3, 4});
    // Complex data is refused; only the presence of a message is checked.
    w.Data().SetComplex(true);
    EXPECT_NE(MessageOf([&] { w.WriteData(); }), "(no error)");
    w.CloseFile();

    TSignalWrite noInput;
    // A writer with no input set.
    EXPECT_EQ(MessageOf([&] { noInput.WriteData(); }), "Input = nil!");

    TSignalWrite sgl;
    SetupWriter(sgl, ffSgl, prDouble);
    sgl.SetFileName(dir.File("x.sgl"));
    // The ffSgl format has no block-wise writing, and the refusal leaves the writer closed.
    EXPECT_EQ(MessageOf([&] { sgl.WriteData(); }), "Block save not supported for this FileFormat!");
    EXPECT_FALSE(sgl.IsOpen());
}

TEST(WaveWrite, FileNameAndActive) {
    TTempDir dir;
    TSignalWrite w;
    // The writer is its own input as in SetupWriter, but here the automatic file format stays on.
    w.SetInput(&w);
    // AutoFileFormat (on by default) follows the extension
    w.SetFileName(dir.File("a.WAV"));
    EXPECT_EQ(w.FileFormat(), ffWav);
    w.SetFileFormat(ffTxt); // ignored while automatic
    EXPECT_EQ(w.FileFormat(), ffWav);
    // An unknown extension raises and keeps the previous file name.
    EXPECT_EQ(MessageOf([&] { w.SetFileName(dir.File("a.mp3")); }),
              "Unknown file file format extension: .mp3");
    EXPECT_EQ(w.FileName(), dir.File("a.WAV"));

    w.SetPrecision(prSmallInt);
    w.SetSamplingFrequency(8000);
    SetValues(w, {1, 2, 3});
    w.OpenFile();
    w.WriteData();
    w.SetFileName(dir.File("a.WAV")); // same name: stays open
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.TotalRecordLength(), 3);
    w.SetFileName(dir.File("b.dbl")); // new name: the WAV file is finished
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.FileFormat(), ffDbl);
    const std::vector<uint8_t> b = ReadBytes(dir.File("a.WAV"));
    EXPECT_EQ(LE32(b, 4), b.size() - 8);
    // 3 samples at 2 bytes each.
    EXPECT_EQ(LE32(b, 64), 6u);

    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    EXPECT_EQ(w.FileFormat(), ffWav);
    w.SetAutoFileFormat(true); // derived again from the name
    EXPECT_EQ(w.FileFormat(), ffDbl);

    // an inactive writer writes nothing, not even opening the file
    w.SetActive(false);
    w.WriteData();
    EXPECT_FALSE(w.IsOpen());
    // b.dbl is never created, because no write opened it.
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.dbl")));

    // closing a closed writer only resets
    w.CloseFile();
    EXPECT_EQ(w.TotalRecordLength(), 0);
}

TEST(WaveWrite, DestroyingAnOpenWriterFinishesTheFile) {
    TTempDir dir;
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        SetValues(w, {5, 6, 7});
        w.SetFileName(dir.File("d.wav"));
        w.WriteData(); // opens on demand
        EXPECT_TRUE(w.IsOpen());
    }
    const std::vector<uint8_t> b = ReadBytes(dir.File("d.wav"));
    // Going out of scope while open completes the header sizes: 3 samples at 2 bytes.
    EXPECT_EQ(LE32(b, 4), b.size() - 8);
    EXPECT_EQ(LE32(b, 64), 6u);
}

// Writes that the system refuses: a full device, and a file size limit that
// lets the header through but not the samples or the trailing chunks.
TEST(WaveWrite, RefusedWritesRaiseAndClose) {
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        // Writes to /dev/full fail for lack of space, so not even the header can be written and
        // OpenFile raises.
        w.SetFileName("/dev/full");
        EXPECT_EQ(MessageOf([&] { w.OpenFile(); }), "Error creating wave file!");
        EXPECT_FALSE(w.IsOpen());
        // WriteData opens on demand and therefore raises the same message.
        EXPECT_EQ(MessageOf([&] { w.WriteData(); }), "Error creating wave file!");
    }
    TTempDir dir;
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        SetValues(w, std::vector<double>(1000, 3.0));
        w.SetFileName(dir.File("limit.wav"));
        // The limit holds while this object lives; 1024 bytes admit the 68-byte header but not
        // 1000 samples of 2 bytes.
        TFileSizeLimit limit(1024);
        w.OpenFile();
        EXPECT_EQ(MessageOf([&] { w.WriteData(); }), "Error writing wave file!");
        EXPECT_FALSE(w.IsOpen());
        EXPECT_EQ(w.TotalRecordLength(), 0);
        // The failed write already closed the writer and reset its totals, so this CloseFile does
        // not raise.
        EXPECT_EQ(MessageOf([&] { w.CloseFile(); }), "(no error)");
    }
    {
        TSignalWrite w;
        SetupWriter(w, ffWav, prSmallInt);
        SetValues(w, std::vector<double>(100, 3.0)); // 268 bytes before "LIST"
        w.SetFileName(dir.File("limit2.wav"));
        // 68 + 200 = 268 bytes fit under 280, but the LIST header (8), INFO (4) and the ICRD entry
        // do not, so the failure shows only at CloseFile.
        TFileSizeLimit limit(280);
        w.OpenFile();
        w.WriteData();
        EXPECT_EQ(MessageOf([&] { w.CloseFile(); }), "Error closing wav file!");
        EXPECT_FALSE(w.IsOpen());
    }
    {
        TSignalWrite w;
        SetupWriter(w, ffDbl, prDouble);
        w.SetFileName("/dev/full");
        SetValues(w, {1, 2});
        // For the ffDbl format, the error text includes the path.
        EXPECT_NE(MessageOf([&] { w.WriteData(); }).find("/dev/full"), std::string::npos);
        EXPECT_FALSE(w.IsOpen());
    }
}

TEST(WaveWrite, UpdateChainWritesTheInput) {
    TTempDir dir;
    TSignal source;
    source.SetChannelCount(2);
    source.Data().SetLength(4);
    for (int i = 0; i < 4; ++i)
        source.Data()[i] = 100 * (i + 1);
    source.SetSamplingFrequency(22050);
    TSignalWrite w;
    w.SetInput(&source);
    w.SetFileName(dir.File("chain.wav"));
    w.SetPrecision(prSmallInt);
    w.OnGetDateText = [] { return std::string("x"); };
    // The first Update copies the source's channel count and sampling frequency and writes its 4
    // values; the second writes them again.
    EXPECT_EQ(w.Update(), pipeOK);
    EXPECT_EQ(w.ChannelCount(), 2);
    EXPECT_EQ(w.SamplingFrequency(), 22050);
    EXPECT_EQ(w.Update(), pipeOK);
    EXPECT_EQ(w.TotalRecordLength(), 8);
    EXPECT_EQ(w.RecordLength(), 4);
    w.CloseFile();
    const std::vector<uint8_t> b = ReadBytes(dir.File("chain.wav"));
    EXPECT_EQ(LE16(b, 22), 2);
    EXPECT_EQ(LE32(b, 24), 22050u);
    // 8 values of 2 bytes each.
    EXPECT_EQ(LE32(b, 64), 16u);
    // The second block starts at 68 + 8; its value at index 3 is 400.
    EXPECT_EQ(int16_t(LE16(b, 68 + 8 + 6)), 400);
}

// The creation date in files is now, or SOURCE_DATE_EPOCH when that holds a
// whole number of seconds: runs on different days then write the same bytes.
TEST(FileTime, FollowsSourceDateEpochWhenItIsANumber) {
    const char* old = std::getenv("SOURCE_DATE_EPOCH");
    // The current value is kept so it can be restored at the end; an absent variable is later
    // unset rather than set to empty.
    const std::string kept = old ? old : "";
    // Fixed marks the texts FileTime must return as seconds; empty, non-numeric, negative and
    // overflowing texts fall back to the current time.
    struct TCase {
        const char* Value;
        bool Fixed;
    } cases[] = {{"1767225600", true}, {"0", true}, {"", false},
                 {"12x", false},       {"-5", false}, {"99999999999999999999999", false}};
    for (const TCase& c : cases) {
        setenv("SOURCE_DATE_EPOCH", c.Value, 1);
        // Taken before FileTime runs, so a fallback to the current time must be at least this.
        const std::time_t before = std::time(nullptr);
        const std::time_t t = FileTime();
        if (c.Fixed)
            EXPECT_EQ(t, std::atoll(c.Value)) << c.Value;
        else
            EXPECT_GE(t, before) << c.Value;
    }
    // The WAV's creation date follows it when no date text is given.
    TTempDir dir;
    setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
    // UTC makes the date text in the file independent of the machine's time zone; tzset makes the
    // C time functions pick up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    TVec v;
    v.SetLength(4);
    TSignalWrite w;
    // No OnGetDateText is set, so the creation date comes from FileTime.
    w.SetInput(&w);
    w.SetData(&v);
    w.SetFileName(dir.File("dated.wav"));
    w.OpenFile();
    w.WriteData();
    w.CloseFile();
    const std::vector<uint8_t> b = ReadBytes(dir.File("dated.wav"));
    // std::end of the literal points past its terminating zero; the - 1 drops that zero so only
    // the ten characters are searched.
    EXPECT_NE(std::search(b.begin(), b.end(), std::begin("2026-01-01"), std::end("2026-01-01") - 1),
              b.end());
    if (old)
        setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
}

} // namespace
