/*
 * Keeps a signal's timing fields in step with its data vector. Size changes of FData reach
 * DataChanged through OnSetSize, and the rate, time and channel setters go through
 * SetSamplingTime, which re-reads length and complex flag from FData and derives rate, step,
 * resolution and band. UpdateSetup copies the setup from an input signal. DefineProperties streams
 * sizes and rate before the data and marks, and the report methods print the marks or one timed
 * line per value.
 */
#include "analysis/Signal.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

// Order matters: the rate is set while the vector is still empty, so the later SetLength keeps it,
// e.g. 128 samples at rate 1 give SamplingTime 128, Dt 1, HzRes 1/128 and BandWidth 0.5.
TSignal::TSignal() {
    FData.OnSetSize = [this] { DataChanged(); };
    SetSamplingFrequency(1);
    SetLength(128);
}

TSignal::~TSignal() {
    // The size callback captures this; clearing it keeps a further size change of FData from
    // calling back into the object being destroyed.
    FData.OnSetSize = nullptr;
}

void TSignal::SetData(const TVec* value) {
    if (!value || value == &FData) return;
    FData.Copy(*value);
}

void TSignal::SetChannelCount(int value) {
    if (value <= 0) value = 1;
    if (value == FChannelCount) return;
    FChannelCount = value;
    // Keeps Dt: 256 samples on 2 channels with Dt 0.001 give a SamplingTime of 0.128 and a rate of
    // 1000.
    SetSamplingTime(static_cast<double>(FLength) / FChannelCount * FDt);
}

void TSignal::SetSamplingFrequency(double value) {
    double t = 0;
    if (value > 0 && FChannelCount > 0) t = static_cast<double>(FLength) / FChannelCount / value;
    SetSamplingTime(t);
    // Stored after SetSamplingTime so the field holds the requested rate even when that call
    // stopped early on a zero time.
    FSamplingFrequency = value;
}

void TSignal::SetSamplingTime(double value) {
    FComplex = FData.Complex();
    FLength = FData.Length();
    FSamplingTime = value;
    // A time of zero or less stores only SamplingTime and leaves the derived fields as they were.
    if (value <= 0) return;
    FStopTime = value + FStartTime;
    if (FLength <= 0) {
        FBandWidth = 0;
        FSamplingTime = 0;
        FDt = 0;
        FHzRes = 0;
        return;
    }
    // The rate counts frames, not samples: 1024 real samples on one channel over 0.5 s give rate
    // 2048, HzRes 2 and BandWidth 1024; complex data doubles the band and halves HzRes.
    double frames = static_cast<double>(FLength) / FChannelCount;
    FSamplingFrequency = frames / value;
    FDt = value / frames;
    if (!FComplex) {
        FHzRes = 1 / value;
        FBandWidth = FSamplingFrequency / 2;
    } else {
        FHzRes = 1 / (2 * value);
        FBandWidth = FSamplingFrequency;
    }
    FStopFrequency = FStartFrequency + FBandWidth;
}

void TSignal::SetStartFrequency(double value) {
    FStartFrequency = value;
    FStopFrequency = value + FBandWidth;
}

void TSignal::DataChanged() {
    double t;
    if (FSamplingFrequency > 0 && FChannelCount > 0) {
        t = static_cast<double>(FData.Length()) / FChannelCount / FSamplingFrequency;
    } else {
        // No rate to keep: keep the time step instead.
        t = FSamplingTime;
        // Scales the time by the length ratio so Dt holds: SamplingTime 1 over 100 samples becomes
        // 2 over 200.
        if (t > 0 && FLength > 0) t *= static_cast<double>(FData.Length()) / FLength;
    }
    SetSamplingTime(t);
}

