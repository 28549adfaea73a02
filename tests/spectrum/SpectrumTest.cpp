/*
 * Exercises TSpectrum's frequency axis, value lookup, conversions and persistence, plus the
 * decibel kernels. Each test sets length, sampling rate, padding or phase mode and fills Amplt and
 * Phase directly or through Fill, then checks the derived axis values or the converted lines. For
 * real data HzRes is the rate divided by twice the line count, SamplingTime is its reciprocal and
 * BandWidth is half the rate. The last two tests compare FastDecibel and KernelDecibel with
 * 20·log10 and pin how zero, subnormal, infinite and NaN inputs and a floor come out.
 */
#include "spectrum/Spectrum.h"
#include "common/ErrorOf.h"

#include "analysis/ByteStream.h"
#include "spectrum/SpectrumKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Resizes the vector to the list length before writing, so a test can set any line count
// independent of the spectrum's Length.
void Fill(TVec& v, const std::vector<double>& values) {
    v.Size(static_cast<int>(values.size()), false);
    for (size_t i = 0; i < values.size(); ++i)
        v[static_cast<int>(i)] = values[i];
}

} // namespace

// 64 lines at rate 1 give HzRes 1/(2*64) = 0.0078125, SamplingTime its reciprocal 128, and
// BandWidth and StopFrequency half the rate.
TEST(Spectrum, NewSpectrumAxis) {
    TSpectrum s;
    EXPECT_EQ(s.Length(), 64);
    EXPECT_EQ(s.Amplt().Length(), 64);
    EXPECT_EQ(s.Phase().Length(), 64);
    EXPECT_DOUBLE_EQ(s.SamplingFrequency(), 1.0);
    EXPECT_DOUBLE_EQ(s.HzRes(), 0.0078125);
    EXPECT_DOUBLE_EQ(s.BandWidth(), 0.5);
    EXPECT_DOUBLE_EQ(s.SamplingTime(), 128.0);
    EXPECT_DOUBLE_EQ(s.StopFrequency(), 0.5);
    EXPECT_EQ(s.PhaseMode(), pm360);
    EXPECT_EQ(s.PhaseUnits(), puDeg);
    EXPECT_EQ(s.MainlobeWidth(), 8);
    EXPECT_EQ(s.Harmonics(), 10);
    EXPECT_EQ(s.ZeroPadding(), 1);
    EXPECT_TRUE(s.ConjFlip());
    EXPECT_EQ(s.Marks().SortOrder(), msFreq);
}

TEST(Spectrum, AxisFollowsLengthRateAndPadding) {
    TSpectrum s;
    s.SetLength(16384);
    s.SetSamplingFrequency(44100);
    // HzRes is 44100/(2*16384), and SamplingTime is 32768/44100 ≈ 0.743 s.
    EXPECT_DOUBLE_EQ(s.HzRes(), 44100.0 / 32768);
    EXPECT_NEAR(s.SamplingTime(), 0.743038548752834, 1e-12);
    EXPECT_DOUBLE_EQ(s.BandWidth(), 22050);

    // Padding describes a shorter record at the same resolution until the
    // line count changes.
    s.SetZeroPadding(2);
    // With padding 2 the resolution is unchanged, but the record it stands for is half as long.
    EXPECT_DOUBLE_EQ(s.HzRes(), 44100.0 / 32768);
    EXPECT_NEAR(s.SamplingTime(), 0.743038548752834 / 2, 1e-12);
    s.SetLength(32768);
    // Changing the line count recomputes HzRes from the kept rate: 44100/(2*32768).
    EXPECT_DOUBLE_EQ(s.HzRes(), 44100.0 / 65536);
    EXPECT_DOUBLE_EQ(s.SamplingFrequency(), 44100);

    // SetHzRes leaves the resolution as it was; the rate and line count keep deciding it.
    s.SetHzRes(5);
    EXPECT_DOUBLE_EQ(s.HzRes(), 44100.0 / 65536);

    s.SetZeroPadding(0); // kept at least 1
    EXPECT_EQ(s.ZeroPadding(), 1);

    // Complex data: the lines span the whole rate.
    s.SetComplex(true);
    EXPECT_DOUBLE_EQ(s.SamplingFrequency(), 44100);
    EXPECT_DOUBLE_EQ(s.BandWidth(), 44100);
    // With complex data the bandwidth is the full rate, and SideFactor is 1.
    EXPECT_DOUBLE_EQ(s.SideFactor(), 1.0);

    s.SetStartFrequency(100);
    // StopFrequency is start plus bandwidth: 100 + 44100.
    EXPECT_DOUBLE_EQ(s.StopFrequency(), 44200);

    s.SetDt(0); // no infinite rate
    EXPECT_EQ(s.SamplingFrequency(), 0.0);
}

