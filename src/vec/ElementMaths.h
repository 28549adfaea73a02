#pragma once
// log10, the magnitude and the argument of every element of a long array, in
// vectorised loops.
//
// The maths library's scalar log10 and atan2 cost 5 to 10 ns a call, so a
// 131072-line FRF spent more on its dB and phase than on drawing them.
// These agree with std::log10 and std::atan2 to a few units in the last
// place; zero, negative, subnormal, infinite and NaN inputs (rare in a
// measurement) are handed to the library and give exactly what it gives.

#include <cstddef>

// Two lanes at once run everywhere; four, with fused multiply-add, where the
// processor has AVX2 and FMA. elBest (what the program uses) takes four
// where it can; tests ask for each.
enum TElementLanes { elBest, elTwo, elFour };
bool FourLanesAvailable();

// y[k] = scale * log10(x[k]). x and y may be the same array. False when some
// x[k] was not a normal positive number.
bool Log10Of(const double* x, double* y, std::size_t n, double scale = 1,
             TElementLanes lanes = elBest);

// abs[k] = sqrt(re^2 + im^2) of the complex value k, stored interleaved as
// (re, im) pairs in values.
void AbsOf(const double* values, double* abs, std::size_t n, TElementLanes lanes = elBest);

// angle[k] = scale * atan2(im, re) of the complex value k, stored interleaved
// as (re, im) pairs in values: -pi..pi times scale.
void ArgOf(const double* values, double* angle, std::size_t n, double scale = 1,
           TElementLanes lanes = elBest);
