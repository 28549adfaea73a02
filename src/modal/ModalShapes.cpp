/*
 * Compares and normalises complex shapes. MAC is a normalised squared inner product, and MPC comes
 * from the 2x2 covariance of real and imaginary parts. The real form turns the shape by the angle
 * that makes sum(c²) real. ScaledModeShape applies that turn to the modal constants 2j·wd·R, then
 * scales them by the driving point or by the largest real part.
 */
#include "modal/ModalShapes.h"

#include <algorithm>
#include <cmath>

double Mac(const TComplexShape& a, const TComplexShape& b) {
    std::complex<double> ab = 0;
    double aa = 0, bb = 0;
    // Only the shorter length is compared; extra components are ignored.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ab += std::conj(a[i]) * b[i];
        aa += std::norm(a[i]);
        bb += std::norm(b[i]);
    }
    // A zero shape gives 0 instead of dividing by zero.
    return aa > 0 && bb > 0 ? std::norm(ab) / (aa * bb) : 0.0;
}

double Mac(const std::vector<double>& a, const std::vector<double>& b) {
    return Mac(TComplexShape(a.begin(), a.end()), TComplexShape(b.begin(), b.end()));
}

double Mpc(const TComplexShape& shape) {
    double sxx = 0, syy = 0, sxy = 0;
    for (const auto& c : shape) {
        sxx += c.real() * c.real();
        syy += c.imag() * c.imag();
        sxy += c.real() * c.imag();
    }
    const double sum = sxx + syy;
    if (sum <= 0) return 0;
    // Example: components 1 and j give sxx = syy = 1 and sxy = 0, so MPC is 0. All-real components
    // give sxx²/sxx² = 1.
    return ((sxx - syy) * (sxx - syy) + 4 * sxy * sxy) / (sum * sum);
}

std::vector<double> NormalModeShape(const TComplexShape& shape) {
    // The angle that maximises the sum of the squared real parts: half the
    // argument of sum(c^2).
    std::complex<double> s2 = 0;
    for (const auto& c : shape)
        s2 += c * c;
    // Example: a shape of all j gives s2 = −n with argument π, so turn is −j and every component
    // becomes 1.
    const std::complex<double> turn = std::polar(1.0, -std::arg(s2) / 2);
    std::vector<double> out(shape.size());
    double biggest = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        out[i] = (shape[i] * turn).real();
        if (std::abs(out[i]) > std::abs(biggest)) biggest = out[i];
    }
    // The half-angle turn leaves the sign open; flipping makes the largest-magnitude component
    // positive.
    if (biggest < 0)
        for (double& v : out)
            v = -v;
    return out;
}

TComplexShape ScaledModeShape(const TComplexShape& residues, double wd, int drivingPoint,
                              bool& unitMass) {
    TComplexShape a(residues.size());
    std::complex<double> s2 = 0;
    for (std::size_t i = 0; i < residues.size(); ++i) {
        a[i] = std::complex<double>(0, 2 * wd) * residues[i];
        s2 += a[i] * a[i];
    }
    // The turn of NormalModeShape; its sign is settled by the scaling.
    const std::complex<double> turn = std::polar(1.0, -std::arg(s2) / 2);
    for (auto& c : a)
        c *= turn;
    unitMass = false;
    double scale = 0;
    if (drivingPoint >= 0 && drivingPoint < static_cast<int>(a.size()) &&
        a[drivingPoint].real() != 0) {
        // A physical mode's driving-point modal constant is positive, which
        // fixes the sign the turn left open.
        const double drive = a[drivingPoint].real();
        // Example: a drive of −4 gives a scale of −1/2, so the driving component becomes 2 = √4,
        // positive.
        scale = (drive < 0 ? -1.0 : 1.0) / std::sqrt(std::abs(drive));
        unitMass = true;
    } else {
        double biggest = 0;
        for (const auto& c : a)
            if (std::abs(c.real()) > std::abs(biggest)) biggest = c.real();
        // When every real part is zero, scale stays 0 and the whole shape becomes zero.
        if (biggest != 0) scale = 1 / biggest;
    }
    for (auto& c : a)
        c *= scale;
    return a;
}
