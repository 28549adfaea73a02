#pragma once
// Turning a vector of values into chart points, without any drawing.
//
// Value k lies at x = x0 + k*dx. Non-finite values are left out; the x of
// the kept points does not move. With down-sampling on and more than three
// values per pixel, the values are cut into chunks and each chunk gives its
// maximum and then its minimum, both at the chunk's x position.

#include <vector>

// Values per chunk for n values on a chart w pixels wide, or 0 when the
// vector is drawn whole.
int DownSampleChunk(int n, int widthPixels);

// Fill xs and ys (resized to fit) from y[0..n).
void FillSeriesPoints(const double* y, int n, double x0, double dx, bool pixelDownSample,
                      int widthPixels, std::vector<double>& xs, std::vector<double>& ys);
