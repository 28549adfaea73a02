/*
 * Unit tests for TVec that check several behaviours: the exact error texts for bad arguments,
 * resizing and size notifications, how the complex flag views the same storage, rotation and
 * downsampling, complex arithmetic, reductions, and integer load and store with rounding and
 * saturation. Each test builds its own vectors, so no state carries over between tests.
 */
#include "common/ErrorOf.h"
#include "vec/Vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

TEST(Vec, ErrorTexts) {
    TVec a(4), b;
    EXPECT_EQ(ErrorOf([&] { a.SetLength(-1); }), "Value < 0");
    EXPECT_EQ(ErrorOf([&] { b.DownSample(a, 0, 0); }), "Factor < 1");
    EXPECT_EQ(ErrorOf([&] { b.DownSample(a, 2, -1); }), "Phase < 0");
    EXPECT_EQ(ErrorOf([&] { b.DownSample(a, 2, 2); }), "Phase >= Factor");
    // This check runs after the rejected SetLength(-1), so it confirms that the length stays at 4.
    EXPECT_EQ(a.Length(), 4) << "a refused resize must leave the vector alone";
}

TEST(Vec, ResizeKeepsContentsAndZeroFills) {
    TVec a(3);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    a.SetLength(2);
    // Shrinking to 2 and then growing to 5 must zero positions 2 to 4, including index 2, which
    // held 3 before.
    a.SetLength(5);  // grows back within capacity: stale values must not reappear
    ASSERT_EQ(a.Length(), 5);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[4], 0);
}

TEST(Vec, SizeNotificationOnlyOnChange) {
    TVec a(8);
    int calls = 0;
    // Only real changes fire the callback: 8 to 8 none, 8 to 16 one, SetComplex one, copying an
    // equal-length complex vector none, copying a length-3 vector one.
    a.OnSetSize = [&] { ++calls; };
    a.SetLength(8);
    EXPECT_EQ(calls, 0);
    a.SetLength(16);
    EXPECT_EQ(calls, 1);
    a.SetComplex(true);
    EXPECT_EQ(calls, 2);
    TVec b(16);
    b.SetComplex(true);
    a.Copy(b);  // same length and kind
    EXPECT_EQ(calls, 2);
    b.SetLength(3);
    a.Copy(b);
    EXPECT_EQ(calls, 3);
}

TEST(Vec, ComplexFlagReinterpretsStorage) {
    TVec a(6);
    a.Ramp(1, 1);  // 1..6
    // As complex, the values 1 to 6 pair up as (1,2), (3,4) and (5,6), so the length is 3 and C(1)
    // is 3+4i; switching back gives the six reals unchanged.
    a.SetComplex(true);
    ASSERT_EQ(a.Length(), 3);
    EXPECT_EQ(a.C(1), TCplx(3, 4));
    a.SetComplex(false);
    ASSERT_EQ(a.Length(), 6);
    EXPECT_EQ(a[5], 6);
}

TEST(Vec, RotateAndDownSample) {
    struct Case {
        int k;
        std::vector<double> expect;
    } cases[] = {{1, {5, 1, 2, 3, 4}}, {-1, {2, 3, 4, 5, 1}}, {7, {4, 5, 1, 2, 3}}, {0, {1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        TVec a(5);
        a.Ramp(1, 1);
        a.Rotate(c.k);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], c.expect[i]) << "k=" << c.k << " i=" << i;
    }
    TVec src(10), dst;
    src.Ramp(0, 1);
    // Factor 3 and phase 1 on 0 to 9 take indices 1, 4 and 7; the next index, 10, is past the end.
    dst.DownSample(src, 3, 1);
    ASSERT_EQ(dst.Length(), 3);  // 1, 4, 7
    EXPECT_EQ(dst[2], 7);
}

