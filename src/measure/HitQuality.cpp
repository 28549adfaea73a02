#include "measure/HitQuality.h"

#include "measure/ChannelTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <limits>
#include <numbers>
#include <stdexcept>

// Double hits
// -----------
// A hammer that bounces strikes twice: after the main pulse has ended the
// force rises again with the same sign. Three things make a naive "second
// peak above x%" test wrong on sound-card captures:
//  - AC coupling: the input's high-pass turns a pulse into pulse plus a slow
//    undershoot of opposite sign (about area * 2*pi*fc deep: 12% of the peak
//    for a 1.5 ms pulse and a 20 Hz corner) that recovers with the corner's
//    time constant. A bounce rides on that recovering baseline, so it may
//    never cross zero, while the recovery itself rises steadily and is no hit.
//  - noise: a weak bounce after a weak hit (5% of 30% of full scale) is only
//    a few noise RMS high sample by sample.
//  - ringing picked up from the structure, which is no bounce either.
// The rule, on the force oriented so that the main pulse is positive:
//  1. The main pulse is the largest excursion from the record's median; its
//     width W is taken at half height. It ends where it falls below 10%.
//  2. Smooth with a centred box of W samples: a bounce lasts about as long
//     as the hit, so this keeps ~80% of its height while white noise drops
//     by sqrt(W).
//  3. Track the baseline with a morphological opening (running minimum, then
//     running maximum) over 4 W + 1 samples: it reproduces any monotone stretch
//     exactly (the undershoot and its recovery, mains hum) and cuts off every
//     positive bump narrower than the window (a hit, a bounce).
//  4. The excursion is smoothed force minus baseline. A second hit needs the
//     excursion, after the main pulse has ended, to stay above the threshold
//     for W/2 consecutive samples ("Strength" is the largest level held that
//     long). The threshold is the larger of 2% of the main peak (well under
//     the smallest bounce we must see, 5%, which keeps about 60% of its
//     height through the smoothing, the hold and a steeply recovering
//     baseline) and 8 times the smoothed noise RMS (the opening sits near the
//     noise's lower envelope, so pure noise held for W/2 samples reaches
//     about 6 of those in a record of 16k samples).
//     Ringing that leaks into the force channel counts as noise only while
//     it stays under about -60 dB FS; stronger leakage can read as a bounce.
//  5. A strike before the main pulse (a capture longer than the time
//     between strikes, whose later strike is the harder) is a double hit
//     too, found by the same rule on the stretch before the main pulse: the
//     earlier strike is then the first hit and the main pulse the second.
// The noise RMS comes from the median absolute first difference, which the
// few samples of a pulse and the slow undershoot do not move.

