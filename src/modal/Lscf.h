#pragma once
// TLscf: the poles of many FRFs with one common denominator, by the
// least-squares complex frequency-domain method with real coefficients: the
// one-reference case of TPolyLscf, which holds the method.
//
// Model: H_o(w) = N_o(z) / d(z), z = exp(j w dt), dt = 1 / (2 f_top) so the
// band's top frequency maps to z = -1. Each FRF's numerator has its own
// coefficients; the denominator is common, its highest coefficient fixed to
// 1, which makes the physical poles come out stable (|z| < 1) and the
// computational ones mostly unstable. Of each conjugate pair only the pole
// with a positive imaginary part is kept, unstable poles are dropped.

#include "modal/FrfSet.h"
#include "modal/PolyLscf.h"

#include <complex>
#include <vector>

// The band's FRFs as a band of one reference, each FRF a response.
TPolyBand OneReferenceBand(const TFrfBand& band);

class TLscf {
public:
    // Forms the lag sums of the band's FRFs up to maxOrder (>= 2).
    TLscf(const TFrfBand& band, int maxOrder);

    int MaxOrder() const { return FFit.MaxOrder(); }
    // The stable poles of the denominator of this order (2..MaxOrder) with a
    // positive imaginary part, in rad/s, in order of frequency. Cheapest
    // when called for increasing orders.
    std::vector<std::complex<double>> Poles(int order);

private:
    TPolyLscf FFit;
};
