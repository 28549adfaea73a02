#pragma once
// Peak search on an amplitude vector, as the spectrum marker uses it.

// Climb from line k (limited to the vector) to a local maximum: leftwards
// first, then rightwards.
int ClimbToPeak(const double* amplt, int length, int k);

// The strongest line near line k when the horizontal axis shows
// [axisMin, axisMax] over axisPixels pixels: within about 1.5 pixels of k
// when zoomed out, else the local maximum reached by climbing. A NaN result
// line gives 0.
int FindPeakLine(const double* amplt, int length, int k, double axisMin, double axisMax,
                 double hzRes, int axisPixels);

// Half-width in lines of that search window.
int PeakSearchHalfWidth(int length, double axisMin, double axisMax, double hzRes, int axisPixels);