namespace {

void CheckArgs(const double* x, int n, double sampleRate) {
    if (!x) throw std::invalid_argument("Hit check: no force samples");
    if (n < 1) throw std::invalid_argument("Hit check: empty capture");
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        throw std::invalid_argument("Hit check: the sample rate must be positive");
}

// Work arrays of the checks, kept from one capture to the next on each
// thread: a long run screens thousands of captures of one length, and fresh
// arrays of that length cost more in page faults and zeroing than the
// checks' own arithmetic. Every array is written before it is read.
struct TWork {
    std::vector<double> Sample; // the values a median is taken of
    std::vector<uint64_t> Keys; // and their keys
    std::vector<double> Sum, Smooth, Opened, Base, Held;
    std::vector<double> Pad, Suffix; // of the running extremes
};

TWork& Work() {
    thread_local TWork w;
    return w;
}

// Sizes a work array; what it held is overwritten by its user.
double* Sized(std::vector<double>& v, size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// The value with `mid` values below it in the sorted order of v[0, n), as
// nth_element gives it. Picked by the digits of order-keeping integer keys,
// 11 bits at a time from the top: a count of each digit tells which one the
// value has, and only the keys with that digit are kept for the next; the
// digits start where the keys left begin to differ. No branch depends on
// the data, where nth_element's partitions mispredict about every other
// step on noise.
double Select(const double* v, size_t n, size_t mid, std::vector<uint64_t>& work) {
    constexpr uint64_t Sign = uint64_t(1) << 63;
    if (work.size() < n) work.resize(n);
    uint64_t* keys = work.data();
    for (size_t i = 0; i < n; ++i) {
        uint64_t b;
        std::memcpy(&b, &v[i], sizeof b);
        keys[i] = b & Sign ? ~b : b | Sign; // negative numbers in reverse, below the rest
    }
    size_t count = n;
    while (count > 1) {
        // The bits in which the keys left differ: the next digit is the 11
        // bits from the highest of them down (none: all are equal).
        uint64_t differ = 0;
        for (size_t i = 1; i < count; ++i)
            differ |= keys[i] ^ keys[0];
        if (!differ) break;
        const int shift = std::max(0, 64 - std::countl_zero(differ) - 11);
        const uint64_t mask = (uint64_t(1) << std::min(11, 64 - shift)) - 1;
        uint32_t hist[2048] = {};
        for (size_t i = 0; i < count; ++i)
            ++hist[(keys[i] >> shift) & mask];
        uint64_t digit = 0;
        while (mid >= hist[digit])
            mid -= hist[digit++];
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            keys[kept] = keys[i];
            kept += ((keys[i] >> shift) & mask) == digit;
        }
        count = kept;
    }
    const uint64_t key = keys[0];
    const uint64_t b = key & Sign ? key & ~Sign : ~key;
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The median of the first n values of v.
double Median(const std::vector<double>& v, size_t n, std::vector<uint64_t>& work) {
    if (n == 0) return 0;
    return Select(v.data(), n, n / 2, work);
}

// Medians over long captures look at every k-th sample only: 8192 or more
// samples give the level and the noise to well under a percent, and a median
// of the whole of a long capture would cost more than its spectrum.
int MedianStride(int n) {
    return std::max(1, n / 8192);
}

// White-noise RMS from the median absolute first difference: the difference
// of white noise has RMS sqrt(2) sigma, and 0.6745 is the normal MAD ratio.
double NoiseRms(const double* x, int n) {
    if (n < 3) return 0;
    const int stride = MedianStride(n);
    std::vector<double>& d = Work().Sample;
    double* out = Sized(d, size_t(n / stride + 1));
    size_t count = 0;
    for (int i = 1; i < n; i += stride)
        out[count++] = std::fabs(x[i] - x[i - 1]);
    return Median(d, count, Work().Keys) / (0.6745 * std::sqrt(2.0));
}

// The main pulse: largest excursion from the median, oriented positive.
struct TPulse {
    bool Found = false;
    double Baseline = 0;
    double Sign = 1;
    int Peak = 0;
    double Height = 0;
    double WidthSamples = 1; // at half height
    int Start = 0;           // first sample at or above 2% of the height
    int End = 0;             // first sample after the peak below 10%
};

TPulse FindPulse(const double* x, int n, double noise) {
    TPulse p;
    const int stride = MedianStride(n);
    std::vector<double>& level = Work().Sample;
    double* out = Sized(level, size_t(n / stride + 1));
    size_t count = 0;
    for (int i = 0; i < n; i += stride)
        out[count++] = x[i];
    p.Baseline = Median(level, count, Work().Keys);
    // The first largest and the first smallest sample: their values first,
    // in four independent lanes, then where each first occurs. (A NaN in
    // the first sample would hide the values; the plain search then.)
    double top[4], bottom[4];
    std::fill(top, top + 4, x[0]);
    std::fill(bottom, bottom + 4, x[0]);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            top[k] = std::max(top[k], x[i + k]);
            bottom[k] = std::min(bottom[k], x[i + k]);
        }
    for (; i < n; ++i) {
        top[0] = std::max(top[0], x[i]);
        bottom[0] = std::min(bottom[0], x[i]);
    }
    const double highest = std::max({top[0], top[1], top[2], top[3]});
    const double lowest = std::min({bottom[0], bottom[1], bottom[2], bottom[3]});
    int hi = 0, lo = 0;
    if (std::isnan(x[0])) {
        for (int j = 1; j < n; ++j) {
            if (x[j] > x[hi]) hi = j;
            if (x[j] < x[lo]) lo = j;
        }
    } else {
        while (x[hi] != highest)
            ++hi;
        while (x[lo] != lowest)
            ++lo;
    }
    const double up = x[hi] - p.Baseline, down = p.Baseline - x[lo];
    p.Sign = up >= down ? 1 : -1;
    p.Peak = up >= down ? hi : lo;
    p.Height = std::max(up, down);
    // A pulse must stand clear of the noise to have a width and a spectrum.
    p.Found = p.Height > 0 && p.Height > 8 * noise;
    if (!p.Found) return p;
    auto y = [&](int i) { return p.Sign * (x[i] - p.Baseline); };
    const double half = p.Height / 2;
    int l = p.Peak, r = p.Peak;
    while (l > 0 && y(l - 1) > half)
        --l;
    while (r < n - 1 && y(r + 1) > half)
        ++r;
    // Crossings interpolated linearly between the samples either side.
    double left = l, right = r;
    if (l > 0) left = l - (y(l) - half) / (y(l) - y(l - 1));
    if (r < n - 1) right = r + (y(r) - half) / (y(r) - y(r + 1));
    p.WidthSamples = std::max(1.0, right - left);
    p.Start = p.Peak;
    while (p.Start > 0 && y(p.Start - 1) >= 0.02 * p.Height)
        --p.Start;
    p.End = p.Peak;
    while (p.End < n - 1 && y(p.End) >= 0.1 * p.Height)
        ++p.End;
    return p;
}

// Running minimum (maximum with Max) of v[0, n) over the window
// [i - left, i + right], truncated at the ends, into out[0, n). The input,
// padded with values that never win, is cut into blocks as long as the
// window; within each block one pass keeps the extreme from the block's
// start and one from its end. Every window spans at most two blocks, so its
// extreme is the end-running value at its first sample against the
// start-running value at its last (van Herk, Gil and Werman): three passes
// with no branch on the data, where a queue of candidates mispredicts on
// noise. The extremes are the window's own values, exactly.
template <bool Max>
void RunningExtreme(const double* v, int n, int left, int right, double* out, TWork& w) {
    auto pick = [](double a, double b) { return Max ? std::max(a, b) : std::min(a, b); };
    const double never = Max ? -std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::infinity();
    const size_t len = size_t(n) + size_t(left) + size_t(right);
    const size_t block = size_t(left) + size_t(right) + 1;
    double* pad = Sized(w.Pad, len);
    double* suffix = Sized(w.Suffix, len);
    std::fill(pad, pad + left, never);
    std::copy(v, v + n, pad + left);
    std::fill(pad + left + n, pad + len, never);
    for (size_t start = 0; start < len; start += block) {
        const size_t end = std::min(len, start + block);
        suffix[end - 1] = pad[end - 1];
        for (size_t k = end - 1; k > start; --k)
            suffix[k - 1] = pick(pad[k - 1], suffix[k]);
        for (size_t k = start + 1; k < end; ++k)
            pad[k] = pick(pad[k - 1], pad[k]); // now running from the block's start
    }
    const size_t span = block - 1;
    for (size_t i = 0; i < size_t(n); ++i)
        out[i] = pick(suffix[i], pad[i + span]);
}

// |sum x[k] e^{-i 2 pi f k / fs}|^2 over the pulse segment.
double Energy(const std::vector<double>& seg, double f, double sampleRate) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * f / sampleRate);
    std::complex<double> w = 1, sum = 0;
    for (double v : seg) {
        sum += v * w;
        w *= step;
    }
    return std::norm(sum);
}