TEST(Vec, ComplexOperations) {
    TVec z(2, true);
    z.C(0) = {3, 4};
    z.C(1) = {0, -2};
    TVec amp, ph;
    // |3+4i| = 5 and |-2i| = 2, and the phase of -2i is -pi/2.
    TVec::CartToPolar(z, amp, ph);
    EXPECT_DOUBLE_EQ(amp[0], 5);
    EXPECT_DOUBLE_EQ(amp[1], 2);
    EXPECT_DOUBLE_EQ(ph[1], -M_PI / 2);
    TVec sq;
    sq.SqrMag(z);
    EXPECT_DOUBLE_EQ(sq[0], 25);
    TVec w(z);
    // (3+4i)^2 = 9 - 16 + 24i = -7+24i; CDiv by the same z restores 3+4i within 1e-12.
    w.CMul(z);
    EXPECT_EQ(w.C(0), TCplx(-7, 24));
    w.CDiv(z);
    EXPECT_NEAR(std::abs(w.C(0) - TCplx(3, 4)), 0, 1e-12);
    z.Conj();
    EXPECT_EQ(z.C(0), TCplx(3, -4));
    // In-place magnitude of a complex vector becomes real of the same length.
    z.Mag(z);
    EXPECT_FALSE(z.Complex());
    EXPECT_DOUBLE_EQ(z[0], 5);
}

TEST(Vec, Reductions) {
    TVec a(5);
    a[0] = 2;
    a[1] = 7;
    a[2] = -1;
    a[3] = 7;
    a[4] = 0;
    int i;
    // 7 sits at indices 1 and 3; the mean is 15/5 = 3, and elements 1 and 2 (7 and -1) also
    // average to 3.
    EXPECT_EQ(a.MaxIdx(i), 7);
    EXPECT_EQ(i, 1) << "first occurrence";
    EXPECT_EQ(a.MinIdx(i), -1);
    EXPECT_EQ(i, 2);
    EXPECT_DOUBLE_EQ(a.Mean(), 3);
    EXPECT_DOUBLE_EQ(a.Mean(1, 2), 3);
    TVec e;
    // An empty vector yields 0 with index -1.
    EXPECT_EQ(e.MaxIdx(i), 0);
    EXPECT_EQ(i, -1);
}

TEST(Vec, StoreRoundsAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        TRounding r;
        int16_t s16;
        int32_t s24;
        uint8_t u8;
    } cases[] = {
        {2.5, rnRound, 2, 2, 2},         {3.5, rnRound, 4, 4, 4},       {-2.5, rnRound, -2, -2, 0},
        {2.7, rnTrunc, 2, 2, 2},         {-2.7, rnTrunc, -2, -2, 0},    {40000, rnRound, 32767, 40000, 255},
        {-40000, rnRound, -32768, -40000, 0}, {9e6, rnRound, 32767, 8388607, 255},
        {-9e6, rnRound, -32768, -8388608, 0}, {nan, rnRound, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TVec v(1);
        v[0] = c.in;
        int16_t s16;
        uint8_t b24[3], u8;
        v.StoreInt16(&s16, 1, c.r);
        v.StoreInt24(b24, 1, c.r);
        v.StoreUInt8(&u8, 1, c.r);
        EXPECT_EQ(s16, c.s16) << c.in;
        EXPECT_EQ(u8, c.u8) << c.in;
        TVec back(1);
        // The 24-bit result is checked by loading the bytes back into a vector.
        back.LoadInt24(b24, 1);
        EXPECT_EQ(back[0], c.s24) << c.in;
    }
}

TEST(Vec, LoadDecodesEveryWidth) {
    const uint8_t u8[] = {0, 128, 255};
    const int16_t s16[] = {-32768, 0, 32767};
    const uint8_t s24[] = {0x00, 0x00, 0x80, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};
    const int32_t s32[] = {INT32_MIN, -1, INT32_MAX};
    TVec v(3);
    // Unsigned bytes are centred: 0, 128 and 255 load as -128, 0 and 127.
    v.LoadUInt8(u8, 3);
    EXPECT_EQ(v[0], -128);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 127);
    v.LoadInt16(s16, 3);
    EXPECT_EQ(v[0], -32768);
    EXPECT_EQ(v[2], 32767);
    v.LoadInt24(s24, 3);
    EXPECT_EQ(v[0], -8388608);
    EXPECT_EQ(v[1], -1);
    EXPECT_EQ(v[2], 8388607);
    v.SetLength(4);
    // The three values land at positions 1 to 3 of the length-4 vector.
    v.LoadInt32(s32, 3, 1);  // from an index
    EXPECT_EQ(v[1], INT32_MIN);
    EXPECT_EQ(v[3], INT32_MAX);
}
