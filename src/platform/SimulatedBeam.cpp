/*
 * Computes the free-free beam's closed-form flexural frequencies and shapes, then combines them
 * into an accelerance and into the mode list a simulated device takes. Modes checks the strike
 * point, scales the modal mass into full-scale units and forms each mode's participation as the
 * product of the shape at the accelerometer and at the strike. HammerAndBeam fills a TSimulation
 * with the strike settings and the default beam's modes.
 */
#include "platform/SimulatedBeam.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

double TSimulatedBeam::FrequencyHz(int mode) const {
    const double area = Width * Thickness;
    // Second moment of area for bending across the thickness: 0.04 x 0.008^3 / 12 = 1.71e-9 m^4 by
    // default, which gives about 42.5 Hz for mode 0.
    const double inertia = Width * Thickness * Thickness * Thickness / 12;
    // at() throws std::out_of_range for a mode outside 0 to ModeCount - 1.
    const double bl = BetaL.at(size_t(mode));
    return bl * bl / (2 * std::numbers::pi * Length * Length) *
           std::sqrt(Youngs * inertia / (Density * area));
}

double TSimulatedBeam::Shape(int mode, double x) const {
    const double bl = BetaL.at(size_t(mode));
    const double s = (std::cosh(bl) - std::cos(bl)) / (std::sinh(bl) - std::sin(bl));
    const double u = bl * x / Length;
    // cosh u - s sinh u loses digits when both are large; it is the same as
    // (1 - s) cosh u + s (cosh u - sinh u) = (1 - s) cosh u + s e^-u.
    return (1 - s) * std::cosh(u) + s * std::exp(-u) + std::cos(u) - s * std::sin(u);
}

double TSimulatedBeam::ModalMass() const {
    return Density * Width * Thickness * Length;
}

std::complex<double> TSimulatedBeam::Accelerance(double hz, double strikeX) const {
    const double w = 2 * std::numbers::pi * hz;
    std::complex<double> h = 0;
    for (int r = 0; r < ModeCount; ++r) {
        const double wr = 2 * std::numbers::pi * FrequencyHz(r);
        h += -w * w * Shape(r, ResponsePosition) * Shape(r, strikeX) /
             (ModalMass() * std::complex<double>(wr * wr - w * w, 2 * Zeta[size_t(r)] * wr * w));
    }
    return h;
}

std::vector<TSimulatedMode> TSimulatedBeam::Modes(double strikeX) const {
    // Written negated so that a NaN strike point is rejected too.
    if (!(strikeX >= 0 && strikeX <= Length))
        throw std::invalid_argument("The strike point must lie on the beam");
    std::vector<TSimulatedMode> modes;
    for (int r = 0; r < ModeCount; ++r) {
        TSimulatedMode m;
        m.FrequencyHz = FrequencyHz(r);
        m.Zeta = Zeta[size_t(r)];
        // Newtons per force full scale over m/s^2 per response full scale.
        m.Mass = ModalMass() * ResponseFullScale / ForceFullScale;
        m.Participation = Shape(r, ResponsePosition) * Shape(r, strikeX);
        modes.push_back(m);
    }
    return modes;
}

TSimulation HammerAndBeam(double strikeX) {
    TSimulation s;
    s.Name = SimulatedBeamName;
    s.WidthMs = 0.5;
    s.Amplitude = 0.5;
    StrikeBeamAt(s, strikeX);
    return s;
}

// Sets only Modes, so every response channel shares this one list; ChannelModes is left as it was.
void StrikeBeamAt(TSimulation& simulation, double strikeX, const TSimulatedBeam& beam) {
    simulation.Modes = beam.Modes(strikeX);
}
