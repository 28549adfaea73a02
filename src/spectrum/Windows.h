#pragma once
// Window functions. Each one multiplies elements Index..Index+Count-1 of a
// vector, in place, by w[0..Count-1]; Count -1 means up to the end. A complex
// vector has both parts of an element multiplied by the same real value.

#include "vec/Vec.h"

#include <string>

enum TSignalWindowType {
    wtRectangular,
    wtHanning,
    wtHamming,
    wtFlatTop,
    wtBartlett,
    wtBlackman,
    wtBlackmanHarris,
    wtBlackmanExact,
    wtCosineTappered,
    wtKaiser,
    wtChebyshev,
    wtExponent
};

// Symmetric windows are computed on N points; periodic ones on N + 1 points
// of which the first N are used (the form spectral analysis wants).
enum TWindowMode { wmSymmetric = 0, wmPeriodic = 1 };

// Display name used in report texts; empty for a value outside the enumeration.
std::string SignalWindowName(TSignalWindowType window);

void HanningWindow(TVec& vec, int index, int count, TWindowMode mode);
void HammingWindow(TVec& vec, int index, int count, TWindowMode mode);
void FlatTopWindow(TVec& vec, int index, int count, TWindowMode mode);
void BartlettWindow(TVec& vec, int index, int count);
// alfa -0.16 gives the classic 0.42 / 0.5 / 0.08 Blackman window.
void BlackmanWindow(TVec& vec, int index, int count, double alfa, TWindowMode mode);
void BlackmanHarrisWindow(TVec& vec, int index, int count, TWindowMode mode);
void BlackmanExactWindow(TVec& vec, int index, int count, TWindowMode mode);
// Raises "not (0 < Percent < 100)" for a percent outside that range.
void CosineTaperedWindow(TVec& vec, int index, int count, double percent);
void KaiserWindow(TVec& vec, int index, int count, double beta);
void ChebyshevWindow(TVec& vec, int index, int count, double attenuation);
// Falls from 1 at the first element to endValue at the last one.
void ExponentWindow(TVec& vec, int index, int count, double endValue);

// Kaiser beta for a side-lobe attenuation in dB (kept within 13..300).
double KaiserBeta(double sidelobeAtt);

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x);

// The exponential window of an impact test, in dst (real, length values):
// w[n] = exp(n * ln(endPercent / 100) / (length - 1)), from 1 at the first
// sample down to endPercent % at the last. Raises unless 0 < endPercent < 100.
void ExponentialWindow(TVec& dst, int length, double endPercent);
// Time constant in seconds of the decay that window adds:
// (length - 1) * dt / -ln(endPercent / 100).
double ExponentialWindowTau(int length, double dt, double endPercent);
