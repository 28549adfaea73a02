/*
 * Repairs a loaded TAudioSettings field by field: a value outside what the code accepts is
 * replaced by the value a default-constructed TAudioSettings or TFrfOptions holds. Sanitize checks
 * the window and acquisition fields and ends by calling SanitizeFrf. SanitizeFrf repairs the
 * measurement kind and each FRF option on its own. It then throws the whole FRF block away for its
 * defaults when CheckFrfOptions still refuses what is left.
 */
#include "app/AudioSettings.h"

#include "spectrum/FrfSettings.h"

#include <cmath>
#include <cstdint>
#include <exception>

void TAudioSettings::Sanitize() {
    // The fallback for each field is read from this default instance, so a changed member
    // initialiser changes the repair value as well.
    const TAudioSettings d;
    auto positive = [](int32_t& v, int32_t def) {
        if (v <= 0) v = def;
    };
    auto finite = [](double& v, double def) {
        if (!std::isfinite(v)) v = def;
    };
    positive(Width, d.Width);
    positive(Height, d.Height);
    positive(SpectrumChartAve, d.SpectrumChartAve);
    if (RecordingDevice < -1) RecordingDevice = d.RecordingDevice;
    if (BitsPerSample != 16 && BitsPerSample != 24 && BitsPerSample != 32)
        BitsPerSample = d.BitsPerSample;
    if (SamplesPerSec <= 0 || SamplesPerSec > MaxSamplesPerSec) SamplesPerSec = d.SamplesPerSec;
    // SamplesPerSec was repaired on the line above, so the limit is never built from a bad rate.
    // The product is taken in 64 bits so that seconds times rate cannot overflow int32.
    const int64_t longest = int64_t(MaxCaptureSeconds) * SamplesPerSec;
    if (SigLenSamples <= 0 || SigLenSamples > longest) {
        // At a low rate the first-start length itself is too long to record:
        // then the longest power of two that fits.
        SigLenSamples = d.SigLenSamples;
        while (SigLenSamples > longest) SigLenSamples /= 2;
    }
    if (ZeroPadding < 1 || ZeroPadding > 4) ZeroPadding = d.ZeroPadding;
    finite(StartFrequency, d.StartFrequency);
    finite(EndFrequency, d.EndFrequency);
    finite(ForcePos, d.ForcePos);
    if (MaxAverages < FewestAverages || MaxAverages > MostAverages) MaxAverages = d.MaxAverages;
    if (HitListArea != HitListBottom && HitListArea != HitListRight && HitListArea != HitListLeft)
        HitListArea = d.HitListArea;
    if (HitListSize < 0 || HitListSize > 100000) HitListSize = d.HitListSize;
    SanitizeFrf();
}

void TAudioSettings::SanitizeFrf() {
    const TFrfOptions d;
    // An unknown measurement kind falls back to mtSpectrum directly, not to a value read from a
    // default instance.
    if (Measurement != mtSpectrum && Measurement != mtFrf) Measurement = mtSpectrum;
    TFrfOptions& o = Frf;
    if (o.ForceChannel != chLeft && o.ForceChannel != chRight) o.ForceChannel = d.ForceChannel;
    TFrfCalibration& c = o.Calibration;
    for (double* v : {&c.ForceSensitivity, &c.ResponseSensitivity})
        if (!std::isfinite(*v) || *v < 0) *v = 0;
    for (double* v : {&c.ForceVoltsFullScale, &c.ResponseVoltsFullScale})
        if (!std::isfinite(*v) || *v <= 0) *v = 1;
    if (c.ResponseUnit != ruG && c.ResponseUnit != ruMetrePerSecond2 && c.ResponseUnit != ruPascal)
        c.ResponseUnit = d.Calibration.ResponseUnit;
    if (o.Type != ftAccelerance && o.Type != ftMobility && o.Type != ftReceptance) o.Type = d.Type;
    if (o.Estimate != feH1 && o.Estimate != feH2) o.Estimate = d.Estimate;
    // The comparisons fail for NaN, so a NaN end is dropped too. An end outside the open range
    // 0..100 removes the exponential window instead of replacing it with a default end.
    if (o.ExpWindowEnd && !(*o.ExpWindowEnd > 0 && *o.ExpWindowEnd < 100)) o.ExpWindowEnd.reset();
    for (int* n : {&o.ResponseNode, &o.ReferenceNode})
        if (*n < 1) *n = 1;
    for (int* dir : {&o.ResponseDirection, &o.ReferenceDirection})
        if (*dir == 0 || *dir < -3 || *dir > 3) *dir = 3;
    // What is left that makes no FRF (one channel calibrated, mobility of a
    // pressure) is refused as a whole: the first-start FRF settings.
    try {
        CheckFrfOptions(o);
    } catch (const std::exception&) {
        // This replaces every FRF field, including the channels and the calibration that were just
        // repaired one by one.
        o = d;
    }
}
