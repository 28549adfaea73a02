/*
 * Implements the window functions and their helpers. Each window checks Index and Count through
 * Resolve, then multiplies weights into the vector in place through Apply, which treats real and
 * complex vectors alike. The cosine-sum windows share one routine, which takes three coefficients
 * and a minimum length. Kaiser uses the Bessel I0 series and can take its beta from KaiserBeta.
 * The standalone exponential impact window fills its own vector instead of weighting one.
 */
#include "spectrum/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Checks the range and turns a count of -1 into "up to the end".
int Resolve(const TVec& vec, int index, int count) {
    if (index < 0) throw std::runtime_error("Window: Index < 0");
    // A count of -1 with an index past the end turns negative here and is caught next: Length 8,
    // index 10 gives -2, which raises "Count < 0".
    if (count == -1) count = vec.Length() - index;
    if (count < 0) throw std::runtime_error("Window: Count < 0");
    if (index + count > vec.Length()) throw std::runtime_error("Window: Index + Count > Length");
    return count;
}

// weight receives the offset within the window, not the vector index, so every window's weights
// start at 0 whatever index is.
template <class F> void Apply(TVec& vec, int index, int count, F weight) {
    if (vec.Complex()) {
        TCplx* c = vec.CValues() + index;
        for (int n = 0; n < count; ++n)
            c[n] *= weight(n);
    } else {
        double* d = vec.Values() + index;
        for (int n = 0; n < count; ++n)
            d[n] *= weight(n);
    }
}

// Three-term cosine sum a0 - a1 cos(2 pi n/M) + a2 cos(4 pi n/M), M = N - 1
// (symmetric) or N (periodic). Windows of fewer than minCount points are left
// alone: their formula would divide by zero or reduce to nothing.
void CosineSum(TVec& vec, int index, int count, TWindowMode mode, double a0, double a1, double a2,
               int minCount) {
    count = Resolve(vec, index, count);
    if (count < minCount) return;
    // Example, Hanning on 5 points: symmetric gives m = 4, step pi/2, weights 0, 0.5, 1, 0.5, 0;
    // periodic gives m = 5, so the last point is not zero.
    double m = mode == wmPeriodic ? count : count - 1;
    // With minCount 1, a one-point symmetric window gives m = 0 and is left unchanged here.
    if (m <= 0) return;
    double step = 2 * kPi / m;
    Apply(vec, index, count,
          [&](int n) { return a0 - a1 * std::cos(step * n) + a2 * std::cos(2 * step * n); });
}

} // namespace

std::string SignalWindowName(TSignalWindowType window) {
    switch (window) {
    case wtRectangular:
        return "Rectangular";
    case wtHanning:
        return "Hanning";
    case wtHamming:
        return "Hamming";
    case wtFlatTop:
        return "Flat top";
    case wtBartlett:
        return "Bartlett";
    case wtBlackman:
        return "Blackman";
    case wtBlackmanHarris:
        return "Blackman-Harris";
    case wtBlackmanExact:
        return "Blackman exact";
    case wtCosineTappered:
        return "Cosine tappered";
    case wtKaiser:
        return "Kaiser";
    case wtChebyshev:
        return "Chebyshev";
    case wtExponent:
        return "Exponent down";
    }
    // Reached only for a value outside the enumeration, since every case returns.
    return "";
}

void HanningWindow(TVec& vec, int index, int count, TWindowMode mode) {
    CosineSum(vec, index, count, mode, 0.5, 0.5, 0.0, 3);
}

void HammingWindow(TVec& vec, int index, int count, TWindowMode mode) {
    CosineSum(vec, index, count, mode, 0.54, 0.46, 0.0, 3);
}

void FlatTopWindow(TVec& vec, int index, int count, TWindowMode mode) {
    // The periodic form divides by N directly; it has no extra point.
    CosineSum(vec, index, count, mode, 0.2810639, 0.5208972, 0.1980399, 1);
}

void BartlettWindow(TVec& vec, int index, int count) {
    count = Resolve(vec, index, count);
    // Two points give m = 1 and weights 0, 0, so lengths up to 2 are left unchanged.
    if (count <= 2) return;
    double m = count - 1;
    // Rises linearly to the middle and falls back: 5 points give m = 4 and weights 0, 0.5, 1, 0.5,
    // 0.
    Apply(vec, index, count, [&](int n) { return n <= m / 2 ? 2 * n / m : 2 - 2 * n / m; });
}

void BlackmanWindow(TVec& vec, int index, int count, double alfa, TWindowMode mode) {
    CosineSum(vec, index, count, mode, (alfa + 1) / 2, 0.5, -alfa / 2, 4);
}

void BlackmanHarrisWindow(TVec& vec, int index, int count, TWindowMode mode) {
    CosineSum(vec, index, count, mode, 0.42323, 0.49755, 0.07922, 1);
}

void BlackmanExactWindow(TVec& vec, int index, int count, TWindowMode mode) {
    CosineSum(vec, index, count, mode, 0.42659071, 0.49656062, 0.07684867, 1);
}

