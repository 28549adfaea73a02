#pragma once
// TModalPole: a pole of a fit, lambda = -zeta wn +/- j wn sqrt(1 - zeta^2)
// in rad/s, with the natural frequency wn / 2 pi = |lambda| / 2 pi and the
// damping ratio zeta = -Re lambda / |lambda| it stands for (0 for a pole at
// 0). Derived here only: the diagram's poles and the fitted modes are both
// of these, and a mode shape file's eigenvalue is read with the same rule.

#include "spectrum/ModeEstimate.h"

#include <complex>

double PoleFrequency(std::complex<double> pole);
double PoleDampingRatio(std::complex<double> pole);

struct TModalPole : TModeEstimate {
    std::complex<double> Pole; // rad/s
    // The pole with its frequency and damping ratio.
    void SetPole(std::complex<double> pole);
};