// The smoothed, oriented force of the double-hit rule (steps 2 and 3 of the
// rule's first half) and the quantities the search needs.
struct TSmoothed {
    const double* Sum = nullptr; // prefix sums of the oriented force, n + 1
    const double* Z = nullptr;   // the force smoothed over W samples
    int Width = 1;               // W
    int Half = 2;                // the opening's half-window, 2 W
    int Hold = 2;                // samples a second hit must stay above the threshold
    int From = 0;                // where the search starts: after the pulse's end
};

TSmoothed Smooth(const double* force, int n, const TPulse& p, TWork& w) {
    TSmoothed s;
    s.Width = std::max(1, int(std::lround(p.WidthSamples)));
    const int width = s.Width;
    // Centred box of `width` samples, from prefix sums.
    double* sum = Sized(w.Sum, size_t(n) + 1);
    sum[0] = 0.0;
    for (int i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + p.Sign * (force[i] - p.Baseline);
    double* z = Sized(w.Smooth, size_t(n));
    const int h = width / 2;
    // The box is cut short at either end; between them it spans `width`.
    const int inFrom = std::min(n, h), inTo = std::max(inFrom, n - width + h + 1);
    auto edge = [&](int i) {
        const int a = std::max(0, i - h), b = std::min(n, i - h + width);
        z[i] = (sum[b] - sum[a]) / (b - a);
    };
    for (int i = 0; i < inFrom; ++i)
        edge(i);
    const double span = width;
    for (int i = inFrom; i < inTo; ++i)
        z[i] = (sum[i - h + width] - sum[i - h]) / span;
    for (int i = inTo; i < n; ++i)
        edge(i);
    s.Sum = sum;
    s.Z = z;
    s.Half = 2 * width; // opening window 4 W + 1
    s.Hold = std::max(2, width / 2);
    // Search after the main pulse and the smoothing's reach past its end.
    s.From = std::min(n, p.End + h + 1);
    return s;
}

// The level held for Hold samples at each i of [first, last) (indices into
// the capture, first >= From + Hold - 1): the running minimum of the
// excess, smoothed force minus its opening, over [i - Hold + 1, i]. The
// opening is taken over [lo, hi), which must reach 4 W beyond the excess
// needed on either side (or to the capture's ends) for it to be exact there.
// Calls found(i, level) in order of i.
template <class Found>
void HeldLevels(const TSmoothed& s, int n, int first, int last, TWork& w, Found found) {
    const int need = first - s.Hold + 1; // first excess sample needed
    const int lo = std::max(0, need - 2 * s.Half), hi = std::min(n, last + 2 * s.Half);
    const int len = hi - lo;
    double* opened = Sized(w.Opened, size_t(len));
    double* base = Sized(w.Base, size_t(len));
    RunningExtreme<false>(s.Z + lo, len, s.Half, s.Half, opened, w);
    RunningExtreme<true>(opened, len, s.Half, s.Half, base, w);
    const int m = last - need;
    double* excess = opened; // the opening is in `base` now
    for (int i = 0; i < m; ++i)
        excess[i] = s.Z[need + i] - base[need - lo + i];
    double* held = Sized(w.Held, size_t(m));
    RunningExtreme<false>(excess, m, s.Hold - 1, 0, held, w);
    for (int i = s.Hold - 1; i < m; ++i)
        found(need + i, held[i]);
}

// The second hit's own height and time: the largest unsmoothed excursion
// over the baseline within W of the strongest run's middle. `base` holds
// the opening from index `lo` on; `peak` starts at 0.
int SecondPeakNear(const TSmoothed& s, int n, int bestAt, const double* base, int lo,
                   double& peak) {
    int at = bestAt;
    for (int i = std::max(s.From, bestAt - s.Width); i < std::min(n, bestAt + s.Width + 1); ++i) {
        const double e = s.Sum[i + 1] - s.Sum[i] - base[i - lo];
        if (e > peak) {
            peak = e;
            at = i;
        }
    }
    return at;
}

// A strike before the largest pulse: the capture was triggered by a hit
// and a harder one followed (a capture longer than the time between
// strikes holds both). The same rule as for a bounce, on the stretch from
// the capture's start up to the smoothing's reach before the largest
// pulse: the excursion over the tracked baseline held for W/2 samples above
// the threshold. Found: the earlier strike's height (unsmoothed) and where
// its peak is.
struct TEarlierHit {
    bool Found = false;
    double Strength = 0;
    double Peak = 0;
    int At = 0;
};

TEarlierHit FindEarlierHit(int n, const TPulse& p, const TSmoothed& s, double threshold,
                           TWork& w) {
    TEarlierHit r;
    const int end = std::max(0, p.Start - s.Width / 2 - 1);
    if (end < s.Hold) return r;
    double best = -std::numeric_limits<double>::infinity();
    int bestAt = 0;
    HeldLevels(s, n, s.Hold - 1, end, w, [&](int i, double level) {
        if (level > best) {
            best = level;
            bestAt = i - s.Hold / 2;
        }
    });
    r.Strength = std::max(0.0, best);
    if (!(best > threshold)) return r;
    r.Found = true;
    // HeldLevels left the opening in w.Base from the capture's start.
    r.At = bestAt;
    for (int i = std::max(0, bestAt - s.Width); i < std::min(end, bestAt + s.Width + 1); ++i) {
        const double e = s.Sum[i + 1] - s.Sum[i] - w.Base[size_t(i)];
        if (e > r.Peak) {
            r.Peak = e;
            r.At = i;
        }
    }
    return r;
}

// The checks below share the noise estimate and the main pulse, which cost
// a median of the whole capture each: AssessHit finds them once.
TDoubleHitCheck DoubleHitWith(const double* force, int n, double sampleRate, double noise,
                              const TPulse& p) {
    TDoubleHitCheck c;
    c.NoiseRms = noise;
    c.PulseFound = p.Found;
    c.Peak = p.Height;
    if (!p.Found) return c;
    c.WidthS = p.WidthSamples / sampleRate;

    TWork& w = Work();
    const TSmoothed s = Smooth(force, n, p, w);
    const double smoothedNoise = c.NoiseRms / std::sqrt(double(s.Width));
    c.Threshold = std::max(0.02 * p.Height, 8 * smoothedNoise);
    if (n - s.From >= s.Hold) {
        double best = -std::numeric_limits<double>::infinity();
        int bestAt = s.From;
        // Level held for `hold` samples: the largest, and where it is (the
        // middle of its run).
        HeldLevels(s, n, s.From + s.Hold - 1, n, w, [&](int i, double level) {
            if (level > best) {
                best = level;
                bestAt = i - s.Hold / 2;
            }
        });
        c.Strength = std::max(0.0, best);
        // HeldLevels left the opening in w.Base, from `lo` on.
        const int lo = std::max(0, s.From - 2 * s.Half);
        const int at = SecondPeakNear(s, n, bestAt, w.Base.data(), lo, c.SecondPeak);
        c.DelayS = (at - p.Peak) / sampleRate;
        c.Found = c.Strength > c.Threshold;
        if (c.Found) return c;
    }
    // A strike before the largest pulse: that one is the first hit, the
    // largest the second.
    const TEarlierHit e = FindEarlierHit(n, p, s, c.Threshold, w);
    if (e.Found) {
        c.Found = true;
        c.Strength = e.Strength;
        c.SecondPeak = p.Height;
        c.Peak = e.Peak;
        c.DelayS = (p.Peak - e.At) / sampleRate;
    }
    return c;
}

// What AssessHit needs of the double-hit check (whether there is a second
// hit, its height and delay), the same as DoubleHitWith gives, for less: in
// a stretch of Half samples the opening lies at or above the smallest
// smoothed value within Half either side (an erosion's value is one of its
// window's, and the dilation after it does not go lower), so no excess, and
// no level held, exceeds the stretch's largest smoothed value less that
// smallest one. A stretch whose bound is within the threshold cannot hold
// the strongest run of a second hit, and the held levels are worked out
// over the other stretches only. Strength is left out: where nothing is
// found it is not worked out exactly.
struct TSecondHit {
    bool Found = false;
    double First = 0;  // the first hit's height: the main pulse's, or an earlier strike's
    double Peak = 0;   // height, unsmoothed (input units)
    double DelayS = 0; // from the first hit's peak
};

TSecondHit FindSecondHit(const double* force, int n, double sampleRate, double noise,
                         const TPulse& p) {
    TSecondHit r;
    if (!p.Found) return r;
    TWork& w = Work();
    const TSmoothed s = Smooth(force, n, p, w);
    const double threshold =
        std::max(0.02 * p.Height, 8 * (noise / std::sqrt(double(s.Width))));
    const int first = s.From + s.Hold - 1; // the first level held
    auto earlier = [&] {
        const TEarlierHit e = FindEarlierHit(n, p, s, threshold, w);
        if (e.Found) {
            r.Found = true;
            r.First = e.Peak;
            r.Peak = p.Height;
            r.DelayS = (p.Peak - e.At) / sampleRate;
        }
        return r;
    };
    if (first >= n) return earlier();
    const int k = s.Half;
    const int blocks = (n + k - 1) / k;
    double* lows = Sized(w.Sample, size_t(2 * blocks));
    double* highs = lows + blocks;
    for (int b = 0; b < blocks; ++b) {
        const int a = b * k, e = std::min(n, a + k);
        // Four independent lanes: the order does not change an extreme.
        double lo[4], hi[4];
        std::fill(lo, lo + 4, s.Z[a]);
        std::fill(hi, hi + 4, s.Z[a]);
        int i = a;
        for (; i + 4 <= e; i += 4)
            for (int j = 0; j < 4; ++j) {
                lo[j] = std::min(lo[j], s.Z[i + j]);
                hi[j] = std::max(hi[j], s.Z[i + j]);
            }
        for (; i < e; ++i) {
            lo[0] = std::min(lo[0], s.Z[i]);
            hi[0] = std::max(hi[0], s.Z[i]);
        }
        lows[b] = std::min({lo[0], lo[1], lo[2], lo[3]});
        highs[b] = std::max({hi[0], hi[1], hi[2], hi[3]});
    }
    auto open = [&](int j) {
        const double floor =
            std::min({lows[std::max(0, j - 1)], lows[j], lows[std::min(blocks - 1, j + 1)]});
        return highs[j] - floor > threshold;
    };
    // The strongest run over the open stretches, in order: where the levels
    // elsewhere are within the threshold, it is the strongest of all when
    // it exceeds the threshold, and the first of equals as well.
    double best = -std::numeric_limits<double>::infinity();
    int bestAt = s.From;
    for (int b = first / k; b < blocks;) {
        if (!open(b)) {
            ++b;
            continue;
        }
        int e = b + 1;
        while (e < blocks && open(e))
            ++e;
        HeldLevels(s, n, std::max(first, b * k), std::min(n, e * k), w, [&](int i, double level) {
            if (level > best) {
                best = level;
                bestAt = i - s.Hold / 2;
            }
        });
        b = e;
    }
    if (!(best > threshold)) return earlier();
    r.Found = true;
    // The opening around the run, exact within 4 W of its ends.
    const int from = std::max(s.From, bestAt - s.Width), to = std::min(n, bestAt + s.Width + 1);
    const int lo = std::max(0, from - 2 * k), hi = std::min(n, to + 2 * k);
    double* opened = Sized(w.Opened, size_t(hi - lo));
    double* base = Sized(w.Base, size_t(hi - lo));
    RunningExtreme<false>(s.Z + lo, hi - lo, k, k, opened, w);
    RunningExtreme<true>(opened, hi - lo, k, k, base, w);
    const int at = SecondPeakNear(s, n, bestAt, base, lo, r.Peak);
    r.First = p.Height;
    r.DelayS = (at - p.Peak) / sampleRate;
    return r;
}

TRollOff RollOffWith(const double* force, int n, double sampleRate, const TPulse& p);

} // namespace

