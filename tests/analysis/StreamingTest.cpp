/*
 * Round trips of component streams through in-memory binary strings: Save and Load wrap
 * SaveToStream and LoadFromStream, and Fill sets data, timing, a flag and a mark so that any lost
 * property shows. The cases check that loading keeps the receiver's own name, refuses a stream of
 * another class, accepts a base-class stream in a derived class, and leaves the component
 * unchanged when the stream is corrupt or a value is refused. Template mode, Assign, declared
 * defaults, files and lists are covered as well.
 */
#include "Probe.h"
#include "analysis/Signal.h"
#include "analysis/SignalList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

std::string Save(const TBaseComponent& c) {
    std::ostringstream s(std::ios::binary);
    c.SaveToStream(s);
    return s.str();
}

void Load(TBaseComponent& c, const std::string& bytes) {
    std::istringstream s(bytes, std::ios::binary);
    c.LoadFromStream(s);
}

// Fill gives 6 values in 2 channels at 48000 Hz. The ramp from -1 in steps of 0.5 makes value 5
// equal to 1.5, Continuous is turned off from its default, and one mark is placed at time 0.25.
TSignal& Fill(TSignal& s) {
    s.SetLength(6);
    s.SetChannelCount(2);
    s.SetSamplingFrequency(48000);
    s.Data().Ramp(-1, 0.5);
    s.SetContinuous(false);
    s.Marks().Add({0, 1.5, 0, 0.25});
    return s;
}

// The name is not taken from the stream, so b stays "B". Dt is derived again from the loaded rate.
TEST(Streaming, SignalRoundTripKeepsDataTimingMarksAndOwnName) {
    TSignal a;
    Fill(a).SetName("A");
    std::string bytes = Save(a);
    // The stream starts with the class name.
    ASSERT_GE(bytes.size(), 11u);
    EXPECT_EQ(bytes.substr(0, 11), std::string("\x07\0\0\0TSignal", 11));

    TSignal b;
    b.SetName("B");
    Load(b, bytes);
    EXPECT_EQ(b.Name(), "B");
    EXPECT_EQ(b.Length(), 6);
    EXPECT_EQ(b.ChannelCount(), 2);
    EXPECT_DOUBLE_EQ(b.SamplingFrequency(), 48000);
    EXPECT_DOUBLE_EQ(b.Dt(), 1.0 / 48000);
    EXPECT_FALSE(b.Continuous());
    EXPECT_EQ(b.Data()[5], 1.5);
    ASSERT_EQ(b.Marks().Count(), 1);
    EXPECT_EQ(b.Marks()[0]->Time, 0.25);
}

// The message names both the stream's class and the receiver's class. TProbe derives from TSignal,
// so it accepts the TSignal stream.
TEST(Streaming, LoadingRefusesAnotherClass) {
    TSignal s;
    TAnalysis a;
    std::string fromSignal = Save(s);
    try {
        Load(a, fromSignal);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Data format type missmatch: TSignal <> TAnalysis");
    }
    // A derived class loads its base's stream.
    TProbe p;
    EXPECT_NO_THROW(Load(p, fromSignal));
}

// Each bad stream must throw runtime_error and leave b at its length of 3 with Continuous still at
// its default true.
TEST(Streaming, CorruptStreamsFailCleanlyAndChangeNothing) {
    TSignal a;
    std::string good = Save(Fill(a));
    const std::string cases[] = {
        "",                                         // nothing
        good.substr(0, good.size() - 1),            // no end marker
        good.substr(0, good.size() / 2),            // cut in a property
        std::string("\xff\xff\xff\x7fTSignal", 11), // absurd name length
    };
    for (const std::string& bytes : cases) {
        TSignal b;
        b.SetLength(3);
        EXPECT_THROW(Load(b, bytes), std::runtime_error) << bytes.size();
        EXPECT_EQ(b.Length(), 3);
        EXPECT_TRUE(b.Continuous());
    }
}

// Loading reads several properties before failing on Length. Afterwards the data, the rate and
// Continuous must all be back to their earlier values.
TEST(Streaming, ARefusedValueRestoresTheComponent) {
    TSignal a;
    std::string bytes = Save(Fill(a));
    // Patch the stored Length (name, kind, size, int64) to -1.
    size_t at = bytes.find("Length");
    ASSERT_NE(at, std::string::npos);
    const int64_t bad = -1;
    // The name "Length" takes 6 bytes, then come 1 kind byte and 4 size bytes, so the int64 starts
    // 11 bytes after the name begins.
    std::memcpy(&bytes[at + 6 + 1 + 4], &bad, sizeof bad);

    TSignal b;
    b.SetLength(3);
    b.Data()[2] = 4;
    b.SetSamplingFrequency(10);
    try {
        Load(b, bytes);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Value < 0");
    }
    EXPECT_EQ(b.Length(), 3);
    EXPECT_EQ(b.Data()[2], 4);
    EXPECT_DOUBLE_EQ(b.SamplingFrequency(), 10);
    EXPECT_TRUE(b.Continuous());
}