void TSignal::UpdateSetup() {
    if (!UsesInputs()) return;
    TAnalysis* source;
    if (MultiChannel()) {
        if (Inputs()->Count() == 0) return;
        source = Inputs()->Items(0)->Input();
    } else {
        source = Input();
    }
    auto* s = dynamic_cast<TSignal*>(source);
    if (!s) return;
    SetChannelCount(s->ChannelCount());
    SetComplex(s->Complex());
    SetStartFrequency(s->StartFrequency());
    // The rate comes last, so the time it derives uses the channel count and kind already taken
    // from the source.
    SetSamplingFrequency(s->SamplingFrequency());
}

void TSignal::WriteSignalBinaryData(TByteWriter& w) {
    FMarks.WriteBinary(w);
}
void TSignal::ReadSignalBinaryData(TByteReader& r) {
    FMarks.ReadBinary(r);
}

void TSignal::DefineProperties(TPropertyList& props) {
    TAnalysis::DefineProperties(props);
    // Sizes and rate first, then the data they describe.
    props.Integer(
        "Length", [this] { return int64_t(Length()); },
        [this](int64_t v) {
            if (v > MaxStreamedLength)
                throw std::runtime_error("Value out of range: Length = " + std::to_string(v) +
                                         " (at most " + std::to_string(MaxStreamedLength) + ")");
            // Negatives are passed on as -1 for SetLength to reject.
            SetLength(v < 0 ? -1 : static_cast<int>(v));
        });
    props.Boolean(
        "Complex", [this] { return Complex(); }, [this](bool v) { SetComplex(v); }, false);
    props.Integer(
        "ChannelCount", [this] { return int64_t(ChannelCount()); },
        [this](int64_t v) { SetChannelCount(v < 1 || v > INT32_MAX ? 1 : static_cast<int>(v)); },
        1);
    props.Double(
        "SamplingFrequency", [this] { return SamplingFrequency(); },
        [this](double v) { SetSamplingFrequency(v); });
    auto stores = [this] { return StoresData(); };
    props.Binary(
        "Data",
        [this](TByteWriter& w) {
            w.UInt8(FData.Complex() ? 1 : 0);
            w.Int32(FData.Length());
            w.Raw(FData.Values(), sizeof(double) * FData.ValueCount());
        },
        [this](TByteReader& r) {
            bool complex = r.UInt8() != 0;
            int32_t n = r.Int32();
            size_t values = static_cast<size_t>(n) * (complex ? 2 : 1);
            // The size must match the rest of the stream exactly, and the check runs before
            // anything is read into Data, so a failing stream leaves Data unchanged.
            if (n < 0 || values * sizeof(double) != r.Remaining())
                throw std::runtime_error("Stream read error");
            TVec v(n, complex);
            r.Raw(v.Values(), values * sizeof(double));
            FData.Copy(v);
        },
        stores);
    props.Binary(
        "SignalBinaryData", [this](TByteWriter& w) { WriteSignalBinaryData(w); },
        [this](TByteReader& r) { ReadSignalBinaryData(r); }, stores);
}

namespace {
// Formats up to four doubles; arguments the format does not use are ignored, and output past the
// buffer is cut off.
std::string Line(const char* fmt, double a, double b, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}
} // namespace

void TSignal::MarksToStrings(std::vector<std::string>& lines) const {
    lines.push_back("Time [s]\tAmplitude");
    for (int i = 0; i < FMarks.Count(); ++i) {
        const TMarkRecord* m = FMarks.Items(i);
        lines.push_back(Line("%.15g\t%.15g", m->Time, m->Amplt));
    }
}

void TSignal::DataToStrings(std::vector<std::string>& lines) const {
    int channels = FChannelCount > 0 ? FChannelCount : 1;
    if (!FComplex) {
        lines.push_back("Time [s]\tValue");
        for (int i = 0; i < FData.Length(); ++i)
            lines.push_back(Line("%.15g\t%.15g", FStartTime + (i / channels) * FDt, FData[i]));
    } else {
        lines.push_back("Time [s]\tRe\tIm");
        for (int i = 0; i < FData.Length(); ++i)
            lines.push_back(Line("%.15g\t%.15g\t%.15g", FStartTime + (i / channels) * FDt,
                                 FData.C(i).real(), FData.C(i).imag()));
    }
}