TDoubleHitCheck CheckDoubleHit(const double* force, int n, double sampleRate) {
    CheckArgs(force, n, sampleRate);
    const double noise = NoiseRms(force, n);
    return DoubleHitWith(force, n, sampleRate, noise, FindPulse(force, n, noise));
}

bool IsOverloaded(const double* x, int n, double fullScale) {
    if (n > 0 && !x) throw std::invalid_argument("Overload check: no samples");
    if (!(fullScale > 0))
        throw std::invalid_argument("Overload check: full scale must be positive");
    const double limit = 0.999 * fullScale;
    // A run on one rail: a sign change between two loud samples is a fast
    // signal, not an input held at its limit.
    for (int i = 1; i < n; ++i)
        if ((x[i] >= limit && x[i - 1] >= limit) || (x[i] <= -limit && x[i - 1] <= -limit))
            return true;
    return false;
}

TRollOff ForceRollOff(const double* force, int n, double sampleRate) {
    CheckArgs(force, n, sampleRate);
    return RollOffWith(force, n, sampleRate, FindPulse(force, n, NoiseRms(force, n)));
}

namespace {
TRollOff RollOffWith(const double* force, int n, double sampleRate, const TPulse& p) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TRollOff r{nan, nan};
    if (!p.Found) return r;
    // The pulse down to 2% of its height either side, one sample beyond.
    const double floor = 0.02 * p.Height;
    int a = p.Start, b = p.Peak;
    // At most 1024 samples either side of the peak (21 ms at 48 kHz, far
    // beyond any hammer pulse): the direct transform below costs the square
    // of the segment's length when a signal never falls back.
    constexpr int Reach = 1024;
    while (b < n - 1 && b < p.Peak + Reach && p.Sign * (force[b] - p.Baseline) >= floor)
        ++b;
    a = std::max({0, a - 1, p.Peak - Reach});
    std::vector<double> seg;
    for (int i = a; i <= b; ++i)
        seg.push_back(force[i] - p.Baseline);
    const double level = Energy(seg, 0, sampleRate);
    if (!(level > 0)) return r;
    // Scan upward in steps fine against the segment's length (the main lobe
    // is about 1.5 / duration wide), then bisect on the first crossing.
    const double nyquist = sampleRate / 2;
    const double step = sampleRate / (16.0 * double(seg.size()));
    auto crossing = [&](double ratio) {
        double lo = 0;
        for (double f = step; f <= nyquist; f += step) {
            if (Energy(seg, f, sampleRate) <= ratio * level) {
                double hi = f;
                for (int k = 0; k < 60 && hi - lo > 1e-9 * hi; ++k) {
                    const double mid = (lo + hi) / 2;
                    (Energy(seg, mid, sampleRate) <= ratio * level ? hi : lo) = mid;
                }
                return (lo + hi) / 2;
            }
            lo = f;
        }
        return nan;
    };
    r.Minus10Hz = crossing(0.1);
    r.Minus20Hz = crossing(0.01);
    return r;
}
} // namespace

