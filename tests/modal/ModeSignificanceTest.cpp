// Which stable poles are modes of the data, on accelerances made here: a
// sharp mode (0.019 %, its half-power band a fifth of a line) and a broad
// one, with 1 % noise, and the poles a fit offers beside them. A broad pole
// on the sharp mode's skirt (6.7 %, 2.2 Hz below it, as a fit of three
// measured accelerances of a free-free beam put one) and a pole on the
// smooth noisy stretch between the modes are no modes; the two modes are,
// the weak one too.
#include "modal/ModeSignificance.h"

#include "modal/Stabilisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using cd = std::complex<double>;

cd PoleOf(double f, double zeta) {
    const double w = 2 * M_PI * f;
    return {-zeta * w, w * std::sqrt(1 - zeta * zeta)};
}

TStabilityPole Pole(double f, double zeta) {
    TStabilityPole p;
    p.SetPole(PoleOf(f, zeta));
    return p;
}

TEST(ModeSignificanceTest, SkirtAndNoisePolesAreNoModes) {
    const struct {
        double F, Zeta, A[3];
    } modes[] = {{278.66, 0.00019, {1, 0.6, -0.8}}, {455, 0.004, {0.02, 0.03, 0.01}}};
    std::vector<double> axis;
    for (int k = 1; k <= 2400; ++k)
        axis.push_back(0.25 * k);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.01 / std::sqrt(2.0));
    std::vector<std::vector<cd>> h(3);
    for (int o = 0; o < 3; ++o)
        for (double f : axis) {
            const double w = 2 * M_PI * f;
            cd a = 0;
            for (const auto& m : modes) {
                const double wn = 2 * M_PI * m.F;
                a += -w * w * m.A[o] / cd(wn * wn - w * w, 2 * m.Zeta * wn * w);
            }
            h[o].push_back(a + std::abs(a) * cd(noise(rng), noise(rng)));
        }
    TFrfBand band;
    const int first = 100 * 4 - 1; // 100 to 600 Hz
    band.Frequency = axis.data() + first;
    band.Lines = 2001;
    for (const auto& frf : h)
        band.H.push_back(frf.data() + first);

    const std::vector<TStabilityPole> poles = {
        Pole(278.66, 0.00019), Pole(276.44, 0.067), Pole(380, 0.01), Pole(455, 0.004)};
    const struct {
        const char* What;
        std::vector<int> Offered, Modes;
    } cases[] = {
        {"the two modes", {0, 3}, {0, 3}},
        {"a broad pole on the sharp mode's skirt", {0, 1, 3}, {0, 3}},
        {"a pole on noise between them", {0, 2, 3}, {0, 3}},
        {"both", {0, 1, 2, 3}, {0, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModesOfData(band, 2, poles, c.Offered), c.Modes) << c.What;
}

} // namespace