TEST(Spectrum, MainlobeWidthIsClamped) {
    TSpectrum s;
    struct {
        int in, out;
    } cases[] = {{1, 2}, {2, 2}, {50, 50}, {100, 100}, {500, 100}, {-7, 2}};
    for (auto c : cases) {
        s.SetMainlobeWidth(c.in);
        EXPECT_EQ(s.MainlobeWidth(), c.out) << c.in;
    }
}

TEST(Spectrum, ValuesAtFrequencies) {
    TSpectrum s;
    s.SetLength(8);
    s.SetSamplingFrequency(16); // HzRes 1
    for (int i = 0; i < 8; ++i) {
        s.Amplt()[i] = 10 + i;
        s.Phase()[i] = -i;
    }
    struct {
        double freq, amplt;
    } cases[] = {{-5, 10},  {0, 10}, {2.4, 12},   {2.5, 12},
                 {3.5, 14}, {7, 17}, {1e300, 17}, {-1e300, 10}};
    for (auto c : cases) {
        EXPECT_EQ(s.AmpltAt(c.freq), c.amplt) << c.freq;
        // Phase was set to minus the line index, so the expected phase is 10 minus the expected
        // amplitude.
        EXPECT_EQ(s.PhaseAt(c.freq), 10 - c.amplt) << c.freq;
    }
    TVec freqs, out;
    Fill(freqs, {0.2, 6.6, 100});
    s.AmpltsAt(freqs, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 17);
    EXPECT_EQ(out[2], 17);

    TSpectrum empty;
    empty.SetLength(0);
    // With no lines the lookups answer 0.
    EXPECT_EQ(empty.AmpltAt(3), 0.0);
    EXPECT_EQ(empty.PhaseAt(3), 0.0);
}

TEST(Spectrum, FromComplexByPhaseMode) {
    TVec z(3, true);
    z.C(0) = TCplx(3, 4);
    z.C(1) = TCplx(0, -2);
    z.C(2) = TCplx(-1, 0);
    TSpectrum s;
    // |3+4i| = 5; -2i has magnitude 2 at -90 degrees and -1 lies at 180, phases coming out in
    // degrees under puDeg.
    s.SpectrumFromComplex(z);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_DOUBLE_EQ(s.Amplt()[0], 5);
    EXPECT_DOUBLE_EQ(s.Amplt()[1], 2);
    EXPECT_DOUBLE_EQ(s.Phase()[1], -90);
    EXPECT_DOUBLE_EQ(s.Phase()[2], 180);

    s.SetPhaseUnits(puRad);
    s.SpectrumFromComplex(z);
    EXPECT_DOUBLE_EQ(s.Phase()[0], std::atan2(4.0, 3.0));

    // Power is the squared magnitude, 25; RMS scales the magnitude by 1/sqrt(2).
    s.PowerFromComplex(z);
    EXPECT_DOUBLE_EQ(s.Amplt()[0], 25);
    s.RmsFromComplex(z);
    EXPECT_DOUBLE_EQ(s.Amplt()[0], 5 * 0.7071067811865476);

    s.SetPhaseMode(pmIgnore);
    // With pmIgnore the phase vector is emptied and only amplitude is filled.
    s.SpectrumFromComplex(z);
    EXPECT_EQ(s.Phase().Length(), 0);
    EXPECT_EQ(s.Amplt().Length(), 3);

    s.SetPhaseMode(pmGroupDelay);
    // The two delay modes throw messages that differ in the trailing exclamation mark, so the
    // expected strings must match exactly.
    EXPECT_EQ(ErrorOf([&] { s.SpectrumFromComplex(z); }), "Not implemented!");
    s.SetPhaseMode(pmPhaseDelay);
    EXPECT_EQ(ErrorOf([&] { s.SpectrumFromComplex(z); }), "Not implemented");
    EXPECT_EQ(ErrorOf([&] { s.PeakFilter(0); }), "Peak filter method not supported!");
    // PeakFrequency returns the frequency it is given.
    EXPECT_EQ(s.PeakFrequency(12.5), 12.5);
}

