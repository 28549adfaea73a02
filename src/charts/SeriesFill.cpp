/*
 * Builds chart point vectors from a value array. It emits either every finite value at its own x,
 * or, when down-sampled, a maximum and minimum pair per chunk.
 */
#include "charts/SeriesFill.h"

#include <cmath>

int DownSampleChunk(int n, int widthPixels) {
    // Chunking needs more than 3 values per pixel, and chunks of 2 or fewer are not used. For
    // example, 3100 values over 1000 px give 3100 / 3000 = 1, so the result is 0. 10000 values
    // over 1000 px give 3.
    if (widthPixels <= 0 || n / 3.0 <= widthPixels) return 0;
    const int c = n / (3 * widthPixels);
    return c <= 2 ? 0 : c;
}

void FillSeriesPoints(const double* y, int n, double x0, double dx, bool pixelDownSample,
                      int widthPixels, std::vector<double>& xs, std::vector<double>& ys) {
    const int c = pixelDownSample ? DownSampleChunk(n, widthPixels) : 0;
    if (c > 0) {
        const int chunks = n / c + (n % c != 0 ? 1 : 0);
        const double xLast = x0 + (n - 1) * dx;
        // Chunk positions spread evenly over the full x range, so chunk d lies at x0 + d*step
        // rather than at its first value's x.
        const double step = (xLast - x0) / chunks;
        xs.resize(2 * std::size_t(chunks));
        ys.resize(2 * std::size_t(chunks));
        std::size_t kept = 0;
        for (int d = 0; d < chunks; ++d) {
            const int from = d * c;
            const int to = from + c < n ? from + c : n;
            double hi = NAN, lo = NAN;
            for (int i = from; i < to; ++i) {
                const double v = y[i];
                if (std::isnan(v)) continue;
                // Comparisons with NaN are false, so the first non-NaN value seeds both hi and lo.
                // A chunk of only NaNs keeps NaN and emits nothing.
                if (!(v <= hi)) hi = v;
                if (!(v >= lo)) lo = v;
            }
            const double x = x0 + d * step;
            for (double v : {hi, lo}) {
                if (!std::isfinite(x) || !std::isfinite(v)) continue;
                xs[kept] = x;
                ys[kept] = v;
                ++kept;
            }
        }
        xs.resize(kept);
        ys.resize(kept);
        return;
    }
    xs.resize(std::size_t(n > 0 ? n : 0));
    ys.resize(xs.size());
    std::size_t kept = 0;
    for (int k = 0; k < n; ++k) {
        const double v = y[k];
        if (!std::isfinite(v)) continue;
        xs[kept] = k * dx + x0;
        ys[kept] = v;
        ++kept;
    }
    // Shrinks only when some values were skipped.
    if (kept != xs.size()) {
        xs.resize(kept);
        ys.resize(kept);
    }
}
