#pragma once
// Conversion of values to the raw little-endian sample bytes of a file.

#include "files/FileFormat.h"
#include "vec/Vec.h"

#include <cstdint>

// Writes count values of src to dst as PrecisionBytes(p) bytes each.
// Integer precisions round by r (ties to even, or toward zero) and saturate
// to their range; NaN becomes zero. prSmallInt and prByte (offset by 128)
// first pass through single precision; prInt24 is rounded as a 32-bit integer
// and then saturated to 24 bits; prMuLaw and prALaw encode the 16-bit value.
void EncodeSamples(const double* src, int count, TPrecision p, TRounding r, uint8_t* dst);