// A response still ringing when the record ends is cut off: the FRF of a cut
// decay leaks into its neighbours and its damping reads too high. Left at 1%
// of its peak (-40 dB) the cut changes a mode's peak by well under the
// scatter between hits, so that is the bar; the tail's own mean is removed
// (a DC offset is no ringing), and a tail that is no louder than twice the
// pre-trigger noise cannot be told from noise, so it raises nothing.
bool IsResponseTruncated(const double* response, int n, int forceStart) {
    if (n > 0 && !response) throw std::invalid_argument("Truncation check: no response samples");
    const int tail = std::max(32, n / 20);
    if (n < 2 * tail) return false; // too short to tell a tail from the start
    auto rms = [&](int from, int to) {
        double mean = 0;
        for (int i = from; i < to; ++i)
            mean += response[i];
        mean /= (to - from);
        double s = 0;
        for (int i = from; i < to; ++i)
            s += (response[i] - mean) * (response[i] - mean);
        return std::sqrt(s / (to - from));
    };
    const double tailRms = rms(n - tail, n);
    double peak = 0;
    for (int i = 0; i < n - tail; ++i)
        peak = std::max(peak, std::fabs(response[i]));
    const double noise = forceStart >= 32 ? rms(0, forceStart) : 0.0;
    return tailRms > 0.01 * peak && tailRms > 2 * noise;
}

