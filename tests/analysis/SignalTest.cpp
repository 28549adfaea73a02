/*
 * Checks how TSignal derives its timing from length, channel count, complex flag and sampling
 * frequency, and checks its binary mark record and text export. For real data the expected values
 * follow T = frames / Fs, Dt = 1 / Fs, BandWidth = Fs / 2 and HzRes = Fs / frames, where frames is
 * Length divided by ChannelCount; complex data keeps the full rate as its band. ExpectTiming
 * checks all five values at once and also requires the stop time and stop frequency to equal their
 * start plus T and BandWidth.
 */
#include "analysis/Signal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Timing {
    double Fs, T, Dt, BandWidth, HzRes;
};

void ExpectTiming(const TSignal& s, const Timing& t) {
    EXPECT_DOUBLE_EQ(s.SamplingFrequency(), t.Fs);
    EXPECT_DOUBLE_EQ(s.SamplingTime(), t.T);
    EXPECT_DOUBLE_EQ(s.Dt(), t.Dt);
    EXPECT_DOUBLE_EQ(s.BandWidth(), t.BandWidth);
    EXPECT_DOUBLE_EQ(s.HzRes(), t.HzRes);
    EXPECT_DOUBLE_EQ(s.StopTime(), s.StartTime() + t.T);
    EXPECT_DOUBLE_EQ(s.StopFrequency(), s.StartFrequency() + t.BandWidth);
}

// A new signal holds 128 real values in one channel at Fs 1, so T is 128 s, BandWidth is 0.5 and
// HzRes is 1/128.
TEST(SignalTiming, NewSignal) {
    TSignal s;
    EXPECT_EQ(s.Length(), 128);
    EXPECT_FALSE(s.Complex());
    EXPECT_EQ(s.ChannelCount(), 1);
    EXPECT_EQ(s.Marks().SortOrder(), msTime);
    ExpectTiming(s, {1, 128, 1, 0.5, 1.0 / 128});
}

// Worked case: 32768 values at 44100 Hz give T ≈ 0.743 s and HzRes ≈ 1.346 Hz.
TEST(SignalTiming, LengthAndRate) {
    TSignal s;
    s.SetLength(32768);
    s.SetSamplingFrequency(44100);
    ExpectTiming(s, {44100, 32768.0 / 44100, 1.0 / 44100, 22050, 44100.0 / 32768});
    // Resizing keeps the rate.
    s.SetLength(1024);
    ExpectTiming(s, {44100, 1024.0 / 44100, 1.0 / 44100, 22050, 44100.0 / 1024});
}

// With two channels the 1000 values are 500 frames, so T = 500/1000 = 0.5 s and HzRes = 1000/500 =
// 2 Hz. A channel count of 0 is stored as 1, which brings back 1000 frames.
TEST(SignalTiming, ChannelsShareTheFrameRate) {
    TSignal s;
    s.SetSamplingFrequency(1000);
    s.SetLength(1000);
    s.SetChannelCount(2); // keeps Dt: 500 frames of 1 ms
    ExpectTiming(s, {1000, 0.5, 0.001, 500, 2});
    s.SetChannelCount(0);
    EXPECT_EQ(s.ChannelCount(), 1);
    ExpectTiming(s, {1000, 1, 0.001, 500, 1});
}

// The ramp fills values 0..127, and SetComplex pairs them, so Length becomes 64 and C(1) is the
// pair (2, 3). With 64 samples at 8 Hz, T is 8 s and the band is the whole 8 Hz.
TEST(SignalTiming, ComplexHalvesTheElementsAndKeepsTheRate) {
    TSignal s;
    s.SetSamplingFrequency(8);
    s.Data().Ramp(0, 1);
    s.SetComplex(true);
    EXPECT_EQ(s.Length(), 64);
    EXPECT_TRUE(s.Complex());
    ExpectTiming(s, {8, 8, 0.125, 8, 1.0 / 16});
    EXPECT_EQ(s.Data().C(1), TCplx(2, 3));
}

// A zero rate clears only Fs and T. Dt, BandWidth and HzRes keep the values computed at 44100 Hz.
TEST(SignalTiming, ZeroRateKeepsTheOtherFields) {
    TSignal s;
    s.SetLength(32768);
    s.SetSamplingFrequency(44100);
    s.SetSamplingFrequency(0);
    EXPECT_EQ(s.SamplingFrequency(), 0);
    EXPECT_EQ(s.SamplingTime(), 0);
    EXPECT_DOUBLE_EQ(s.Dt(), 1.0 / 44100);
    EXPECT_DOUBLE_EQ(s.BandWidth(), 22050);
    EXPECT_DOUBLE_EQ(s.HzRes(), 44100.0 / 32768);
}

// A duration of 2 s over 100 samples sets Fs to 50 Hz. The start frequency of 10 then puts the
// stop frequency at 35 through ExpectTiming.
TEST(SignalTiming, SamplingTimeSetsTheRate) {
    TSignal s;
    s.SetLength(100);
    s.SetStartFrequency(10);
    s.SetSamplingTime(2);
    ExpectTiming(s, {50, 2, 0.02, 25, 0.5});
    // Emptying keeps the last timing (the duration becomes 0); a duration
    // given to an empty signal clears the band.
    s.SetLength(0);
    EXPECT_EQ(s.SamplingTime(), 0);
    EXPECT_DOUBLE_EQ(s.Dt(), 0.02);
    s.SetSamplingTime(2);
    EXPECT_EQ(s.SamplingTime(), 0);
    EXPECT_EQ(s.HzRes(), 0);
    EXPECT_EQ(s.BandWidth(), 0);
    EXPECT_EQ(s.Dt(), 0);
}