TEST(Spectrum, ConvertToDecibel) {
    struct Case {
        std::string name;
        bool normalize;
        double reference, span;
        std::vector<double> in, out;
        double floor;
    };
    // With reference 0 every line lands on the floor, -span. Normalised, the reference is 0 dB, so
    // 1 is -20 and 0.01 is -60. Absolute, the reference level 20·log10(10) = 20 dB is the top and
    // the floor is 20 - 60 = -40, so 0.001 (-60 dB) is raised to -40. The floor is what the call
    // returns.
    std::vector<Case> cases = {
        {"reference 0", false, 0, 120, {1, 2, 3}, {-120, -120, -120}, -120},
        {"normalised", true, 10, 60, {10, 1, 0.01, 0}, {0, -20, -60, -60}, -60},
        {"absolute", false, 10, 60, {10, 1, 0.001, 0}, {20, 0, -40, -40}, -40},
        {"absolute, large span", false, 1, 120, {1, 1e-3, 0}, {0, -60, -120}, -120},
    };
    for (const auto& c : cases) {
        TSpectrum s;
        Fill(s.Amplt(), c.in);
        // The last argument is the logarithm base; with 10 the lines become 20·log10 of the
        // amplitude.
        double floor = s.ConvertToDecibel(c.normalize, c.reference, c.span, 10);
        EXPECT_NEAR(floor, c.floor, 1e-12) << c.name;
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_NEAR(s.Amplt()[int(i)], c.out[i], 1e-12) << c.name << " line " << i;
    }
    // Another base: log base 2^0.05 is 20*log2.
    TSpectrum s;
    Fill(s.Amplt(), {8, 0.5});
    // 8 gives 20·log2(8) = 60 dB; the floor 60 - 100 = -40 leaves 0.5 at -20 untouched.
    s.ConvertToDecibel(false, 8, 100, 2);
    EXPECT_NEAR(s.Amplt()[0], 60, 1e-12);
    EXPECT_NEAR(s.Amplt()[1], -20, 1e-12);
}

TEST(Spectrum, StatisticsOfEmptyAndFilledSpectrum) {
    TSpectrum s;
    s.SetLength(0);
    // With no lines the statistics are NaN and the max index is -1.
    s.UpdateStatistics();
    EXPECT_TRUE(std::isnan(s.AmpltMax()));
    EXPECT_TRUE(std::isnan(s.AmpltMin()));
    EXPECT_TRUE(std::isnan(s.PhaseMax()));
    EXPECT_EQ(s.AmpltMaxIndex(), -1);

    Fill(s.Amplt(), {1, 7, 3, 7, -2});
    Fill(s.Phase(), {10, -30, 5, 0, 0});
    s.UpdateStatistics();
    EXPECT_EQ(s.AmpltMax(), 7);
    // Of the two 7s, the first (index 1) is reported.
    EXPECT_EQ(s.AmpltMaxIndex(), 1);
    EXPECT_EQ(s.AmpltMin(), -2);
    EXPECT_EQ(s.PhaseMin(), -30);
    EXPECT_EQ(s.PhaseMax(), 10);
}