namespace {
std::string Format(const char* fmt, double a, double b = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}
} // namespace

std::vector<std::string> THitQuality::Warnings(const TChannelTable* table) const {
    std::vector<std::string> w;
    if (DoubleHit)
        w.push_back(Format("double hit: a second hit of %.0f%% of the first, %.1f ms after it",
                           100 * SecondHitRatio, 1000 * SecondHitDelayS));
    if (SoftTip)
        w.push_back(Format("force spectrum 20 dB down at %.0f Hz, below the top of the range "
                           "shown (%.0f Hz): use a harder hammer tip",
                           RollOff20Hz, ShownTopHz));
    if (OverloadedChannels) {
        for (int c = 1; c <= 32; ++c)
            if (OverloadedChannels >> (c - 1) & 1u)
                w.push_back((table ? table->ChannelName(c) : "channel " + std::to_string(c)) +
                            " clipped");
    } else if (ResponseOverload) {
        w.push_back("response overloaded");
    }
    if (ResponseTruncated) w.push_back("response has not died away by the end of the record");
    return w;
}

namespace {
// The checks of the force, shared by both forms of AssessHit; returns where
// its pulse starts (0 without one), which the truncation check needs.
int AssessForce(const double* force, int n, double sampleRate, double fullScale,
                double shownTopHz, THitQuality& q) {
    CheckArgs(force, n, sampleRate);
    if (!(fullScale > 0)) throw std::invalid_argument("Hit check: full scale must be positive");
    const double noise = NoiseRms(force, n);
    const TPulse pulse = FindPulse(force, n, noise);
    // The bounds spare most of the record the opening.
    const TSecondHit d = FindSecondHit(force, n, sampleRate, noise, pulse);
    q.DoubleHit = d.Found;
    if (d.Found) {
        q.SecondHitRatio = d.Peak / d.First;
        q.SecondHitDelayS = d.DelayS;
    }
    const TRollOff r = RollOffWith(force, n, sampleRate, pulse);
    q.RollOff10Hz = r.Minus10Hz;
    q.RollOff20Hz = r.Minus20Hz;
    q.ShownTopHz = shownTopHz;
    q.SoftTip = std::isfinite(r.Minus20Hz) && r.Minus20Hz < shownTopHz;
    return pulse.Found ? pulse.Start : 0;
}
} // namespace