// The refused length leaves the signal at its default of 128 values.
TEST(SignalTiming, NegativeLengthIsRefused) {
    TSignal s;
    try {
        s.SetLength(-1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Value < 0");
    }
    EXPECT_EQ(s.Length(), 128);
}

// SetData copies the vector's length and complex flag and keeps Fs 100, so 50 samples last 0.5 s.
// Passing nullptr or the signal's own vector leaves the copied data unchanged.
TEST(SignalTiming, SetDataCopiesAndRetimes) {
    TSignal s;
    s.SetSamplingFrequency(100);
    TVec v(50, true);
    v.C(3) = TCplx(1, 2);
    s.SetData(&v);
    s.SetData(nullptr);
    s.SetData(&s.Data());
    EXPECT_EQ(s.Length(), 50);
    EXPECT_TRUE(s.Complex());
    EXPECT_EQ(s.Data().C(3), TCplx(1, 2));
    ExpectTiming(s, {100, 0.5, 0.01, 100, 1});
}

// Updating from an input copies its channel count, rate and start frequency but not its length.
// The stop frequency is 5 + 200/2 = 105.
TEST(SignalTiming, UpdateSetupFollowsTheInput) {
    TSignal source, copy;
    source.SetChannelCount(2);
    source.SetLength(400);
    source.SetSamplingFrequency(200);
    source.SetStartFrequency(5);
    copy.SetUsesInputs(true);
    copy.SetInput(&source);
    copy.Update();
    EXPECT_EQ(copy.ChannelCount(), 2);
    EXPECT_EQ(copy.Length(), 128); // each class sizes its own data
    EXPECT_DOUBLE_EQ(copy.SamplingFrequency(), 200);
    EXPECT_DOUBLE_EQ(copy.StartFrequency(), 5);
    EXPECT_DOUBLE_EQ(copy.StopFrequency(), 105);
}

// The record is four leading doubles, the last of which is the mark count (2), followed by four
// doubles per mark. Reading it replaces the marks already held, so t ends up with two marks, not
// three.
TEST(SignalBinaryData, MarksRoundTripThroughTheDocumentedBytes) {
    TSignal s;
    s.Marks().Add({1, 2, 3, 4});
    s.Marks().Add({5, 6, 7, 8});
    TPropertyList props = s.Properties();
    TProperty* p = props.Find("SignalBinaryData");
    ASSERT_NE(p, nullptr);
    TByteWriter w;
    p->WriteBinary(w);
    const double expected[] = {0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(w.Size(), sizeof expected);
    EXPECT_EQ(std::memcmp(w.Bytes().data(), expected, sizeof expected), 0);

    TSignal t;
    t.Marks().Add({9, 9, 9, 9});
    TByteReader r(w.Bytes());
    t.Properties().Find("SignalBinaryData")->ReadBinary(r);
    ASSERT_EQ(t.Marks().Count(), 2);
    EXPECT_EQ(t.Marks()[1]->Phase, 7);
}

// The count is stored as a double and rounded, so 1.4 and 0.6 both read as one record. A count
// larger than the records present, a negative count and a huge count are refused, and the single
// existing mark stays.
TEST(SignalBinaryData, CountIsRoundedAndCorruptCountsAreRefused) {
    struct Case {
        double Count;
        int Records;
        int Expected; // -1: refused, marks untouched
    };
    const Case cases[] = {{1.4, 1, 1}, {0.6, 1, 1}, {2, 1, -1}, {-1, 0, -1}, {1e300, 1, -1}};
    for (const Case& c : cases) {
        TByteWriter w;
        for (double v : {0.0, 0.0, 0.0, c.Count})
            w.Double(v);
        for (int i = 0; i < c.Records * 4; ++i)
            w.Double(i);
        TMarkList marks;
        marks.Add({});
        TByteReader r(w.Bytes());
        if (c.Expected < 0) {
            EXPECT_THROW(marks.ReadBinary(r), std::runtime_error) << c.Count;
            EXPECT_EQ(marks.Count(), 1);
        } else {
            marks.ReadBinary(r);
            EXPECT_EQ(marks.Count(), c.Expected) << c.Count;
        }
    }
}

// After a first line there is one line per value, led by the time of its frame. Worked case: the
// value 3 has index 2, which is frame 1 at Dt 0.1, hence "0.1\t3". A mark line gives the mark's
// Time (0.25) and then its second field (2.5).
TEST(SignalText, DataLinesCarryTheFrameTime) {
    TSignal s;
    s.SetLength(4);
    s.SetChannelCount(2);
    s.SetSamplingFrequency(10);
    s.Data().Ramp(1, 1);
    std::vector<std::string> lines;
    s.DataToStrings(lines);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "0\t2");
    EXPECT_EQ(lines[3], "0.1\t3");
    lines.clear();
    s.Marks().Add({0, 2.5, 0, 0.25});
    s.MarksToStrings(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "0.25\t2.5");
}

} // namespace
