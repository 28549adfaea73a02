// The simulated plate against what its closed forms promise: shapes
// orthogonal with the plate's mass as every modal mass, the free beam's
// frequency in its (2,0) mode, a close pair, bending seen along X and Y by
// the slope, reciprocity, and a device whose five channels each carry their
// own sensor's response within full scale wherever the hammer strikes.
#include "platform/QueuePoster.h"
#include "platform/SimulatedPlate.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(SimulatedPlate, ShapesAreOrthogonalWithTheMassOfThePlate) {
    const TSimulatedPlate p;
    const auto modes = p.Modes();
    // Simpson's rule on a grid over the plate, along the shapes' own axes.
    const int n = 200;
    std::vector<double> weight(n + 1);
    for (int i = 0; i <= n; ++i)
        weight[i] = (i == 0 || i == n ? 1 : i % 2 ? 4 : 2) / (3.0 * n);
    for (int direction : {1, 2, 3}) {
        std::vector<std::vector<double>> grid;
        for (const auto& mode : modes) {
            grid.emplace_back();
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j)
                    grid.back().push_back(p.Shape(mode, p.A * i / n, p.B * j / n, direction));
        }
        for (size_t r = 0; r < modes.size(); ++r)
            for (size_t s = 0; s <= r; ++s) {
                // Bending moves the middle surface across the plate (Z),
                // extension along it: each set is orthogonal in its own
                // direction. (What a sensor on the face sees of bending
                // along X and Y is no displacement of the middle surface.)
                auto bending = [](const TSimulatedPlate::TMode& m) { return m.InPlane == 0; };
                if (direction == 3 ? !bending(modes[r]) || !bending(modes[s])
                                   : modes[r].InPlane != direction || modes[s].InPlane != direction)
                    continue;
                double v = 0;
                for (int i = 0; i <= n; ++i)
                    for (int j = 0; j <= n; ++j)
                        v += weight[i] * weight[j] * grid[r][i * (n + 1) + j] *
                             grid[s][i * (n + 1) + j];
                EXPECT_NEAR(v, r == s ? 1.0 : 0.0, 1e-6)
                    << "modes " << r << ", " << s << " along " << direction;
            }
    }
    EXPECT_NEAR(p.ModalMass(), 7850 * 0.004 * 0.5 * 0.4975, 1e-12);
}

TEST(SimulatedPlate, FrequenciesFollowTheFreeBeamAndHoldAClosePair) {
    const TSimulatedPlate p;
    const auto modes = p.Modes();
    auto find = [&](int m, int n, int inPlane = 0) {
        for (const auto& mode : modes)
            if (mode.M == m && mode.N == n && mode.InPlane == inPlane) return mode.Hz;
        return 0.0;
    };
    // (2,0) bends like a free beam of the plate's stiffness per width.
    const double d = p.Youngs * std::pow(p.Thickness, 3) / (12 * (1 - p.Poisson * p.Poisson));
    const double beam = 4.730040745 * 4.730040745 / (2 * std::numbers::pi * p.A * p.A) *
                        std::sqrt(d / (p.Density * p.Thickness));
    EXPECT_NEAR(find(2, 0), beam, 2e-3 * beam);
    // The twist lies lowest; (2,0) and (0,2) are a pair about 1 % apart.
    EXPECT_EQ(modes.front().M, 1);
    EXPECT_EQ(modes.front().N, 1);
    const double pair = find(0, 2) / find(2, 0) - 1;
    EXPECT_GT(pair, 0.005);
    EXPECT_LT(pair, 0.015);
    EXPECT_EQ(modes.size(), 24u);
    const double c = std::sqrt(p.Youngs / (p.Density * (1 - p.Poisson * p.Poisson)));
    EXPECT_NEAR(find(0, 0, 1), c / (2 * p.A), 1e-9);
}

TEST(SimulatedPlate, BendingIsSeenAlongTheFaceByItsSlopeAndIsReciprocal) {
    const TSimulatedPlate p;
    const auto modes = p.Modes();
    const auto& twist = modes.front(); // (1,1): w = 3 (1 - 2x/a)(1 - 2y/b)
    // At the corner, -h/2 dw/dx = -h/2 * (-2 sqrt3 / a) * sqrt3 = 3 h / a.
    EXPECT_NEAR(p.Shape(twist, 0, 0, 1), 3 * p.Thickness / p.A, 1e-12);
    EXPECT_NEAR(p.Shape(twist, 0, 0, -1), -3 * p.Thickness / p.A, 1e-12);
    EXPECT_NEAR(p.Shape(twist, 0, 0, 3), 3, 1e-12);
    for (double hz : {50.0, 91.0, 400.0})
        EXPECT_NEAR(std::abs(p.Accelerance(hz, 0.1, 0.2, 3, 0.4, 0.05, 1) -
                             p.Accelerance(hz, 0.4, 0.05, 1, 0.1, 0.2, 3)),
                    0.0, 1e-12 * std::abs(p.Accelerance(hz, 0.1, 0.2, 3, 0.4, 0.05, 1)));
    TSimulation s;
    EXPECT_THROW(StrikePlateAt(s, 0.6, 0.1), std::invalid_argument);
    EXPECT_THROW(StrikePlateAt(s, 0.1, 0.1, 0), std::invalid_argument);
}

TEST(SimulatedPlate, EachChannelCarriesItsSensorWithinFullScale) {
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {0, 0}, {0.25, 0.25}, {0.5, 0.4975}, {0.1, 0.4}}) {
        TVirtualClock clock;
        TQueuePoster poster;
        TSimulation s = HammerAndPlate(x, y);
        s.NoiseLevel = 0;
        TSimulatedWaveIn dev(
            clock, poster, [](TWaveHeader*) {}, {5, 44100, 24}, s, nullptr);
        double peak[5] = {};
        for (int64_t k = 22000; k < 22050 + 4410; ++k)
            for (int ch = 0; ch < 5; ++ch)
                peak[ch] = std::max(peak[ch], std::abs(dev.Value(k, ch)));
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        for (int ch : {3, 4}) {
            EXPECT_LT(peak[ch], 0.9) << "channel " << ch + 1;
            EXPECT_GT(peak[ch], 0.01) << "channel " << ch + 1;
        }
        // The face's X and Y motion is the slope's, far smaller but there.
        EXPECT_GT(peak[1], 1e-5);
        EXPECT_LT(peak[1], peak[3]);
        EXPECT_NE(peak[1], peak[2]);
    }
}

} // namespace
