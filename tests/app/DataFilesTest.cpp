/*
 * Writes list and trigger-settings files through TDataFiles, checks their bytes against DataHeader
 * and little-endian values from the test helpers, and reads them back. A list file is a header, an
 * int32 count and that many int32 values. A trigger file is the same kind of header with another
 * version text, followed by a fixed record. Loading either kind returns false on a file it cannot
 * use and then leaves its target as it was. A save that cannot write throws and keeps the old
 * file.
 */
#include "AppTestUtil.h"
#include "app/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each test gets a fixture of its own, so files written under the same name in different tests
// never meet.
class DataFilesTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return QDir(Dir.path()).filePath(name); }
    QTemporaryDir Dir;
};

TEST_F(DataFilesTest, ListFileHasExactBytesAndReadsBackSortedWithCaptions) {
    TMenuList list;
    // The entries are added out of order. The file keeps this order, 4096, 65536, 1024, and only
    // the sorted read below puts 1024 first.
    list.Add(4096, "x");
    list.Add(65536, "y");
    list.Add(1024, "z");
    const QString p = Path("HKSignalLength.dat");
    TDataFiles::SaveList(p, list);
    const QByteArray expected = DataHeader("FILE VERSION 1.0") + Int32Bytes({3, 4096, 65536, 1024});
    EXPECT_EQ(ReadFileBytes(p).toHex(), expected.toHex());

    TMenuList read;
    // The caption is made from the value and the list kind. Read as lkSampleRate below, the same
    // file gives samps/sec instead of samps.
    ASSERT_TRUE(TDataFiles::LoadList(p, lkSignalLength, read));
    read.Sort();
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read[0].Value, 1024);
    EXPECT_EQ(read[0].Caption, "1024 samps");
    EXPECT_EQ(read[1].Caption, "4096 samps");
    EXPECT_EQ(read[2].Caption, "65536 samps");

    TMenuList rates;
    ASSERT_TRUE(TDataFiles::LoadList(p, lkSampleRate, rates));
    EXPECT_EQ(rates[0].Caption, "4096 samps/sec");
}

TEST_F(DataFilesTest, ListWithNoEntriesIsReadAsEmpty) {
    // A count of zero or below is a readable, empty list, unlike every damaged case in the next
    // test.
    for (int32_t n : {0, -5}) {
        const QString p = Path("list.dat");
        WriteFileBytes(p, DataHeader("FILE VERSION 1.0") + Int32Bytes({n}));
        TMenuList list;
        EXPECT_TRUE(TDataFiles::LoadList(p, lkSampleRate, list)) << n;
        EXPECT_EQ(list.Count(), 0) << n;
    }
}

TEST_F(DataFilesTest, UnusableListFilesCountAsMissingAndLeaveTheListAlone) {
    const QByteArray h10 = DataHeader("FILE VERSION 1.0");
    QByteArray shortLength = h10;
    // This changes the header's first byte, which the case below names its length byte, so the
    // header no longer matches even though its text is unchanged.
    shortLength[0] = char(15);
    const struct {
        const char* Why;
        QByteArray Bytes;
    } cases[] = {
        {"trigger file version", DataHeader("FILE VERSION 1.1") + Int32Bytes({1, 44100})},
        {"other text", DataHeader("FILE VERSION 2.0") + Int32Bytes({1, 44100})},
        {"length byte", shortLength + Int32Bytes({1, 44100})},
        {"empty file", QByteArray()},
        {"header cut short", h10.left(20)},
        {"count missing", h10 + QByteArray(2, '\0')},
        {"fewer values than counted", h10 + Int32Bytes({3, 44100, 48000})},
        {"huge count", h10 + Int32Bytes({0x7fffffff, 1})},
        {"zero value", h10 + Int32Bytes({2, 44100, 0})},
        {"negative value", h10 + Int32Bytes({1, -44100})},
        {"more entries than a menu shows",
         h10 + Int32Bytes({TDataFiles::MaxListEntries + 1}) +
             QByteArray(4 * (TDataFiles::MaxListEntries + 1), '\x01')},
        {"far bigger than a list file", h10 + Int32Bytes({1, 44100}) + QByteArray(70000, '\0')},
    };
    // Every case is written over the same path, and the list starts with one entry. A refused load
    // must leave that entry in place, so the count stays at 1.
    for (const auto& c : cases) {
        const QString p = Path("list.dat");
        WriteFileBytes(p, c.Bytes);
        TMenuList list;
        list.Add(7, "kept");
        EXPECT_FALSE(TDataFiles::LoadList(p, lkSampleRate, list)) << c.Why;
        EXPECT_EQ(list.Count(), 1) << c.Why;
    }
    TMenuList list;
    // A file that does not exist is refused the same way.
    EXPECT_FALSE(TDataFiles::LoadList(Path("missing.dat"), lkSampleRate, list));
}

