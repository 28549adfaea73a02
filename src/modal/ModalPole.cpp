/*
 * Derives a pole's natural frequency, |pole|/2π in Hz, and damping ratio, −Re/|pole|, and keeps
 * both beside the pole.
 */
#include "modal/ModalPole.h"

#include <cmath>

double PoleFrequency(std::complex<double> pole) {
    return std::abs(pole) / (2 * M_PI);
}
double PoleDampingRatio(std::complex<double> pole) {
    return -pole.real() / std::abs(pole);
}

void TModalPole::SetPole(std::complex<double> pole) {
    Pole = pole;
    Frequency = PoleFrequency(pole);
    DampingRatio = PoleDampingRatio(pole);
}
