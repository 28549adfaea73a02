// The triggered capture of TSignalIn: each call searches the frames that
// arrived since the previous one and delivers a block placed relative to the
// trigger once enough frames after it have been recorded.

#include "audio/SignalIn.h"

#include <algorithm>
#include <stdexcept>
#include <string>

bool TSignalIn::FindPeak(const TVec& x, int& i) {
    if (x.Complex()) throw std::runtime_error("Src.Complex = True");
    const int n = x.Length();
    while (i < n - 1 && x[i + 1] <= x[i])
        ++i;
    while (i < n - 1 && x[i + 1] >= x[i])
        ++i;
    return i != n - 1;
}

bool TSignalIn::FindValley(const TVec& x, int& i) {
    if (x.Complex()) throw std::runtime_error("Src.Complex = True");
    const int n = x.Length();
    while (i < n - 1 && x[i + 1] >= x[i])
        ++i;
    while (i < n - 1 && x[i + 1] <= x[i])
        ++i;
    return i != n - 1;
}

namespace {
// Channel ch of the first frames of block into the first values of out.
void WriteChannel(const TVec& block, int channels, int ch, int frames, TSignal& out) {
    if (ch >= channels) throw std::runtime_error("Phase >= Factor");
    TVec& d = out.Data();
    if (frames > d.Length()) frames = d.Length(); // never past the output's end
    for (int j = 0; j < frames; ++j)
        d[j] = block[j * channels + ch];
}
} // namespace

bool TSignalIn::CaptureTriggered(TSignal* left, TSignal* right) {
    TSignal* const channels[] = {left, right};
    return CaptureTriggered(channels);
}

bool TSignalIn::CaptureTriggered(std::span<TSignal* const> outputs) {
    UpdatePosition();
    const int64_t P = Position();
    const int ch = FTriggerChannel;
    // (The first two are left to the copy's own error, as they always were.)
    if (ch > chRight && ch >= ChannelCount())
        throw std::runtime_error("TriggerChannel " + std::to_string(ch + 1) +
                                 " is beyond the recording's " + std::to_string(ChannelCount()) +
                                 " channels");
    if (FTriggering == trNone) {
        CopyLatest(outputs);
        FTriggered[ch] = false;
        return true;
    }
    TSignal* ref = size_t(ch) < outputs.size() ? outputs[ch] : nullptr;
    for (size_t i = 0; !ref && i < outputs.size(); ++i)
        ref = outputs[i];
    if (!ref)
        throw std::runtime_error(outputs.size() <= 2 ? "SignalLeft = nil and SignalRight = nil!"
                                                     : "No signal to capture into");
    if (FTriggering == trSingle && FTriggered[ch]) return false;

    const int64_t L = ref->Length();
    int64_t b = P - RingFrames();
    if (b < 0) b = 0;
    const int64_t c = FScanPosition[ch];
    if (c < b) {
        // The frames still to be searched were overwritten: start afresh.
        FScanPosition[ch] = P;
        return false;
    }
    FTriggerSignal.SetLength(static_cast<int>(P - c));
    CopyChannel(FTriggerSignal, ch);
    const TVec& x = FTriggerSignal.Data();
    const int n = x.Length();
    const double A = FTriggerAbove, B = FTriggerBelow;

    // FTriggerIndex ends on the sample that triggered, else on the last one
    // searched. The search runs over every frame that arrived, so each mode
    // has a loop of its own.
    int i = 1;
    FTriggerIndex = 0;
    bool found = false;
    const double* v = x.Values();
    // Sixteen frames at a time with no branch (the test is written with
    // bitwise operators), then the first frame of them that triggers.
    auto search = [&](auto hit) {
        while (i < n) {
            const int end = std::min(n, i + 16);
            bool any = false;
            for (int k = i; k < end; ++k)
                any |= hit(v[k - 1], v[k]);
            if (any) {
                while (!hit(v[i - 1], v[i]))
                    ++i;
                found = true;
                FTriggerIndex = i;
                return;
            }
            i = end;
        }
        if (n > 1) FTriggerIndex = n - 1;
    };
    switch (FTriggerMode) {
    case trCrossing:
        // From at or above A: back to A or below; from at or below B: up to
        // B or above; from between them: out to either.
        search([A, B](double prev, double cur) {
            const bool above = prev >= A, below = prev <= B;
            return (above & (cur <= A)) | (!above & below & (cur >= B)) |
                   (!above & !below & ((cur <= B) | (cur >= A)));
        });
        break;
    case trAboveBelow:
        search([A, B](double, double cur) { return (cur > A) | (cur < B); });
        break;
    case trPeak:
        while (!found && i < n) {
            if (x[i] > A) found = FindPeak(x, i);
            if (x[i] < B) found = FindValley(x, i);
            FTriggerIndex = i;
            ++i;
        }
        break;
    default: // no mode triggers
        if (n > 1) FTriggerIndex = n - 1;
        break;
    }

    bool result = false;
    if (found) {
        const int64_t idx = FTriggerIndex;
        int64_t e = 0;
        switch (FTriggerPosition) {
        case tpAfter:
            e = idx - 1;
            break;
        case tpBefore:
            e = idx - L + 1;
            break;
        case tpCenter:
            e = idx - L / 2;
            break;
        case tpUser:
            e = idx - FTriggerDelay - 1;
            break;
        }
        const int64_t start = c + e;
        const int64_t g = P - start;
        if (start < b) {
            // The block would begin before the oldest frame in the ring.
            FScanPosition[ch] = P;
            return false;
        }
        if (g < L) {
            // Not enough frames after the block start yet: search again from
            // just before the trigger sample next time.
            FTriggerIndex = static_cast<int>(idx - 1);
        } else {
            const int channels = ChannelCount();
            FTriggerSignal.Data().SetLength(static_cast<int>(g * channels));
            CopyFromRing(FTriggerSignal.Data());
            const TVec& block = FTriggerSignal.Data();
            for (size_t i = 0; i < outputs.size(); ++i)
                if (TSignal* out = outputs[i]) {
                    WriteChannel(block, channels, int(i), static_cast<int>(L), *out);
                    out->SetSamplingFrequency(SamplingFrequency());
                }
            FTriggered[ch] = true;
            result = true;
        }
    }
    FScanPosition[ch] += FTriggerIndex;
    return result;
}
