#pragma once
// The complex quotient n / d as the library computes it, without the call.
//
// The residue fits divide by (jw - pole) for every pole at every line, and
// the library's complex division (a call that guards the ends of the range)
// was their largest cost. For operands well inside the range the library
// runs Smith's method, scaling by powers of two at most, which changes no
// bit of the result; those steps are written out here. Operands near the
// ends of the range, zeros in the divisor, infinities and NaNs go to the
// library, so every quotient is the library's bit for bit.

#include <cmath>
#include <complex>

inline std::complex<double> Quotient(std::complex<double> n, std::complex<double> d) {
    // Magnitudes from 2^-250 to 2^250: no product or sum of Smith's steps
    // leaves the normal range, so scaling could not have changed them.
    const auto inside = [](double x) {
        const double m = std::fabs(x);
        return m >= 0x1p-250 && m <= 0x1p250;
    };
    const double a = n.real(), b = n.imag(), c = d.real(), e = d.imag();
    if (inside(c) && inside(e) && (a == 0 || inside(a)) && (b == 0 || inside(b))) {
        if (std::fabs(c) < std::fabs(e)) {
            const double ratio = c / e, denom = c * ratio + e;
            return {(a * ratio + b) / denom, (b * ratio - a) / denom};
        }
        const double ratio = e / c, denom = e * ratio + c;
        return {(b * ratio + a) / denom, (b - a * ratio) / denom};
    }
    return n / d;
}
