/*
 * Keeps a spectrum as amplitude and phase vectors on a frequency axis derived from their length,
 * the sampling frequency or time, a side factor of 1 for complex and 2 for real data, and the zero
 * padding. Resizing either vector fires LengthChanged, and each axis setter ends in
 * SetSamplingTime, the one place that derives dt, bandwidth, resolution and stop frequency. The
 * other methods fill or combine the vectors from complex values or other spectra, look lines up by
 * frequency, convert amplitudes to dB and track extremes. DefineProperties puts axis settings
 * before the data in the stream.
 */
#include "spectrum/Spectrum.h"

#include "analysis/Signal.h"
#include "spectrum/SpectrumKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// The count is followed by ValueCount doubles as raw bytes, which ReadVec reads back.
void WriteVec(TByteWriter& w, const TVec& v) {
    w.Int32(v.Length());
    w.Raw(v.Values(), sizeof(double) * v.ValueCount());
}

// Reads a real vector written by WriteVec; a malformed block leaves dst alone.
void ReadVec(TByteReader& r, TVec& dst) {
    int32_t n = r.Int32();
    // The rest of the block must hold exactly n doubles, so both short and trailing data throw.
    if (n < 0 || static_cast<size_t>(n) * sizeof(double) != r.Remaining())
        throw std::runtime_error("Stream read error");
    TVec v(n);
    r.Raw(v.Values(), sizeof(double) * n);
    dst.Copy(v);
}

} // namespace

TSpectrum::TSpectrum() {
    SetComplex(false);
    // The hooks go in before SetLength, so the first sizing already derives the axis.
    FAmplt.OnSetSize = [this] { LengthChanged(); };
    FPhase.OnSetSize = [this] { LengthChanged(); };
    FSamplingFrequency = 0;
    FSamplingTime = 0;
    SetLength(64);
    SetSamplingFrequency(1);
    FConjFlip = true;
}

TSpectrum::~TSpectrum() {
    // Cleared so that no resize of the vectors during destruction calls back into this object.
    FAmplt.OnSetSize = nullptr;
    FPhase.OnSetSize = nullptr;
}

void TSpectrum::SetAmplt(const TVec* value) {
    // Null and the object's own vector are ignored.
    if (value && value != &FAmplt) FAmplt.Copy(*value);
}

void TSpectrum::SetPhase(const TVec* value) {
    if (value && value != &FPhase) FPhase.Copy(*value);
}

void TSpectrum::SetLength(int value) {
    FAmplt.SetLength(value);
    FPhase.SetLength(value);
}

void TSpectrum::SetMainlobeWidth(int value) {
    FMainlobeWidth = std::clamp(value, 2, 100);
}

// --- frequency axis ------------------------------------------------------------

void TSpectrum::SetSamplingTime(double value) {
    // Example: 512 real lines (side factor 2), padding 1 and 1 s give fs 1024 Hz, dt about 0.98
    // ms, bandwidth 512 Hz and 1 Hz per line. A time of 0 or less is stored but leaves the derived
    // values as they were; a length of 0 zeroes them, the time included.
    FLength = FAmplt.Length();
    FSamplingTime = value;
    if (value > 0) {
        if (FLength > 0) {
            FSamplingFrequency = FLength * FSideFactor / FZeroPadding / value;
            FDt = 1.0 / FSamplingFrequency;
            FBandWidth = FSamplingFrequency / FSideFactor;
            FHzRes = FBandWidth / FLength;
        } else {
            FBandWidth = FSamplingTime = FDt = FHzRes = 0;
        }
    }
    FStopFrequency = FBandWidth + FStartFrequency;
}

void TSpectrum::SetSamplingFrequency(double value) {
    double t = value > 0 ? FLength * FSideFactor / FZeroPadding / value : 0.0;
    SetSamplingTime(t);
    // The requested value is stored after the round trip through the time, so it is kept exactly,
    // also when it is 0 or less and no time could be derived.
    FSamplingFrequency = value;
}

void TSpectrum::SetComplex(bool value) {
    FComplex = value;
    FSideFactor = value ? 1.0 : 2.0;
    // Recomputes the time for the same dt, which keeps fs: switching 512 lines at 1024 Hz from
    // real to complex gives 0.5 s, bandwidth 1024 Hz and 2 Hz per line.
    if (FZeroPadding > 0) SetSamplingTime(FLength * FDt * FSideFactor / FZeroPadding);
}

