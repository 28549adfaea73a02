#pragma once
// The trigger settings record. The data file keeps its 28 bytes in this field
// order without gaps; the file layer writes the fields one by one, so the
// in-memory layout needs no packing.

#include <cstdint>

struct TTriggerSettings {
    int32_t DelaySamples = 0;  // pre-trigger delay handed to the recorder
    double DelayMs = 0.0;      // the same delay in ms, for display only
    int32_t AboveLevel = 0;    // positive level in raw sample units (derived)
    int32_t BelowLevel = 0;    // negative level in raw sample units (derived)
    int32_t LevelPos = 0;      // percent of full scale, 0..100
    int32_t LevelNeg = 0;      // percent of full scale, -100..0

    static constexpr int ByteSize = 28;

    // What a start without a usable trigger file uses.
    static TTriggerSettings StartDefaults();

    // AboveLevel and BelowLevel from the percent levels and the bit depth's
    // full-scale values, rounded to nearest with ties to even.
    void DeriveLevels(double posFullScale, double negFullScale);

    bool operator==(const TTriggerSettings&) const = default;
};