// A template stream carries settings such as length and rate but neither values nor marks.
// TemplateMode is set only during the save call.
TEST(Streaming, TemplateModeCarriesSettingsOnly) {
    TSignal a;
    Fill(a);
    std::ostringstream s(std::ios::binary);
    a.SaveTemplateToStream(s);
    EXPECT_FALSE(a.TemplateMode());
    TSignal b;
    b.Data().SetVal(7);
    std::istringstream in(s.str(), std::ios::binary);
    b.LoadFromStream(in);
    EXPECT_EQ(b.Length(), 6);
    // b was filled with 7 before loading, and resizing it to 6 values keeps that 7.
    EXPECT_EQ(b.Data()[0], 7); // values were not stored
    EXPECT_EQ(b.Marks().Count(), 0);
    EXPECT_DOUBLE_EQ(b.SamplingFrequency(), 48000);

    // Loading a full stream as a template skips its data too.
    TSignal c;
    c.Data().SetVal(9);
    std::istringstream full(Save(a), std::ios::binary);
    c.LoadTemplateFromStream(full);
    EXPECT_EQ(c.Data()[0], 9);
    EXPECT_FALSE(c.TemplateMode());
}

// The stream names a one-letter class, so loading fails; the mode flag must still be cleared
// afterwards.
TEST(Streaming, TemplateModeIsClearedAfterAnError) {
    TAnalysis a;
    std::istringstream bad(std::string("\x01\0\0\0X", 5), std::ios::binary);
    EXPECT_THROW(a.LoadTemplateFromStream(bad), std::runtime_error);
    EXPECT_FALSE(a.TemplateMode());
}

// Assign copies properties but not the name. A source from a base class is accepted, one from a
// derived class is refused, and a differing MultiChannel flag is refused.
TEST(Streaming, AssignCopiesPropertiesAndChecksMultiChannel) {
    TSignal a, b;
    Fill(a).SetName("A");
    b.SetName("B");
    b.Assign(a);
    EXPECT_EQ(b.Name(), "B");
    EXPECT_EQ(b.Data()[5], 1.5);
    EXPECT_EQ(a.Name(), "A");

    TAnalysis plain;
    EXPECT_NO_THROW(b.Assign(plain)); // from a base class: its properties
    try {
        plain.Assign(a); // from a derived class: refused
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TSignal to a TAnalysis");
    }
    a.SetMultiChannel(true);
    try {
        b.Assign(a);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "MultiChannel <> TAnalysis(Source).MultiChannel!");
    }
}

// Only properties with a declared default are reset: Length keeps 6, while SamplingFrequency
// returns to 0.
TEST(Streaming, ResetToDefaultsUsesDeclaredDefaults) {
    TSignal s;
    Fill(s);
    s.SetActive(false);
    s.ResetToDefaults();
    EXPECT_TRUE(s.Active());
    EXPECT_TRUE(s.Continuous());
    EXPECT_EQ(s.ChannelCount(), 1);
    EXPECT_EQ(s.SamplingFrequency(), 0);
    EXPECT_EQ(s.Length(), 6); // no declared default
}

// Loading from a missing file raises nothing and leaves the default length of 128.
TEST(Streaming, FilesRoundTripAndAMissingFileIsIgnored) {
    auto path = std::filesystem::temp_directory_path() / "hk_analysis_stream_test.bin";
    TSignal a;
    Fill(a).SaveToFile(path.string());
    TSignal b;
    b.LoadFromFile(path.string());
    EXPECT_EQ(b.Length(), 6);
    std::filesystem::remove(path);
    TSignal c;
    EXPECT_NO_THROW(c.LoadFromFile(path.string()));
    EXPECT_EQ(c.Length(), 128);
}

// The list stream carries the item count and each item's length and values.
TEST(Streaming, ListSavesItsItems) {
    TSignalList a;
    a.SetCount(2);
    a.Items(1)->SetLength(5);
    a.Items(1)->Data()[4] = 3;
    TSignalList b;
    Load(b, Save(a));
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Items(1)->Length(), 5);
    EXPECT_EQ(b.Items(1)->Data()[4], 3);
}

} // namespace
