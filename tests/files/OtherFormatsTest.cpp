/*
 * Checks the files the signal writer leaves for its non-WAV formats by comparing each whole file
 * with a buffer built from typed values or text. A writer is set up through the shared helpers,
 * named, opened, fed blocks with WriteData or WriteRecord, and closed. The expected headers show
 * that closing patches the length and duration fields to what was written. Further tests cover a
 * record announced but left empty, appending to an existing file, and complex values.
 */
#include "TempDir.h"
#include "WriterSetup.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Lays the values end to end, sizeof(T) bytes each, in the host's byte order, so the expected
// binary files are built in that order.
template <typename T> std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    std::size_t at = 0;
    for (T v : values) {
        std::memcpy(b.data() + at, &v, sizeof(T));
        at += sizeof(T);
    }
    return b;
}

// Joins the parts in the given order, for example a header and its data, into one expected file.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> b;
    for (const auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

std::vector<uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Two blocks {1.5, -2.25} and {3, 4.75, -0.5, 6}, written at 100 Hz, then closed.
std::vector<uint8_t> WriteTwoBlocks(const TTempDir& dir, TFileFormat format, TPrecision p,
                                    int channels = 1, const char* reFormat = "") {
    // Every case reuses this one name, and the comparison expects the file to hold only the
    // current case's output.
    const std::string path = dir.File("out");
    TSignalWrite w;
    SetupWriter(w, format, p, 100, channels);
    // The pattern is set before the file is opened: asc with "0.0#" writes 3 as 3.0, while txt
    // with an empty pattern writes 3.
    w.SetReFormat(reFormat);
    w.SetFileName(path);
    w.OpenFile();
    SetValues(w, {1.5, -2.25});
    w.WriteData();
    SetValues(w, {3, 4.75, -0.5, 6});
    w.WriteData();
    // The total counts values over both blocks, 2 + 4 = 6, which is the length the patched headers
    // below expect.
    EXPECT_EQ(w.TotalRecordLength(), 6);
    w.CloseFile();
    return ReadBytes(path);
}

TEST(OtherFormats, BlockWrittenFiles) {
    TTempDir dir;
    const auto doubles = Bytes<double>({1.5, -2.25, 3, 4.75, -0.5, 6});
    // 1.5 → 2, -2.25 → -2 and 4.75 → 5, while -0.5 → 0 is a tie that goes to the even integer
    // rather than away from zero.
    const auto shorts = Bytes<int16_t>({2, -2, 3, 5, 0, 6}); // rounded, ties to even
    const struct {
        const char* Name;
        TFileFormat Format;
        TPrecision P;
        int Channels;
        const char* ReFormat;
        std::vector<uint8_t> Expected;
    } cases[] = {
        // header patched on close to the values written: length, rate, precision, complex, channels
        {"dat double", ffDat, prDouble, 1, "",
         Cat({Bytes<int32_t>({6}), Bytes<double>({100.0}), Bytes<int32_t>({0, 0, 1}), doubles})},
        {"dat smallint", ffDat, prSmallInt, 2, "",
         Cat({Bytes<int32_t>({6}), Bytes<double>({100.0}), Bytes<int32_t>({4, 0, 2}), shorts})},
        // length and duration
        {"bin", ffBin, prDouble, 1, "",
         Cat({Bytes<int32_t>({6}), Bytes<float>({0.06f}),
              Bytes<float>({1.5f, -2.25f, 3.f, 4.75f, -0.5f, 6.f})})},
        {"dbn", ffDbn, prDouble, 1, "",
         Cat({Bytes<int32_t>({6}), Bytes<double>({6 / 100.0}), doubles})},
        {"dbl", ffDbl, prSmallInt, 1, "", doubles},
        {"raw", ffRaw, prSmallInt, 1, "", shorts},
        {"pcm",
         ffPCM,
         prInt24,
         1,
         "",
         {2, 0, 0, 0xFE, 0xFF, 0xFF, 3, 0, 0, 5, 0, 0, 0, 0, 0, 6, 0, 0}},
        // time of each value (continuing over blocks) and the value
        {"asc", ffAsc, prDouble, 1, "0.0#",
         Text("0\t1.5\n0.01\t-2.25\n0.02\t3.0\n0.03\t4.75\n0.04\t-0.5\n0.05\t6.0\n")},
        {"txt", ffTxt, prDouble, 2, "", Text("1.5\t-2.25\n3\t4.75\n-0.5\t6\n")},
        // saved on close, length and duration lines patched to the whole file
        {"sfs", ffSfs, prDouble, 1, "0.00",
         Text("6\n0.06\n\n1.50\n-2.25\n3.00\n4.75\n-0.50\n6.00\n")},
    };
    // Durations are length over rate: 6 values at 100 Hz give 0.06, stored as a float by bin and
    // as a double by dbn.
    for (const auto& c : cases) {
        EXPECT_EQ(WriteTwoBlocks(dir, c.Format, c.P, c.Channels, c.ReFormat), c.Expected) << c.Name;
    }
}

// An sgl record is text: length 3, duration 0.003 for 3 values at 1000 Hz, the values joined by
// semicolons in the 15-digit general form, then an empty line.
TEST(OtherFormats, SglRecordsAndHeaderOnlyRecords) {
    TTempDir dir;
    TSignalWrite w;
    SetupWriter(w, ffSgl, prDouble, 1000);
    w.SetFileName(dir.File("a.sgl"));
    SetValues(w, {0.1, -2, 1.0 / 3});
    w.WriteRecord();
    EXPECT_EQ(w.TotalRecordLength(), 3);
    w.CloseFile();
    const std::vector<uint8_t> b = ReadBytes(dir.File("a.sgl"));
    EXPECT_EQ(std::string(b.begin(), b.end()), "3\n0.003\n0.1;-2;0.333333333333333\n\n");

    // A second header first patches the record before it.
    TSignalWrite r;
    // Four values at 10 Hz, so the first record's header reads length 4 and duration 0.4.
    SetupWriter(r, ffBin, prDouble, 10);
    r.SetFileName(dir.File("r.bin"));
    SetValues(r, {1, 2, 3, 4});
    r.WriteData();
    r.WriteHeader(); // record 2 announced with 4 values, none written
    r.CloseFile();   // patched to 0
    const std::vector<uint8_t> rb = ReadBytes(dir.File("r.bin"));
    // The announced second record keeps only its header, with length and duration both 0 and no
    // values after it.
    EXPECT_EQ(rb, Cat({Bytes<int32_t>({4}), Bytes<float>({0.4f}), Bytes<float>({1, 2, 3, 4}),
                       Bytes<int32_t>({0}), Bytes<float>({0.f})}));
}

TEST(OtherFormats, AppendKeepsTheExistingFile) {
    TTempDir dir;
    // The first pass creates the file and the second, with append set, adds its value after it,
    // giving {0, 1}.
    for (int pass = 0; pass < 2; ++pass) {
        TSignalWrite w;
        SetupWriter(w, ffDbl, prDouble);
        w.SetAppendFile(true);
        w.SetFileName(dir.File("a.dbl"));
        SetValues(w, {double(pass)});
        w.WriteData();
        w.CloseFile();
    }
    EXPECT_EQ(ReadBytes(dir.File("a.dbl")), Bytes<double>({0, 1}));

    TSignalWrite w; // without AppendFile the file is replaced
    SetupWriter(w, ffDbl, prDouble);
    w.SetFileName(dir.File("a.dbl"));
    SetValues(w, {7});
    w.WriteData();
    w.CloseFile();
    EXPECT_EQ(ReadBytes(dir.File("a.dbl")), Bytes<double>({7}));
}

TEST(OtherFormats, ComplexValues) {
    TTempDir dir;
    TSignalWrite w;
    SetupWriter(w, ffTxt, prDouble);
    w.SetReFormat("0.0");
    w.SetImFormat("0.00");
    w.SetFileName(dir.File("c.txt"));
    SetValues(w, {1, 2, 3, 4});
    // SetComplex pairs the four numbers as 1+2i and 3+4i, so the record length is 2 and each line
    // shows the real part in "0.0" and the imaginary part in "0.00".
    w.Data().SetComplex(true);
    w.WriteData();
    EXPECT_EQ(w.TotalRecordLength(), 2);
    w.CloseFile();
    const std::vector<uint8_t> b = ReadBytes(dir.File("c.txt"));
    EXPECT_EQ(std::string(b.begin(), b.end()), "1.0\t2.00\n3.0\t4.00\n");
}

} // namespace