void TSpectrum::SetZeroPadding(int value) {
    if (value == FZeroPadding) return;
    // A repeated value returns early; anything below 1 becomes 1, and the axis is re-derived for
    // the unchanged sampling frequency.
    FZeroPadding = std::max(value, 1);
    SetSamplingFrequency(FSamplingFrequency);
}

void TSpectrum::SetStartFrequency(double value) {
    FStartFrequency = value;
    FStopFrequency = FBandWidth + FStartFrequency;
}

void TSpectrum::LengthChanged() {
    double t;
    int n = FAmplt.Length();
    // With a known fs the rate stays and the time follows the length: going from 512 to 1024 real
    // lines at 1024 Hz gives 2 s and 0.5 Hz per line.
    if (FSamplingFrequency > 0) {
        t = n * FSideFactor / FZeroPadding / FSamplingFrequency;
    } else {
        // Without one, the time scales by the new length over the old; FLength still holds the old
        // length until SetSamplingTime updates it.
        t = FSamplingTime;
        if (t > 0 && FLength > 0) t = t * n / FLength;
    }
    SetSamplingTime(t);
}

void TSpectrum::UpdateSetup() {
    if (!UsesInputs()) return;
    TAnalysis* source = nullptr;
    if (MultiChannel()) {
        if (Inputs()->Count() == 0) return;
        source = Inputs()->Items(0)->Input();
    } else {
        source = Input();
    }
    auto* signal = dynamic_cast<TSignal*>(source);
    if (!signal) return;
    // Complexity is set before the sampling frequency, so the axis uses the signal's side factor.
    SetComplex(signal->Complex());
    SetStartFrequency(signal->StartFrequency());
    SetSamplingFrequency(signal->SamplingFrequency());
}

// --- operations ------------------------------------------------------------------

void TSpectrum::ComputeGroupDelay() {
    throw std::runtime_error("Not implemented!");
}

void TSpectrum::ComputePhaseDelay() {
    throw std::runtime_error("Not implemented");
}

void TSpectrum::PhaseFromComplexValues(const TVec& z) {
    FPhase.Arg(z);
    if (FPhaseUnits == puDeg) FPhase.Scale(kRadToDeg);
}

void TSpectrum::SpectrumFromComplex(const TVec& z) {
    SpectrumFromComplexScaled(z, 1.0);
}

double TSpectrum::SpectrumFromComplexScaled(const TVec& z, double scale) {
    FAmplt.Size(z.Length(), false);
    double mx = KernelScaledMagnitude(FAmplt.Values(), z.Values(), z.Length(), scale);
    // Returns the largest scaled magnitude from the kernel; with pmIgnore the phase is emptied
    // instead of computed.
    if (FPhaseMode == pmIgnore)
        FPhase.SetLength(0);
    else
        PhaseFromComplex(z);
    return mx;
}

void TSpectrum::PowerFromComplex(const TVec& z) {
    SpectrumFromComplex(z);
    // Size and phase come from SpectrumFromComplex, then the amplitudes are replaced by the
    // squared magnitudes.
    FAmplt.SqrMag(z);
}

void TSpectrum::RmsFromComplex(const TVec& z) {
    SpectrumFromComplex(z);
    // 1/sqrt(2) turns a sine's peak amplitude into its RMS value.
    FAmplt.Scale(0.7071067811865476);
}

void TSpectrum::PhaseFromComplex(const TVec& z) {
    switch (FPhaseMode) {
    case pmIgnore:
        break;
    case pm360:
        PhaseFromComplexValues(z);
        break;
    case pmPhaseDelay:
        PhaseFromComplexValues(z);
        ComputePhaseDelay();
        break;
    case pmGroupDelay:
        ComputeGroupDelay();
        break;
    }
}

int TSpectrum::LineIndex(double freq, int count) const {
    double x = FHzRes > 0 ? std::nearbyint((freq - FStartFrequency) / FHzRes) : 0.0;
    // Compare as doubles: a far-off frequency must not overflow an int.
    if (!(x > 0)) return 0;
    if (x >= count - 1) return count - 1;
    return static_cast<int>(x);
}