TEST(Spectrum, DifferentiateAndIntegrate) {
    const double w = 2 * std::numbers::pi;
    TSpectrum s;
    s.SetLength(4);
    s.SetSamplingFrequency(8); // HzRes 1
    Fill(s.Amplt(), {5, 1, 1, 1});
    s.Differentiate();
    EXPECT_EQ(s.Amplt()[0], 0);
    EXPECT_DOUBLE_EQ(s.Amplt()[3], 3 * w);
    Fill(s.Amplt(), {5, 1, 1, 1});
    s.Integrate(); // line 0 at 0 Hz is skipped
    EXPECT_EQ(s.Amplt()[0], 5);
    EXPECT_DOUBLE_EQ(s.Amplt()[2], 1 / (2 * w));
    s.SetStartFrequency(10);
    Fill(s.Amplt(), {1, 1, 1, 1});
    s.Integrate();
    EXPECT_DOUBLE_EQ(s.Amplt()[0], 1 / (10 * w));
}

TEST(Spectrum, CopyAddScaleFollowPhaseMode) {
    TSpectrum src;
    src.SetSamplingFrequency(1000);
    src.SetStartFrequency(5);
    src.SetZeroPadding(3);
    Fill(src.Amplt(), {1, 2});
    Fill(src.Phase(), {30, 60});

    TSpectrum dst;
    dst.SetPhaseMode(pmIgnore);
    dst.SetComplex(true);
    // The copy takes amplitude, padding, start and rate, but leaves the phase vector alone under
    // the target's pmIgnore and keeps the target's Complex flag.
    dst.CopySpectrum(src);
    EXPECT_EQ(dst.Amplt().Length(), 2);
    EXPECT_EQ(dst.Amplt()[1], 2);
    EXPECT_EQ(dst.Phase().Length(), 64); // not copied with pmIgnore
    EXPECT_EQ(dst.ZeroPadding(), 3);
    EXPECT_EQ(dst.StartFrequency(), 5);
    EXPECT_EQ(dst.SamplingFrequency(), 1000);
    EXPECT_TRUE(dst.Complex()); // not copied

    TSpectrum sum;
    sum.CopySpectrum(src);
    sum.AddSpectrum(src);
    // Adding the spectrum to itself and halving restores the original lines, phase included.
    sum.ScaleSpectrum(0.5);
    EXPECT_EQ(sum.Amplt()[1], 2);
    EXPECT_EQ(sum.Phase()[1], 60);
    sum.ZeroSpectrum();
    EXPECT_EQ(sum.Amplt()[0], 0);
    EXPECT_EQ(sum.Phase()[0], 0);
}

TEST(Spectrum, MarksStreamLayout) {
    TSpectrum s;
    TByteWriter empty;
    s.Marks().WriteBinary(empty);
    // An empty mark list writes four doubles, the first and fourth being 0.
    ASSERT_EQ(empty.Size(), 32u);
    double header[4];
    std::memcpy(header, empty.Bytes().data(), 32);
    EXPECT_EQ(header[0], 0.0);
    EXPECT_EQ(header[3], 0.0);

    s.Marks().Add({100, 2, 45, 0});
    TPropertyList props = s.Properties();
    TProperty* p = props.Find("SpectrumBinaryData");
    ASSERT_NE(p, nullptr);
    TByteWriter w;
    p->WriteBinary(w);
    // One mark adds four doubles: the fourth header double becomes the count 1, and the mark's
    // values follow, 100 as the fifth double and 45 as the seventh.
    ASSERT_EQ(w.Size(), 64u);
    double rec[8];
    std::memcpy(rec, w.Bytes().data(), 64);
    EXPECT_EQ(rec[3], 1.0);
    EXPECT_EQ(rec[4], 100.0);
    EXPECT_EQ(rec[6], 45.0);

    TSpectrum back;
    TByteReader r(w.Bytes());
    // Reading the same bytes into a fresh spectrum restores the mark with 2 as its Amplt.
    back.Properties().Find("SpectrumBinaryData")->ReadBinary(r);
    ASSERT_EQ(back.Marks().Count(), 1);
    EXPECT_EQ(back.Marks()[0]->Amplt, 2.0);
}

