/*
 * Finds the amplitude peak near a line for the spectrum marker. A window whose half-width is about
 * 1.5 axis pixels' worth of lines is scanned for its largest value. When that window is empty, the
 * result is the local maximum reached by climbing from k.
 */
#include "charts/PeakSearch.h"

#include <cmath>

int ClimbToPeak(const double* amplt, int length, int k) {
    if (length <= 0) return 0;
    const int last = length - 1;
    if (k < 0) k = 0;
    if (k > last) k = last;
    while (k > 0 && amplt[k - 1] > amplt[k])
        --k;
    while (k < last && amplt[k + 1] > amplt[k])
        ++k;
    return k;
}

int PeakSearchHalfWidth(int, double axisMin, double axisMax, double hzRes, int axisPixels) {
    // std::nearbyint rounds halves to even in the default rounding mode.
    const double lines = hzRes > 0 ? std::nearbyint(std::fabs(axisMax - axisMin) / hzRes) : 0.0;
    // Lines per pixel are truncated. For example, 2000 lines over 500 px give 4, so the half-width
    // is 6. Fewer than one line per pixel gives 0, and only the climb is used.
    const double perPixel = axisPixels > 0 ? std::trunc(lines / axisPixels) : 0.0;
    return int(std::nearbyint(perPixel * 1.5));
}

int FindPeakLine(const double* amplt, int length, int k, double axisMin, double axisMax,
                 double hzRes, int axisPixels) {
    if (length <= 0) return k;
    const int half = PeakSearchHalfWidth(length, axisMin, axisMax, hzRes, axisPixels);
    int start = k - half;
    if (start < 0)
        start = 0;
    else if (start > length - 1)
        start = length - 1;
    int count = 2 * half;
    if (count > length - start) count = length - start;
    k = ClimbToPeak(amplt, length, k);
    // With a non-empty window the climb result is discarded; the first strictly largest value in
    // the window wins.
    if (count > 0) {
        int best = start;
        for (int i = start + 1; i < start + count; ++i)
            if (amplt[i] > amplt[best]) best = i;
        k = best;
    }
    if (std::isnan(amplt[k])) k = 0;
    return k;
}
