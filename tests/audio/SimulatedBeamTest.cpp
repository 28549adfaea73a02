// The simulated beam against what is known of a free-free beam in closed
// form, and the device that strikes it: the shapes' scaling that makes every
// modal mass the beam's mass, the free ends, the modes in the audio band,
// and a response that fits the input wherever the hammer strikes.
#include "platform/SimulatedBeam.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Simpson's rule over the beam.
template <class F> double Integral(const TSimulatedBeam& b, F f) {
    const int n = 4000;
    const double h = b.Length / n;
    double s = f(0) + f(b.Length);
    for (int i = 1; i < n; ++i)
        s += (i % 2 ? 4 : 2) * f(i * h);
    return s * h / 3;
}

TEST(SimulatedBeam, ShapesAreOrthogonalWithAMeanSquareOfOne) {
    // So every mode's modal mass is rho A L, as the accelerance assumes.
    const TSimulatedBeam b;
    for (int r = 0; r < TSimulatedBeam::ModeCount; ++r)
        for (int s = 0; s < TSimulatedBeam::ModeCount; ++s) {
            const double v = Integral(b, [&](double x) { return b.Shape(r, x) * b.Shape(s, x); });
            EXPECT_NEAR(v, r == s ? b.Length : 0.0, 1e-6) << "modes " << r + 1 << ", " << s + 1;
        }
    EXPECT_NEAR(b.ModalMass(), 7850 * 0.04 * 0.008 * 1.0, 1e-12);
}

TEST(SimulatedBeam, EndsAreFreeAndTheModesLieInTheAudioBand) {
    const TSimulatedBeam b;
    // A free end carries no moment and no shear: phi'' and phi''' vanish
    // (central differences across the end, where the closed form still
    // holds, relative to the shape's own scale b^2, b^3).
    const double h = 1e-3;
    for (int r = 0; r < TSimulatedBeam::ModeCount; ++r) {
        const double beta = TSimulatedBeam::BetaL[size_t(r)] / b.Length;
        for (double x : {0.0, b.Length}) {
            auto p = [&](double d) { return b.Shape(r, x + d); };
            const double second = (p(h) - 2 * p(0) + p(-h)) / (h * h);
            const double third = (p(2 * h) - 2 * p(h) + 2 * p(-h) - p(-2 * h)) / (2 * h * h * h);
            EXPECT_LT(std::abs(second), 1e-3 * beta * beta) << "mode " << r + 1 << " at " << x;
            EXPECT_LT(std::abs(third), 1e-2 * beta * beta * beta)
                << "mode " << r + 1 << " at " << x;
        }
        EXPECT_NEAR(std::abs(b.Shape(r, 0)), 2.0, 1e-9);
    }
    const double want[] = {42.5, 117.2, 229.8, 379.9}; // Hz, steel 1 m x 40 x 8 mm
    for (int r = 0; r < TSimulatedBeam::ModeCount; ++r)
        EXPECT_NEAR(b.FrequencyHz(r), want[r], 0.2) << "mode " << r + 1;
}

TEST(SimulatedBeam, TheResponseFitsTheInputWhereverTheHammerStrikes) {
    for (double x : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        TVirtualClock clock;
        TQueuePoster poster;
        TSimulation s = HammerAndBeam(x);
        s.NoiseLevel = 0;
        TSimulatedWaveIn dev(
            clock, poster, [](TWaveHeader*) {}, {2, 44100, 16}, s, nullptr);
        double peak = 0;
        for (int64_t k = 22000; k < 22050 + 4410; ++k)
            peak = std::max(peak, std::abs(dev.Value(k, 1)));
        EXPECT_LT(peak, 0.9) << "strike at " << x;
        EXPECT_GT(peak, 0.01) << "strike at " << x;
    }
    TSimulation s = HammerAndBeam(0.5);
    StrikeBeamAt(s, 0.25);
    EXPECT_EQ(s.Modes, HammerAndBeam(0.25).Modes);
    EXPECT_THROW(StrikeBeamAt(s, 1.5), std::invalid_argument);
}

} // namespace
