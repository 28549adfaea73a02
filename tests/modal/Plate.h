#pragma once
// A simply supported plate with close pairs of modes, and a roving-hammer
// set of its FRFs to fixed accelerometers: the test case of the
// poly-reference fit.

#include "modal/FrfSet.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <vector>

// A simply supported plate 1 m x Side m, its modes sin(m pi x) sin(n pi y / Side)
// with f_mn = C (m^2 + (n / Side)^2): at Side = 1.001 the (1,2) and (2,1)
// modes lie 0.12 % apart, far closer than their half-power width (1 %), and so
// do (1,3) and (3,1). Measured on a 5 x 5 grid of points.
struct TPlate {
    double Side = 1.001, C = 20, Zeta = 0.005;
    struct TMode {
        int M, N;
    };
    std::vector<TMode> Modes = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {3, 1}, {2, 3}, {3, 2}};
    static constexpr int Grid = 5;

    double Hz(const TMode& mode) const {
        return C * (mode.M * mode.M + mode.N * mode.N / (Side * Side));
    }
    double Shape(const TMode& mode, int point) const {
        const double x = (point % Grid + 1.0) / (Grid + 1), y = (point / Grid + 1.0) / (Grid + 1);
        return std::sin(mode.M * M_PI * x) * std::sin(mode.N * M_PI * y);
    }
    std::complex<double> Receptance(int response, int reference, double f) const {
        const double w = 2 * M_PI * f;
        std::complex<double> h = 0;
        for (const TMode& mode : Modes) {
            const double wn = 2 * M_PI * Hz(mode);
            h += Shape(mode, response) * Shape(mode, reference) /
                 std::complex<double>(wn * wn - w * w, 2 * Zeta * wn * w);
        }
        return h;
    }
};

// A roving-hammer set of the plate: the hammer at every grid point (node
// p + 1, +Z), accelerometers fixed at the reference points (nodes 101...,
// +Z), receptances on the given axis, with complex noise of noise times |H| when given.
inline TFrfSet RovingHammerSet(const TPlate& plate, const std::vector<int>& references,
                               const std::vector<double>& axis, double noise = 0) {
    std::mt19937 rng(11);
    std::normal_distribution<double> scatter(0, noise / std::sqrt(2.0));
    TFrfSet set;
    for (size_t a = 0; a < references.size(); ++a)
        for (int p = 0; p < TPlate::Grid * TPlate::Grid; ++p) {
            TFrf frf;
            char name[32];
            std::snprintf(name, sizeof name, "p%d-a%zu", p + 1, a + 1);
            frf.Source = name;
            frf.ReferenceNode = p + 1;
            frf.ReferenceDirection = 3;
            frf.ResponseNode = 101 + static_cast<int>(a);
            frf.ResponseDirection = 3;
            frf.Type = ftReceptance;
            for (double f : axis) {
                const std::complex<double> h = plate.Receptance(references[a], p, f);
                frf.H.push_back(noise > 0 ? h + std::abs(h) *
                                                    std::complex<double>(scatter(rng), scatter(rng))
                                          : h);
            }
            set.Add(std::move(frf), axis);
        }
    return set;
}
