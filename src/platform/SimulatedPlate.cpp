/*
 * Builds a free rectangular plate's bending and in-plane modes from beam-function approximations,
 * gives their shapes along any of six directions, and turns them into an accelerance and
 * per-channel mode lists for a simulated device. Modes produces the frequency-sorted list. Shape,
 * ModalMass and the strike point feed ChannelModes, which StrikePlateAt calls once per sensor.
 * HammerAndPlate sets up a five-input simulation and strikes it.
 */
#include "platform/SimulatedPlate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double Pi = std::numbers::pi;
// beta L of the free-free beam's first three flexural modes.
constexpr double BetaL[] = {4.730040745, 7.853204624, 10.995607838};

// The beam-function constants of free edges for m nodal lines.
struct TBeamConstants {
    double G, H, J;
};
// m = 0 and 1 are the rigid motions, so only J is nonzero for m = 1. m = 2 is tabulated, and m >=
// 3 uses g = m - 1/2. For example, m = 3 gives G = 2.5, H = 4.66, J = 11.02.
TBeamConstants Constants(int m) {
    if (m == 0) return {0, 0, 0};
    if (m == 1) return {0, 0, 12 / (Pi * Pi)};
    if (m == 2) return {1.506, 1.248, 5.017};
    const double g = m - 0.5;
    return {g, g * g * (1 - 2 / (g * Pi)), g * g * (1 + 6 / (g * Pi))};
}

// The free beam's shape with m nodal lines at x on an edge of length l,
// and its slope.
double BeamShape(int m, double x, double l) {
    // m = 0 and 1 are the free beam's rigid translation and rotation. m >= 2 uses BetaL[m - 2], so
    // m may be at most 4.
    if (m == 0) return 1;
    if (m == 1) return std::sqrt(3.0) * (1 - 2 * x / l);
    const double bl = BetaL[m - 2];
    const double s = (std::cosh(bl) - std::cos(bl)) / (std::sinh(bl) - std::sin(bl));
    const double u = bl * x / l;
    // cosh u - s sinh u written so as not to lose digits when both are large.
    return (1 - s) * std::cosh(u) + s * std::exp(-u) + std::cos(u) - s * std::sin(u);
}
// Derivative of BeamShape with respect to x: each term differentiated, times bl / l by the chain
// rule.
double BeamSlope(int m, double x, double l) {
    if (m == 0) return 0;
    if (m == 1) return -2 * std::sqrt(3.0) / l;
    const double bl = BetaL[m - 2];
    const double s = (std::cosh(bl) - std::cos(bl)) / (std::sinh(bl) - std::sin(bl));
    const double u = bl * x / l;
    return bl / l * ((1 - s) * std::sinh(u) - s * std::exp(-u) - std::sin(u) - s * std::cos(u));
}

} // namespace

std::vector<TSimulatedPlate::TMode> TSimulatedPlate::Modes(double maxHz) const {
    // Flexural rigidity D = E h^3 / (12 (1 - nu^2)).
    const double d = Youngs * std::pow(Thickness, 3) / (12 * (1 - Poisson * Poisson));
    // Chosen so that Hz = scale x sqrt(lambda2): omega = pi^2 / a^2 sqrt(D / (rho h))
    // sqrt(lambda2), divided by 2 pi.
    const double scale = Pi * Pi / (A * A) * std::sqrt(d / (Density * Thickness)) / (2 * Pi);
    const double r = A / B;
    std::vector<TMode> modes;
    for (int m = 0; m <= 4; ++m)
        for (int n = 0; n <= 4; ++n) {
            if (m + n < 2) continue; // the rigid motions: (0,0), (1,0), (0,1)
            const TBeamConstants x = Constants(m), y = Constants(n);
            const double lambda2 = std::pow(x.G, 4) + std::pow(y.G, 4) * std::pow(r, 4) +
                                   2 * r * r * (Poisson * x.H * y.H + (1 - Poisson) * x.J * y.J);
            TMode mode;
            mode.M = m;
            mode.N = n;
            mode.Hz = scale * std::sqrt(lambda2);
            mode.Zeta = Zeta;
            modes.push_back(mode);
        }
    // Default: sqrt(210e9 / (7850 x 0.91)) = 5422 m/s, so the X mode sits at 5422 / (2 x 0.5) =
    // 5422 Hz.
    const double c = std::sqrt(Youngs / (Density * (1 - Poisson * Poisson)));
    for (int axis = 1; axis <= 2; ++axis) {
        TMode mode;
        mode.InPlane = axis;
        mode.Hz = c / (2 * (axis == 1 ? A : B));
        mode.Zeta = Zeta;
        modes.push_back(mode);
    }
    // The negated test also drops any mode whose frequency is NaN.
    std::erase_if(modes, [maxHz](const TMode& m) { return !(m.Hz <= maxHz); });
    // std::sort is not stable, so modes of equal frequency come out in no fixed order.
    std::sort(modes.begin(), modes.end(), [](const TMode& a, const TMode& b) { return a.Hz < b.Hz; });
    return modes;
}