TEST(Spectrum, StreamRoundTrip) {
    TSpectrum s;
    s.SetLength(4);
    s.SetSamplingFrequency(100);
    s.SetPhaseMode(pmIgnore);
    s.SetMainlobeWidth(12);
    s.Amplt()[2] = 3.5;
    std::stringstream stream;
    s.SaveToStream(stream);
    TSpectrum back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Length(), 4);
    EXPECT_DOUBLE_EQ(back.SamplingFrequency(), 100);
    // HzRes is recomputed after loading: 100/(2*4) = 12.5.
    EXPECT_DOUBLE_EQ(back.HzRes(), 12.5);
    EXPECT_EQ(back.PhaseMode(), pmIgnore);
    EXPECT_EQ(back.MainlobeWidth(), 12);
    EXPECT_EQ(back.Amplt()[2], 3.5);
}

TEST(SpectrumKernels, FastDecibelMatchesLog10) {
    double worst = 0;
    for (double e = -300; e <= 300; e += 0.01) {
        double x = std::pow(10.0, e);
        double ref = 20 * std::log10(x), got = FastDecibel(x);
        worst = std::max(worst, std::fabs(got - ref) / std::max(1.0, std::fabs(ref)));
    }
    for (double x = 0.5; x < 2; x += 1e-4) {
        double ref = 20 * std::log10(x), got = FastDecibel(x);
        worst = std::max(worst, std::fabs(got - ref) / std::max(1e-3, std::fabs(ref)));
    }
    // Relative error is taken against at least 1 dB, or against 1e-3 near x = 1 where 20·log10 x
    // crosses 0, so results close to 0 dB are held to a tight absolute bound.
    EXPECT_LT(worst, 2e-15);
    EXPECT_EQ(FastDecibel(1.0), 0.0);

    // The vector loop (the variant this CPU runs) to the same accuracy, and
    // its extremes.
    std::vector<double> x;
    for (double e = -300; e <= 300; e += 0.07)
        x.push_back(std::pow(10.0, e));
    std::vector<double> db = x;
    // KernelDecibel converts in place, here with divisor 1 and floor 0, and returns the extremes;
    // the inputs rise, so the maximum is the last entry and the minimum the first.
    TKernelExtremes ex = KernelDecibel(db.data(), int(db.size()), 1.0, 0.0);
    double vecWorst = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double ref = 20 * std::log10(x[i]);
        vecWorst = std::max(vecWorst, std::fabs(db[i] - ref) / std::max(1.0, std::fabs(ref)));
    }
    EXPECT_LT(vecWorst, 2e-15);
    EXPECT_EQ(ex.MaxIndex, int(x.size()) - 1);
    EXPECT_EQ(ex.Max, db.back());
    EXPECT_EQ(ex.Min, db.front());
}

TEST(SpectrumKernels, DecibelOfSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Enough values that the odd ones sit in more than one block.
    std::vector<double> x(1500, 10.0);
    x[3] = 0;
    x[700] = 4.9e-320; // subnormal
    x[1000] = inf;
    x[1200] = nan;
    KernelDecibel(x.data(), int(x.size()), 1.0, 0.0);
    EXPECT_NEAR(x[0], 20, 1e-13);
    // With floor 0, zero becomes -inf; the subnormal keeps its true level, and inf and NaN pass
    // through.
    EXPECT_EQ(x[3], -inf);
    EXPECT_NEAR(x[700], 20 * std::log10(4.9e-320), 1e-9);
    EXPECT_EQ(x[1000], inf);
    EXPECT_TRUE(std::isnan(x[1200]));
    EXPECT_NEAR(x[1499], 20, 1e-13);

    std::vector<double> y = {4, 2, 1e-9};
    KernelDecibel(y.data(), 3, 4.0, 1e-3); // divided by 4, floor -60 dB
    // 4/4 = 1 is 0 dB and 2/4 gives 20·log10 0.5 ≈ -6.02; 1e-9/4 lies below the 1e-3 floor and is
    // raised to -60.
    EXPECT_EQ(y[0], 0.0);
    EXPECT_NEAR(y[1], -6.020599913279624, 1e-13);
    EXPECT_NEAR(y[2], -60, 1e-12);
}
