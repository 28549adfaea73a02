#pragma once
// TLscf: the poles of many FRFs with one common denominator, by the
// least-squares complex frequency-domain method with real coefficients.
//
// Model: H_o(w) = N_o(z) / d(z), z = exp(j w dt), dt = 1 / (2 f_top) so the
// band's top frequency maps to z = -1. Polynomials in z (not in jw) keep the
// normal matrices well conditioned up to high orders. Each FRF's numerator
// has its own coefficients; the denominator is common.
//
// Unit weights make every normal-matrix block Toeplitz: its entries depend on
// r - s only, through sums over the lines of z^d, H z^d and |H|^2 z^d for
// lags d = -n..n. These sums are formed once at the highest order n. The
// numerator is eliminated per FRF, M = sum_o (T_o - S_o' R^-1 S_o); with the
// Cholesky factor R = L L', X_o = L^-1 S_o, and the blocks of order p are the
// leading ones, so the reduced matrix of order p is T[0..p] minus the sum of
// the outer products of the first p+1 rows of the X_o. Orders are taken in
// increasing order and the sum grows with them.
//
// The highest denominator coefficient is fixed to 1, which makes the
// physical poles come out stable (|z| < 1) and the computational ones
// mostly unstable. Poles are the eigenvalues of the companion matrix,
// lambda = ln(z) / dt; of each conjugate pair only the one with a positive
// imaginary part is kept, unstable poles are dropped.

#include "modal/FrfSet.h"

#include <Eigen/Dense>
#include <complex>
#include <vector>

class TLscf {
public:
    // Forms the lag sums of the band's FRFs up to maxOrder (>= 2).
    TLscf(const TFrfBand& band, int maxOrder);

    int MaxOrder() const { return FMaxOrder; }
    // The stable poles of the denominator of this order (2..MaxOrder) with a
    // positive imaginary part, in rad/s, in order of frequency. Cheapest
    // when called for increasing orders.
    std::vector<std::complex<double>> Poles(int order);

private:
    int FMaxOrder;
    double FDt;
    Eigen::MatrixXd FT;                 // sum_o T_o, (n+1) x (n+1)
    std::vector<Eigen::MatrixXd> FRows; // FRows[l]: row l of every X_o, FRFs x (n+1)
    Eigen::MatrixXd FQ;                 // sum of outer products of rows 0..FQRows-1
    int FQRows = 0;
};
