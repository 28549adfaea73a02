#pragma once
// TSimulatedBeam: a uniform beam with free ends, struck by a hammer at one
// point and measured by an accelerometer at another, for trying a roving
// test, its fit and its shapes with no hardware. Its flexural modes are
// known in closed form (Euler-Bernoulli):
//
//   f_r   = (b_r L)^2 / (2 pi L^2) sqrt(E I / (rho A)),  b_r L = 4.7300, 7.8532,
//           10.9956, 14.1372 (the roots of cos bL cosh bL = 1)
//   phi_r(x) = cosh b x + cos b x - s (sinh b x + sin b x),
//           s = (cosh bL - cos bL) / (sinh bL - sin bL)
//
// With phi so scaled its mean square over the beam is 1, so every mode's
// modal mass is the beam's mass rho A L, and the accelerance from a strike
// at s to the response at r is
//
//   H(w) = sum_r -w^2 phi_r(r) phi_r(s) / (rho A L (w_r^2 - w^2 + 2j z_r w_r w)).
//
// The default beam, steel 1 m x 40 mm x 8 mm bending across its 8 mm, has
// its first four modes at about 42, 117, 230 and 380 Hz.

#include "platform/Simulation.h"

#include <array>
#include <complex>
#include <vector>

class TSimulatedBeam {
public:
    static constexpr int ModeCount = 4;
    static constexpr std::array<double, ModeCount> BetaL = {4.730040745, 7.853204624, 10.995607838,
                                                            14.137165491};

    double Length = 1.0;      // m
    double Width = 0.040;     // m
    double Thickness = 0.008; // m, in the direction it bends
    double Youngs = 210e9;    // Pa
    double Density = 7850;    // kg/m^3
    std::array<double, ModeCount> Zeta = {0.02, 0.012, 0.01, 0.008};
    double ResponsePosition = 0; // m from the end: where the accelerometer sits
    // What full scale stands for on each input: the simulation's levels are
    // fractions of full scale.
    double ForceFullScale = 250;     // N
    double ResponseFullScale = 1000; // m/s^2

    double FrequencyHz(int mode) const;
    // phi_mode at x metres from the end (0 <= x <= Length).
    double Shape(int mode, double x) const;
    // rho A L: the modal mass of every mode with Shape's scaling.
    double ModalMass() const;
    // Accelerance in (m/s^2)/N from a strike at strikeX to the response.
    std::complex<double> Accelerance(double hz, double strikeX) const;
    // The modes as the simulated device takes them, in full scale of
    // response per full scale of force, struck at strikeX.
    std::vector<TSimulatedMode> Modes(double strikeX) const;
};

// Points the simulation's structure at the beam struck at strikeX: the
// strike point of a roving-hammer test. A device opened afterwards strikes
// there (an open one keeps the point it was opened with).
void StrikeBeamAt(TSimulation& simulation, double strikeX, const TSimulatedBeam& beam = {});

// The name of the device HammerAndBeam makes.
inline constexpr const char* SimulatedBeamName = "Simulated hammer and beam";

// The simulated device of a roving-hammer test on the default beam: 0.5 ms
// half-sine strikes of half full scale every two seconds at strikeX, the
// accelerometer at the beam's end.
TSimulation HammerAndBeam(double strikeX);
