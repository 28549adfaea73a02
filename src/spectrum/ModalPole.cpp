/*
 * Derives the frequency in Hz and the damping ratio from a complex pole; SetPole stores all three
 * so they always agree.
 */
#include "spectrum/ModalPole.h"

#include <cmath>

double PoleFrequency(std::complex<double> pole) {
    return std::abs(pole) / (2 * M_PI);
}
double PoleDampingRatio(std::complex<double> pole) {
    const double w = std::abs(pole);
    return w > 0 ? -pole.real() / w : 0.0;
}

void TModalPole::SetPole(std::complex<double> pole) {
    Pole = pole;
    Frequency = PoleFrequency(pole);
    DampingRatio = PoleDampingRatio(pole);
}
