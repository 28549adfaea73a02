#pragma once
// TSimulatedPlate: a free rectangular steel plate for trying a test with
// several channels and no hardware: a hammer, a triaxial accelerometer at
// one corner and a single-axis one at another. Its modes come from closed
// forms:
//
// Bending, the classical beam-function approximation for free edges: mode
// (m, n) has m nodal lines across x and n across y, the shape
// X_m(x) Y_n(y) with X_0 = 1, X_1 = sqrt 3 (1 - 2x/a) (the rigid motions of
// a free beam) and X_m, m >= 2, the free-free beam's flexural shape with
// m - 1 as its mode number; each with a mean square of 1 over its edge, so
// every mode's modal mass is the plate's mass rho h a b. Its frequency
//   w^2 = pi^4 D / (rho h a^4) [Gx^4 + Gy^4 (a/b)^4
//                               + 2 (a/b)^2 (nu Hx Hy + (1 - nu) Jx Jy)]
// with the beam-function constants G, H, J of free edges (G = m - 1/2 for
// m >= 3). Of a point on the struck face, the bending motion moves
// w = X_m Y_n across the plate (Z) and, half the thickness out of the
// middle surface, -h/2 dw/dx along X and -h/2 dw/dy along Y: what a
// triaxial accelerometer's X and Y see of bending.
//
// In-plane, the first extensional mode along each edge: u = sqrt 2
// cos(pi x / a) along X at c / 2a, c = sqrt(E / (rho (1 - nu^2))), and
// likewise along Y.
//
// The default plate, 500 x 497.5 x 4 mm, is nearly square: its (2,0) and
// (0,2) modes lie 1 % apart, a close pair; 22 bending modes lie below
// 1.2 kHz, the two in-plane ones near 5.4 kHz.

#include "platform/Simulation.h"

#include <complex>
#include <vector>

class TSimulatedPlate {
public:
    struct TMode {
        int M = 0, N = 0;   // nodal lines across x and y (bending)
        int InPlane = 0;    // 1 or 2: the extensional mode along X or Y; 0: bending
        double Hz = 0;
        double Zeta = 0.004;
    };

    double A = 0.500;        // m, along X
    double B = 0.4975;       // m, along Y
    double Thickness = 0.004; // m
    double Youngs = 210e9;   // Pa
    double Poisson = 0.3;
    double Density = 7850;   // kg/m^3
    double Zeta = 0.004;
    // What full scale stands for on each input: the simulation's levels are
    // fractions of full scale.
    double ForceFullScale = 250;     // N
    double ResponseFullScale = 5000; // m/s^2: a corner of a light plate rings hard

    // The elastic modes below maxHz (bending with m, n <= 4, and the two
    // in-plane ones), in order of frequency.
    std::vector<TMode> Modes(double maxHz = 6000) const;
    // The shape of a mode at (x, y) on the struck face, along direction
    // (1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z).
    double Shape(const TMode& mode, double x, double y, int direction) const;
    // rho h a b: the modal mass of every mode with Shape's scaling.
    double ModalMass() const;
    // Accelerance in (m/s^2)/N of the response at (x, y) along direction
    // to a strike at (sx, sy) along strikeDirection.
    std::complex<double> Accelerance(double hz, double x, double y, int direction, double sx,
                                     double sy, int strikeDirection) const;
    // The modes as the simulated device takes them for one response,
    // in full scale of response per full scale of force.
    std::vector<TSimulatedMode> ChannelModes(double x, double y, int direction, double sx,
                                             double sy, int strikeDirection) const;
};

// Where the default device's accelerometers sit: the triaxial at the corner
// (0, 0), the single-axis one (+Z) at the opposite corner.
struct TPlateSensor {
    double X = 0, Y = 0;
    int Direction = 3;
};
std::vector<TPlateSensor> PlateSensors(const TSimulatedPlate& plate = {});

// The name of the device HammerAndPlate makes.
inline constexpr const char* SimulatedPlateName = "Simulated hammer and plate";

// Five inputs: the hammer (channel 1), the triaxial accelerometer's +X, +Y,
// +Z (2-4) and the single-axis one (5); 0.5 ms half-sine strikes of a
// quarter of full scale every two seconds at (sx, sy) along strikeDirection.
TSimulation HammerAndPlate(double sx, double sy, int strikeDirection = 3);
// Points the simulation at the plate struck at (sx, sy), its response
// channels (from the second) measuring where sensors say (PlateSensors by
// default: the accelerometers at their corners; a roving-response test
// moves the triaxial one).
void StrikePlateAt(TSimulation& simulation, double sx, double sy, int strikeDirection = 3,
                   const TSimulatedPlate& plate = {});
void StrikePlateAt(TSimulation& simulation, double sx, double sy, int strikeDirection,
                   const TSimulatedPlate& plate, const std::vector<TPlateSensor>& sensors);