TEST_F(DataFilesTest, TriggerFileHasExactLayout) {
    TTriggerSettings s;
    s.DelaySamples = 30;
    s.DelayMs = 30 * 1000.0 / 44100;
    s.AboveLevel = 3277;
    s.BelowLevel = -32768;
    s.LevelPos = 10;
    s.LevelNeg = -100;
    const QString p = Path("HKTriggerSettings.dat");
    TDataFiles::SaveTriggerSettings(p, s);
    const QByteArray b = ReadFileBytes(p);
    // The 61 bytes are the 33-byte header, an int32 delay in samples at 33, the delay in ms as a
    // double at 37, and then four int32 levels at 45, 49, 53 and 57.
    ASSERT_EQ(b.size(), 61);
    EXPECT_EQ(b.left(33).toHex(), DataHeader("FILE VERSION 1.1").toHex());
    EXPECT_EQ(ReadLE<int32_t>(b, 33), 30);
    EXPECT_EQ(ReadLE<double>(b, 37), s.DelayMs);
    EXPECT_EQ(ReadLE<int32_t>(b, 45), 3277);
    EXPECT_EQ(ReadLE<int32_t>(b, 49), -32768);
    EXPECT_EQ(ReadLE<int32_t>(b, 53), 10);
    EXPECT_EQ(ReadLE<int32_t>(b, 57), -100);

    TTriggerSettings r;
    ASSERT_TRUE(TDataFiles::LoadTriggerSettings(p, r));
    EXPECT_EQ(r, s);
}

TEST_F(DataFilesTest, TriggerFileVersionsAndDamage) {
    const TTriggerSettings good = [] {
        TTriggerSettings s;
        s.DelaySamples = 12;
        s.LevelPos = 40;
        s.LevelNeg = -60;
        return s;
    }();
    // This is the record without its 33-byte header, so each case can put it behind a different
    // version text.
    const QByteArray body = TDataFiles::TriggerBytes(good).mid(33);
    QByteArray badLevel = body;
    // Offset 20 of the record is byte 53 of the file, where LevelPos sits.
    std::memcpy(badLevel.data() + 20, "\x65\0\0\0", 4);  // LevelPos 101
    const struct {
        const char* Why;
        QByteArray Bytes;
        bool Read;
    } cases[] = {
        {"version 1.1", DataHeader("FILE VERSION 1.1") + body, true},
        {"version 1.0", DataHeader("FILE VERSION 1.0") + body, true},
        {"version 1.2", DataHeader("FILE VERSION 1.2") + body, false},
        {"record cut short", DataHeader("FILE VERSION 1.1") + body.left(27), false},
        {"header only", DataHeader("FILE VERSION 1.1"), false},
        {"level beyond full scale", DataHeader("FILE VERSION 1.1") + badLevel, false},
    };
    for (const auto& c : cases) {
        const QString p = Path("t.dat");
        WriteFileBytes(p, c.Bytes);
        // Starting from the defaults shows that a refused load writes nothing into r. A record cut
        // to 27 of its 28 bytes is refused whole.
        TTriggerSettings r = TTriggerSettings::StartDefaults();
        EXPECT_EQ(TDataFiles::LoadTriggerSettings(p, r), c.Read) << c.Why;
        EXPECT_EQ(r, c.Read ? good : TTriggerSettings::StartDefaults()) << c.Why;
    }
}

// An installed program's first save goes to a user data folder that does
// not exist yet.
TEST_F(DataFilesTest, SaveCreatesAMissingFolder) {
    const QString p = Path("new/user/folder/HKTriggerSettings.dat");
    TDataFiles::SaveTriggerSettings(p, TTriggerSettings::StartDefaults());
    TTriggerSettings read;
    // This is a value the defaults don't hold, so the load can be seen to overwrite it.
    read.LevelPos = 55;
    ASSERT_TRUE(TDataFiles::LoadTriggerSettings(p, read));
    EXPECT_EQ(read, TTriggerSettings::StartDefaults());
}

TEST_F(DataFilesTest, FailedWriteLeavesTheOldFileAndNoLitter) {
    const QString p = Path("HKSampleRate.dat");
    WriteFileBytes(p, "old contents");
    TMenuList list;
    list.AddDefaults(lkSampleRate);
    std::string message;
    {
        TReadOnlyFolder ro(Dir.path());
        // Where the folder cannot be made read-only, no save here can fail, so the test is
        // skipped.
        if (!ro.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
        try {
            TDataFiles::SaveList(p, list);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("Cannot write"), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(p), QByteArray("old contents"));
    // Hidden files are counted too, so no half-written copy may remain beside the old file.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