double TSimulatedPlate::Shape(const TMode& mode, double x, double y, int direction) const {
    // The magnitude selects the axis and the sign flips the result. Any axis other than 1 to 3
    // yields 0.
    const int axis = std::abs(direction);
    const double sign = direction < 0 ? -1 : 1;
    // An in-plane mode moves only along its own axis.
    if (mode.InPlane == 1) return axis == 1 ? sign * std::sqrt(2.0) * std::cos(Pi * x / A) : 0;
    if (mode.InPlane == 2) return axis == 2 ? sign * std::sqrt(2.0) * std::cos(Pi * y / B) : 0;
    switch (axis) {
    case 1:
        // Bending seen along X at the face, h/2 from the middle surface: -h/2 dw/dx.
        return -sign * Thickness / 2 * BeamSlope(mode.M, x, A) * BeamShape(mode.N, y, B);
    case 2:
        return -sign * Thickness / 2 * BeamShape(mode.M, x, A) * BeamSlope(mode.N, y, B);
    case 3:
        return sign * BeamShape(mode.M, x, A) * BeamShape(mode.N, y, B);
    default:
        return 0;
    }
}

double TSimulatedPlate::ModalMass() const {
    return Density * Thickness * A * B;
}

std::complex<double> TSimulatedPlate::Accelerance(double hz, double x, double y, int direction,
                                                  double sx, double sy,
                                                  int strikeDirection) const {
    const double w = 2 * Pi * hz;
    std::complex<double> h = 0;
    // Rebuilds the mode list with the default 6000 Hz limit on every call.
    for (const TMode& mode : Modes()) {
        const double wr = 2 * Pi * mode.Hz;
        h += -w * w * Shape(mode, x, y, direction) * Shape(mode, sx, sy, strikeDirection) /
             (ModalMass() * std::complex<double>(wr * wr - w * w, 2 * mode.Zeta * wr * w));
    }
    return h;
}

std::vector<TSimulatedMode> TSimulatedPlate::ChannelModes(double x, double y, int direction,
                                                          double sx, double sy,
                                                          int strikeDirection) const {
    if (!(sx >= 0 && sx <= A && sy >= 0 && sy <= B))
        throw std::invalid_argument("The strike point must lie on the plate");
    // The strike point is checked first, so an off-plate point is reported before a bad direction.
    if (strikeDirection == 0 || std::abs(strikeDirection) > 3)
        throw std::invalid_argument("The strike direction must be one of +X, -X, +Y, -Y, +Z, -Z");
    std::vector<TSimulatedMode> modes;
    for (const TMode& mode : Modes()) {
        TSimulatedMode m;
        m.FrequencyHz = mode.Hz;
        m.Zeta = mode.Zeta;
        // Newtons per force full scale over m/s^2 per response full scale.
        m.Mass = ModalMass() * ResponseFullScale / ForceFullScale;
        m.Participation = Shape(mode, x, y, direction) * Shape(mode, sx, sy, strikeDirection);
        modes.push_back(m);
    }
    return modes;
}

std::vector<TPlateSensor> PlateSensors(const TSimulatedPlate& plate) {
    // Order matters: these become response channels 2 to 5, the triaxial's +X, +Y, +Z and then the
    // far corner's +Z.
    return {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {plate.A, plate.B, 3}};
}

void StrikePlateAt(TSimulation& simulation, double sx, double sy, int strikeDirection,
                   const TSimulatedPlate& plate) {
    StrikePlateAt(simulation, sx, sy, strikeDirection, plate, PlateSensors(plate));
}

void StrikePlateAt(TSimulation& simulation, double sx, double sy, int strikeDirection,
                   const TSimulatedPlate& plate, const std::vector<TPlateSensor>& sensors) {
    // The simulation is assigned only after every sensor succeeds, so a throw leaves ChannelModes
    // unchanged.
    std::vector<std::vector<TSimulatedMode>> channels;
    for (const TPlateSensor& s : sensors)
        channels.push_back(plate.ChannelModes(s.X, s.Y, s.Direction, sx, sy, strikeDirection));
    simulation.ChannelModes = std::move(channels);
}

TSimulation HammerAndPlate(double sx, double sy, int strikeDirection) {
    TSimulation s;
    s.Name = SimulatedPlateName;
    // The hammer plus the four sensors of PlateSensors.
    s.Channels = 5;
    s.WidthMs = 0.5;
    s.Amplitude = 0.25;
    StrikePlateAt(s, sx, sy, strikeDirection);
    return s;
}
