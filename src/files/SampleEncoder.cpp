/*
 * Turns doubles into the raw sample bytes of each precision. Floats are narrowed, integers are
 * rounded by the chosen rule and clamped to their range, and 24-bit values are written as three
 * little-endian bytes. μ-law and A-law bytes are derived from the 16-bit integer through the G.711
 * segment search. Put and the prDouble memcpy write in machine byte order, which the static
 * assertion pins to little-endian.
 */
#include "files/SampleEncoder.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "samples are copied to the file in the machine's byte order");

namespace {

// NaN maps to 0 before rounding. Infinities and out-of-range values clamp to lo or hi, so the
// integer casts of the callers always receive a value inside their type.
double Saturated(double v, TRounding r, double lo, double hi) {
    if (std::isnan(v)) return 0.0;
    v = RoundValue(v, r);
    return v < lo ? lo : (v > hi ? hi : v);
}

int16_t ToInt16(double v, TRounding r) {
    // through single precision first, as 16-bit files always were
    return static_cast<int16_t>(Saturated(static_cast<float>(v), r, -32768.0, 32767.0));
}

int32_t ToInt32(double v, TRounding r) {
    return static_cast<int32_t>(Saturated(v, r, -2147483648.0, 2147483647.0));
}

// G.711 segment search: first i with v <= ends[i], 8 when none.
int Segment(int v, const int* ends) {
    for (int i = 0; i < 8; ++i)
        if (v <= ends[i]) return i;
    return 8;
}

uint8_t MuLaw(int16_t sample) {
    static const int ends[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    // Works on 14 bits. Negative values are mirrored and flip fewer bits through mask 0x7F.
    // Example: 1000 gives v = 250; adding 0x21 gives 283; the first end at or above 283 is 0x1FF,
    // so the segment is 3; the mantissa is (283 >> 4) & 0xF = 1; the result is 0x31 ^ 0xFF = 0xCE.
    int v = sample >> 2;
    int mask = 0xFF;
    if (v < 0) {
        v = -v;
        mask = 0x7F;
    }
    if (v > 8159) v = 8159;
    v += 0x21;
    const int seg = Segment(v, ends);
    if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    return static_cast<uint8_t>(((seg << 4) | ((v >> (seg + 1)) & 0xF)) ^ mask);
}

uint8_t ALaw(int16_t sample) {
    static const int ends[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int v = sample >> 3;
    int mask = 0xD5;
    if (v < 0) {
        // Works on 13 bits. A negative value becomes -v - 1, so -1 maps to 0 under mask 0x55
        // instead of 0xD5.
        v = -v - 1;
        mask = 0x55;
    }
    const int seg = Segment(v, ends);
    if (seg >= 8) return static_cast<uint8_t>(0x7F ^ mask);
    int a = seg << 4;
    // The two lowest segments share one step size, so both shift by 1; each higher segment shifts
    // by its own number.
    a |= (seg < 2 ? (v >> 1) : (v >> seg)) & 0xF;
    return static_cast<uint8_t>(a ^ mask);
}

template <typename T> void Put(uint8_t* dst, int i, T v) {
    std::memcpy(dst + i * sizeof(T), &v, sizeof(T));
}

} // namespace

void EncodeSamples(const double* src, int count, TPrecision p, TRounding r, uint8_t* dst) {
    switch (p) {
    case prDouble:
        std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(double));
        break;
    case prSingle:
        for (int i = 0; i < count; ++i)
            Put(dst, i, static_cast<float>(src[i]));
        break;
    case prInteger:
        for (int i = 0; i < count; ++i)
            Put(dst, i, ToInt32(src[i], r));
        break;
    case prCardinal:
        for (int i = 0; i < count; ++i)
            Put(dst, i, static_cast<uint32_t>(Saturated(src[i], r, 0.0, 4294967295.0)));
        break;
    case prSmallInt:
        for (int i = 0; i < count; ++i)
            Put(dst, i, ToInt16(src[i], r));
        break;
    case prWord:
        for (int i = 0; i < count; ++i)
            Put(dst, i, static_cast<uint16_t>(Saturated(src[i], r, 0.0, 65535.0)));
        break;
    case prShortInt:
        for (int i = 0; i < count; ++i)
            Put(dst, i, static_cast<int8_t>(Saturated(src[i], r, -128.0, 127.0)));
        break;
    case prByte:
        for (int i = 0; i < count; ++i)
            dst[i] =
                static_cast<uint8_t>(Saturated(static_cast<float>(src[i] + 128.0), r, 0.0, 255.0));
        break;
    case prMuLaw:
        for (int i = 0; i < count; ++i)
            dst[i] = MuLaw(ToInt16(src[i], r));
        break;
    case prALaw:
        for (int i = 0; i < count; ++i)
            dst[i] = ALaw(ToInt16(src[i], r));
        break;
    case prInt24:
        for (int i = 0; i < count; ++i) {
            int32_t v = ToInt32(src[i], r);
            // The value is rounded as 32 bits, then clamped to the signed 24-bit range. The low
            // three bytes of the two's-complement value keep the sign: -1 is 0xFFFFFFFF and gives
            // FF FF FF.
            v = v < -8388608 ? -8388608 : (v > 8388607 ? 8388607 : v);
            const uint32_t u = static_cast<uint32_t>(v);
            dst[3 * i] = static_cast<uint8_t>(u);
            dst[3 * i + 1] = static_cast<uint8_t>(u >> 8);
            dst[3 * i + 2] = static_cast<uint8_t>(u >> 16);
        }
        break;
    default:
        // Writing nothing would leave whatever the buffer held in the file.
        throw std::runtime_error("Unknown precision " + std::to_string(int(p)));
    }
}
