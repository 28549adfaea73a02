#pragma once
// A free-free Euler-Bernoulli beam (steel, 1 m, 40 x 10 mm) measured at nine
// evenly spaced points with a roving hammer and the accelerometer at one end
// (node 1): its accelerances from the closed-form modes, the first four
// flexural modes and the two rigid-body ones, with 0.2 % complex noise.

#include "modal/FrfSet.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

struct TBeam {
    static constexpr int Points = 9;
    double L = 1, Rho = 7850, E = 210e9, B = 0.04, H = 0.01;
    double BetaL[4] = {4.730040745, 7.853204624, 10.995607838, 14.137165491};
    double Zeta[4] = {0.005, 0.004, 0.003, 0.003};

    double Mass() const { return Rho * B * H * L; }
    double Omega(int n) const {
        const double I = B * H * H * H / 12;
        return BetaL[n] * BetaL[n] * std::sqrt(E * I / (Rho * B * H * std::pow(L, 4)));
    }
    // Mass-normalised: the classic form has integral L of its square.
    double Shape(int n, double x) const {
        const double bl = BetaL[n], b = bl / L;
        const double s = (std::cosh(bl) - std::cos(bl)) / (std::sinh(bl) - std::sin(bl));
        const double phi =
            std::cosh(b * x) + std::cos(b * x) - s * (std::sinh(b * x) + std::sin(b * x));
        return phi / std::sqrt(Mass());
    }
    // Lines 0.25 Hz apart from 0 to 600 Hz.
    std::vector<double> Axis() const {
        std::vector<double> f;
        for (int k = 0; k <= 2400; ++k)
            f.push_back(0.25 * k);
        return f;
    }
    // Accelerance, response at x = 0, hammer at node i + 1.
    std::vector<std::complex<double>> Frf(int i, std::mt19937& rng) const {
        using cd = std::complex<double>;
        const double x = L * i / (Points - 1);
        const double m = Mass(), J = m * L * L / 12;
        std::normal_distribution<double> noise(0, 0.002 / std::sqrt(2.0));
        std::vector<cd> h;
        for (double f : Axis()) {
            const double w = 2 * M_PI * f;
            if (f == 0) {
                h.push_back(0);
                continue;
            }
            cd rec = -(1 / m + (0 - L / 2) * (x - L / 2) / J) / (w * w);
            for (int n = 0; n < 4; ++n) {
                const double wn = Omega(n);
                rec += Shape(n, 0) * Shape(n, x) / cd(wn * wn - w * w, 2 * Zeta[n] * wn * w);
            }
            const cd a = -w * w * rec;
            h.push_back(a + std::abs(a) * cd(noise(rng), noise(rng)));
        }
        return h;
    }
    TFrfSet Frfs() const {
        std::mt19937 rng(9);
        TFrfSet set;
        for (int i = 0; i < Points; ++i) {
            TFrf frf;
            frf.Source = "beam";
            frf.ResponseNode = 1;
            frf.ReferenceNode = i + 1;
            frf.ResponseDirection = frf.ReferenceDirection = 3;
            frf.H = Frf(i, rng);
            set.Add(std::move(frf), Axis());
        }
        return set;
    }
};