THitQuality AssessHit(const double* force, const double* response, int n, double sampleRate,
                      double fullScale, double shownTopHz) {
    THitQuality q;
    const int start = AssessForce(force, n, sampleRate, fullScale, shownTopHz, q);
    if (response) {
        q.ResponseOverload = IsOverloaded(response, n, fullScale);
        q.ResponseTruncated = IsResponseTruncated(response, n, start);
    }
    return q;
}

THitQuality AssessHit(const TChannelTable& table, std::span<const double* const> channels, int n,
                      double sampleRate, double fullScale, double shownTopHz) {
    const TChannelRow* force = table.Force();
    if (!force) throw std::invalid_argument("Hit check: the channel table has no force");
    auto samples = [&](const TChannelRow& row) {
        const size_t at = size_t(row.Channel - 1);
        if (row.Channel < 1 || row.Channel > TChannelTable::MaxChannels ||
            at >= channels.size() || !channels[at])
            throw std::invalid_argument("Hit check: no samples for channel " +
                                        std::to_string(row.Channel));
        return channels[at];
    };
    const double* f = samples(*force);
    const std::vector<const TChannelRow*> responses = table.Responses();
    for (const TChannelRow* r : responses)
        samples(*r);
    THitQuality q;
    const int start = AssessForce(f, n, sampleRate, fullScale, shownTopHz, q);
    if (IsOverloaded(f, n, fullScale)) q.OverloadedChannels |= 1u << (force->Channel - 1);
    for (const TChannelRow* r : responses) {
        const double* x = samples(*r);
        if (IsOverloaded(x, n, fullScale)) {
            q.OverloadedChannels |= 1u << (r->Channel - 1);
            q.ResponseOverload = true;
        }
        q.ResponseTruncated = q.ResponseTruncated || IsResponseTruncated(x, n, start);
    }
    return q;
}