double TSpectrum::AmpltAt(double freq) {
    int n = FAmplt.Length();
    return n == 0 ? 0.0 : FAmplt[LineIndex(freq, n)];
}

double TSpectrum::PhaseAt(double freq) {
    int n = FPhase.Length();
    return n == 0 ? 0.0 : FPhase[LineIndex(freq, n)];
}

double TSpectrum::CplxMagnitude(const TCplx& z) const {
    return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

void TSpectrum::Magnitudes(const TVec& z, TVec& result) const {
    result.Mag(z);
}

namespace {

// The line of freq as the frequency lists of charts and reports use it:
// limited to the band first, then rounded.
int BandLine(double freq, double start, double bandWidth, double hzRes, int count) {
    if (hzRes <= 0 || count == 0) return 0;
    double f = std::clamp(freq - start, 0.0, std::max(0.0, bandWidth - hzRes));
    double x = std::nearbyint(f / hzRes);
    return x >= count - 1 ? count - 1 : static_cast<int>(x);
}

} // namespace

void TSpectrum::AmpltsAt(const TVec& freqs, TVec& result) {
    result.Size(freqs.Length(), false);
    int n = FAmplt.Length();
    for (int i = 0; i < freqs.Length(); ++i)
        result[i] =
            n == 0 ? 0.0 : FAmplt[BandLine(freqs[i], FStartFrequency, FBandWidth, FHzRes, n)];
}

void TSpectrum::PhasesAt(const TVec& freqs, TVec& result) {
    result.Size(freqs.Length(), false);
    int n = FPhase.Length();
    for (int i = 0; i < freqs.Length(); ++i)
        result[i] =
            n == 0 ? 0.0 : FPhase[BandLine(freqs[i], FStartFrequency, FBandWidth, FHzRes, n)];
}

void TSpectrum::PeakFilter(int) {
    throw std::runtime_error("Peak filter method not supported!");
}

void TSpectrum::CopySpectrum(const TSpectrum& source) {
    CopySpectrumMax(source);
}

double TSpectrum::CopySpectrumMax(const TSpectrum& source) {
    // On itself nothing is copied; only the maximum is returned.
    if (&source == this) return KernelMax(FAmplt.Values(), FAmplt.Length());
    FAmplt.Size(source.FAmplt.Length(), false);
    double mx = KernelCopyMax(FAmplt.Values(), source.FAmplt.Values(), source.FAmplt.Length());
    // Padding goes before the sampling frequency, since SetSamplingFrequency uses it to turn fs
    // into a time.
    SetZeroPadding(source.FZeroPadding);
    SetStartFrequency(source.FStartFrequency);
    SetSamplingFrequency(source.FSamplingFrequency);
    if (FPhaseMode != pmIgnore) FPhase.Copy(source.FPhase);
    return mx;
}

void TSpectrum::CopySpectrumShape(const TSpectrum& source) {
    if (&source == this) return;
    // Unlike CopySpectrumMax, the amplitude values are not copied: only the size, the axis and the
    // phase follow the source.
    FAmplt.Size(source.FAmplt.Length(), false);
    SetZeroPadding(source.FZeroPadding);
    SetStartFrequency(source.FStartFrequency);
    SetSamplingFrequency(source.FSamplingFrequency);
    if (FPhaseMode != pmIgnore) FPhase.Copy(source.FPhase);
}

void TSpectrum::AddSpectrum(const TSpectrum& other) {
    FAmplt.Add(other.FAmplt);
    if (FPhaseMode != pmIgnore) FPhase.Add(other.FPhase);
}

void TSpectrum::ScaleSpectrum(double factor) {
    FAmplt.Scale(factor);
    if (FPhaseMode != pmIgnore) FPhase.Scale(factor);
}

void TSpectrum::DivideSpectrum(const TSpectrum& other) {
    int n = std::min(FAmplt.Length(), other.FAmplt.Length());
    // Works line by line over the shorter length, with phases subtracted as in a complex quotient;
    // a zero line in other yields inf or NaN.
    for (int i = 0; i < n; ++i)
        FAmplt[i] /= other.FAmplt[i];
    if (FPhaseMode != pmIgnore) {
        int m = std::min(FPhase.Length(), other.FPhase.Length());
        for (int i = 0; i < m; ++i)
            FPhase[i] -= other.FPhase[i];
    }
}

void TSpectrum::SqrSpectrum(const TSpectrum& other) {
    FAmplt.Copy(other.FAmplt);
    FAmplt.Sqr();
    if (FPhaseMode != pmIgnore) {
        FPhase.Copy(other.FPhase);
        FPhase.Sqr();
    }
}

void TSpectrum::ZeroSpectrum() {
    FAmplt.SetZero();
    if (FPhaseMode != pmIgnore) FPhase.SetZero();
}

void TSpectrum::Differentiate() {
    int n = FAmplt.Length();
    if (FLength == 0 || n == 0) return;
    const double w = 2 * std::numbers::pi;
    for (int k = 0; k < n; ++k)
        FAmplt[k] *= w * (FStartFrequency + k * FHzRes);
}

void TSpectrum::Integrate() {
    int n = FAmplt.Length();
    if (FLength == 0 || n == 0) return;
    const double w = 2 * std::numbers::pi;
    // Line 0 at 0 Hz has no finite integral; it is left as it is.
    for (int k = FStartFrequency == 0 ? 1 : 0; k < n; ++k)
        FAmplt[k] /= w * (FStartFrequency + k * FHzRes);
}

// Rules: a reference <= 0 sets every line to -span. With normalize the lines
// are divided by the reference and the floor is -span; otherwise the floor is
// the reference in dB minus span. Lines below the floor are raised to it, then
// every line becomes its log to base d = base^0.05 (20*log10 for base 10).
double TSpectrum::ConvertToDecibel(bool normalize, double reference, double span, double base) {
    double* x = FAmplt.Values();
    int n = FAmplt.Length();
    if (reference <= 0) {
        FAmplt.SetVal(-span);
        return -span;
    }
    // Example: base 10, reference 1, span 100 and no normalize give a floor of -100 dB and a
    // threshold of 1e-5, the amplitude that -100 dB stands for.
    double d = std::pow(base, 0.05);
    double lnD = std::log(d);
    double floor =
        normalize ? -span
                  : (base == 10 ? 20 * std::log10(reference) : std::log(reference) / lnD) - span;
    double threshold = base == 10 ? std::pow(10.0, floor / 20) : std::pow(d, floor);
    // Base 10 goes to the kernel; other bases take the loop below, with logs to base d.
    if (base == 10) {
        KernelDecibel(x, n, normalize ? reference : 1.0, threshold);
        return floor;
    }
    for (int i = 0; i < n; ++i) {
        double v = normalize ? x[i] / reference : x[i];
        if (v < threshold) v = threshold;
        x[i] = std::log(v) / lnD;
    }
    return floor;
}

void TSpectrum::DecibelWithStatistics(bool normalize, double reference, double span,
                                      const double* source) {
    // When the fallback below is taken, source is first copied into FAmplt and then dropped, so it
    // is not read again.
    if (source && (reference <= 0 || FAmplt.Length() == 0)) {
        std::copy(source, source + FAmplt.Length(), FAmplt.Values());
        source = nullptr;
    }
    if (reference <= 0 || FAmplt.Length() == 0) {
        ConvertToDecibel(normalize, reference, span, 10);
        UpdateStatistics();
        return;
    }
    double floor = normalize ? -span : 20 * std::log10(reference) - span;
    // The extremes the kernel returns stand in for a separate KernelExtremes pass over the
    // amplitudes.
    TKernelExtremes a = KernelDecibel(FAmplt.Values(), FAmplt.Length(), normalize ? reference : 1.0,
                                      std::pow(10.0, floor / 20), source);
    FAmpltMax = a.Max;
    FAmpltMin = a.Min;
    FAmpltMaxIndex = a.MaxIndex;
    if (FPhaseMode != pmIgnore) {
        TKernelExtremes p = KernelExtremes(FPhase.Values(), FPhase.Length());
        FPhaseMin = p.Min;
        FPhaseMax = p.Max;
    }
}

void TSpectrum::UpdateStatistics() {
    // Phase extremes are refreshed only while the phase is kept.
    TKernelExtremes a = KernelExtremes(FAmplt.Values(), FAmplt.Length());
    FAmpltMax = a.Max;
    FAmpltMin = a.Min;
    FAmpltMaxIndex = a.MaxIndex;
    if (FPhaseMode != pmIgnore) {
        TKernelExtremes p = KernelExtremes(FPhase.Values(), FPhase.Length());
        FPhaseMin = p.Min;
        FPhaseMax = p.Max;
    }
}

// --- streaming -----------------------------------------------------------------------

void TSpectrum::WriteMarks(TByteWriter& writer) {
    FMarks.WriteBinary(writer);
}

void TSpectrum::ReadMarks(TByteReader& reader) {
    FMarks.ReadBinary(reader);
}

void TSpectrum::DefineProperties(TPropertyList& props) {
    TAnalysis::DefineProperties(props);
    // Axis settings before the data they describe; Length sizes both vectors.
    props.Integer(
        "Length", [this] { return int64_t(Length()); },
        [this](int64_t v) {
            // Values outside 0..MaxStreamedLength throw instead of sizing the vectors.
            if (v < 0 || v > MaxStreamedLength)
                throw std::runtime_error("Value out of range: Length = " + std::to_string(v) +
                                         " (0.." + std::to_string(MaxStreamedLength) + ")");
            SetLength(static_cast<int>(v));
        },
        64);
    props.Boolean(
        "Complex", [this] { return Complex(); }, [this](bool v) { SetComplex(v); }, false);
    props.Integer(
        "ZeroPadding", [this] { return int64_t(ZeroPadding()); },
        [this](int64_t v) {
            // Clamped to the int range with a floor of 1 before the cast.
            SetZeroPadding(static_cast<int>(std::clamp<int64_t>(v, 1, INT32_MAX)));
        },
        1);
    props.Double(
        "SamplingFrequency", [this] { return SamplingFrequency(); },
        [this](double v) { SetSamplingFrequency(v); });
    props.Double(
        "SamplingTime", [this] { return SamplingTime(); },
        [this](double v) { SetSamplingTime(v); });
    props.Double(
        "HzRes", [this] { return HzRes(); }, [this](double v) { SetHzRes(v); });
    // The streamed value is clamped to 0..1000, then SetMainlobeWidth narrows it to 2..100, so a 0
    // becomes 2.
    props.Integer(
        "MainlobeWidth", [this] { return int64_t(MainlobeWidth()); },
        [this](int64_t v) { SetMainlobeWidth(static_cast<int>(std::clamp<int64_t>(v, 0, 1000))); },
        8);
    props.Enum<TPhaseMode>(
        "PhaseMode", [this] { return PhaseMode(); },
        [this](TPhaseMode v) { SetPhaseMode(v); }, pmGroupDelay, pm360);
    props.Enum<TPhaseUnits>(
        "PhaseUnits", [this] { return PhaseUnits(); },
        [this](TPhaseUnits v) { SetPhaseUnits(v); }, puDeg, puDeg);
    props.Enum<TPhaseRange>(
        "PhaseRange", [this] { return PhaseRange(); },
        [this](TPhaseRange v) { SetPhaseRange(v); }, prZeroTwoPi, prPiPi);
    props.Integer(
        "Harmonics", [this] { return int64_t(Harmonics()); },
        [this](int64_t v) {
            // Clamped to the int range before the cast, so a 64-bit value cannot wrap.
            SetHarmonics(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
        },
        10);
    // Amplt and Phase are streamed only while AmpltStored holds, and the marks only while
    // StoresData does.
    auto stored = [this] { return AmpltStored(); };
    props.Binary(
        "Amplt", [this](TByteWriter& w) { WriteVec(w, FAmplt); },
        [this](TByteReader& r) { ReadVec(r, FAmplt); }, stored);
    props.Binary(
        "Phase", [this](TByteWriter& w) { WriteVec(w, FPhase); },
        [this](TByteReader& r) { ReadVec(r, FPhase); }, stored);
    props.Binary(
        "SpectrumBinaryData", [this](TByteWriter& w) { WriteMarks(w); },
        [this](TByteReader& r) { ReadMarks(r); }, [this] { return StoresData(); });
}