void CosineTaperedWindow(TVec& vec, int index, int count, double percent) {
    if (!(percent > 0 && percent < 100)) throw std::runtime_error("not (0 < Percent < 100)");
    count = Resolve(vec, index, count);
    // m is the taper length at each end, the percent being split over both ends. Example: 100
    // points at 10 % give m = 5, w[0..4] = 0, 0.146, 0.5, 0.854, 1, mirrored at the far end.
    int m = static_cast<int>(std::nearbyint(count * percent / 200));
    if (m == 0) return;
    std::vector<double> w(count, 1.0);
    for (int j = 0; j < m; ++j) {
        // A one-sample taper is just the zero end sample.
        w[j] = m == 1 ? 0.0 : (1 - std::cos(j * kPi / (m - 1))) / 2;
        w[count - 1 - j] = w[j];
    }
    Apply(vec, index, count, [&](int n) { return w[n]; });
}

double BesselI0(double x) {
    double q = x * x / 4;
    double term = 1, sum = 1;
    // Each term of the series (x^2/4)^k / (k!)^2 is derived from the one before; the loop stops
    // once a term no longer changes the sum, with 1000 terms as a cap. x = 0 stops at once with 1.
    for (int k = 1; k < 1000; ++k) {
        term *= q / (double(k) * k);
        double next = sum + term;
        if (next == sum) break;
        sum = next;
    }
    return sum;
}

void KaiserWindow(TVec& vec, int index, int count, double beta) {
    count = Resolve(vec, index, count);
    if (count < 2) return;
    // c is the centre and r maps indices onto x in [-1, 1]. Dividing by I0(beta) makes the centre
    // weight 1 when the count is odd.
    double c = (count - 1) / 2.0, r = 1 / c, norm = BesselI0(beta);
    std::vector<double> w(count);
    for (int n = 0; n < count; ++n) {
        double x = (n - c) * r, q = 1 - x * x;
        w[n] = q > 0 ? BesselI0(beta * std::sqrt(q)) / norm : 0.0;
    }
    // The end points sit at x = +-1, where the window is 0; whether (n - c) * r
    // rounds to exactly 1 depends on N, so set them outright for every length.
    w[0] = w[count - 1] = 0;
    Apply(vec, index, count, [&](int n) { return w[n]; });
}

double KaiserBeta(double sidelobeAtt) {
    double a = std::clamp(sidelobeAtt, 13.0, 300.0);
    // Below 13.26 dB beta is 0, which gives the rectangular window. Above 60 dB the linear form
    // applies: 100 dB gives 0.12438 * 106.3 = 13.22.
    if (a < 13.26) return 0;
    if (a <= 60) return 0.76609 * std::pow(a - 13.26, 0.4) + 0.09834 * (a - 13.26);
    return 0.12438 * (a + 6.3);
}

void ChebyshevWindow(TVec& vec, int index, int count, double attenuation) {
    count = Resolve(vec, index, count);
    if (count < 2) return;
    const int n = count;
    double d = std::pow(10.0, attenuation * 2.5 / 20);
    double s = std::tanh(std::log10(d + std::sqrt(d * d - 1)) / (n - 1));
    s *= s;
    std::vector<double> c(n / 2 + 1);
    for (int k = 1; k <= n / 2; ++k)
        c[k] = 1.0 / (double(k) * (k + 1));
    std::vector<double> w(n);
    w[0] = w[n - 1] = 1.0 / (n - 1);
    double r = 1.0 / (n - 1);
    // Only the first ceil(n/2) weights are computed and mirrored to the other end. r holds the
    // largest weight, starting from the end value, so the division below makes the peak 1.
    for (int j = 2; j <= n / 2 + n % 2; ++j) {
        double t = s, sum = 0;
        for (int k = 1; k <= j - 2; ++k) {
            t = t * s * (j - k - 1) * (n - j - k) * c[k];
            // Once the terms underflow to zero every later one is zero too.
            if (t == 0) break;
            sum += t;
        }
        w[j - 1] = w[n - j] = s + sum;
        r = std::max(r, s + sum);
    }
    Apply(vec, index, count, [&](int i) { return w[i] / r; });
}

void ExponentWindow(TVec& vec, int index, int count, double endValue) {
    count = Resolve(vec, index, count);
    if (count < 2) return;
    // Example: 3 points with endValue 0.25 give rate ln 0.25 / 2 and weights 1, 0.5, 0.25.
    double rate = std::log(endValue) / (count - 1);
    Apply(vec, index, count, [&](int n) { return std::exp(n * rate); });
}

namespace {

void CheckEndPercent(double endPercent) {
    if (!(endPercent > 0 && endPercent < 100))
        throw std::runtime_error("The exponential window's end value must lie between 0 and 100 %");
}

} // namespace

void ExponentialWindow(TVec& dst, int length, double endPercent) {
    CheckEndPercent(endPercent);
    dst.Size(length, false);
    if (length == 0) return;
    // A single sample takes rate 0 and weight 1. Example: length 3 at 25 % gives 1, 0.5, 0.25.
    const double rate = length > 1 ? std::log(endPercent / 100.0) / (length - 1) : 0.0;
    double* w = dst.Values();
    for (int n = 0; n < length; ++n)
        w[n] = std::exp(n * rate);
}

double ExponentialWindowTau(int length, double dt, double endPercent) {
    CheckEndPercent(endPercent);
    // Example: length 101, dt 0.001 s and 10 % give 0.1 / ln 10, about 0.0434 s.
    return (length - 1) * dt / -std::log(endPercent / 100.0);
}
