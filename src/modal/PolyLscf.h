#pragma once
// TPolyLscf: the poles and participation factors of FRFs measured with one
// or several references, by the (poly-reference) least-squares complex
// frequency-domain method with real coefficients.
//
// Model, right matrix fraction: the row of one response's FRFs to the m
// references is
//   H_o(w) = B_o(z) A(z)^-1,   A(z) = sum_j alpha_j z^j  (alpha_j real m x m),
//                              B_o(z) = sum_j beta_oj z^j (beta_oj real 1 x m),
// z = exp(j w dt), dt = 1 / (2 f_top) so the band's top frequency maps to
// z = -1. Polynomials in z (not in jw) keep the normal matrices well
// conditioned up to high orders. With one reference A is the common
// denominator of every FRF.
//
// The linearised error B_o(z) - H_o(w) A(z) is minimised over the lines
// with unit weights, which makes every normal-matrix block depend on the
// lag r - s (and the pair of references) only, through sums over the lines
// of z^d, H_ob z^d and sum_o conj(H_oa) H_ob z^d for lags d = -n..n. These
// sums are formed once at the highest order n. Each response's numerator is
// eliminated, M = sum_o (T_o - S_o' R^-1 S_o); with the Cholesky factor
// R = L L', X_o = L^-1 S_o, and with the unknowns ordered power by power
// the matrices of order p are the leading blocks of those of order n, so
// the reduced matrix of order p is T's leading block minus the sum of the
// outer products of the first p+1 rows of the X_o. Orders are taken in
// increasing order and the sum grows with them.
//
// alpha_p = I, which makes the physical poles come out stable (|z| < 1) and
// the computational ones mostly unstable. The poles are the roots of
// det A(z), the eigenvalues of its block companion matrix, lambda =
// ln(z) / dt; of each conjugate pair only the one with a positive imaginary
// part is kept, unstable poles are dropped. The participation vector L of a
// pole is the null vector of A(z)' there (L' A(z) = 0, so each response's
// residues to the references are proportional to L'): how strongly each
// reference sees the mode. Two modes at one frequency with different
// participations (a repeated pair of a symmetric structure) come out as two
// poles, which one reference cannot give.
//
// A repeated root (two modes at one frequency and damping, as a symmetric
// structure has) is a root of det A(z) of multiplicity k where A(z) loses
// k ranks: the null vector of one of its poles is any vector of a
// k-dimensional space, and changes with the noise from order to order.
// Poles of one order closer together than RepeatedWidth (a thousandth) of
// their half-power half-width, which no data can tell apart, are taken for
// such a root: their participation vectors are an orthonormal basis of
// A(z)'s null space there, fixed by the references (see SpreadRepeated), the
// same at every order.

#include <Eigen/Dense>
#include <complex>
#include <vector>

// Lines [First, First + Count) of a set grouped by response: H[o][a] is the
// FRF of response o to reference a, each at the band's first line.
struct TPolyBand {
    const double* Frequency = nullptr; // Hz
    int Lines = 0;
    int References = 0;
    std::vector<std::vector<const std::complex<double>*>> H;
};

struct TPolyPole {
    std::complex<double> Pole;      // rad/s, positive imaginary part
    Eigen::VectorXcd Participation; // unit length, its largest entry real and positive
};

class TPolyLscf {
public:
    // Forms the lag sums of the band up to maxOrder (>= 2). Raises when the
    // band is empty, a response lacks a reference, or there are too few
    // lines for the order.
    TPolyLscf(const TPolyBand& band, int maxOrder);

    int MaxOrder() const { return FMaxOrder; }
    int References() const { return FRefs; }
    // The stable poles of the matrix denominator of this order
    // (1..MaxOrder; order p has up to p m poles) with a positive imaginary
    // part, in order of frequency. Cheapest when called for increasing
    // orders.
    std::vector<TPolyPole> Poles(int order);

    // Poles of one order closer than this fraction of their half-power
    // half-width are one repeated root (above).
    static constexpr double RepeatedWidth = 1e-3;

private:
    // The participation vectors of the repeated roots among poles (sorted
    // by |pole|), for the matrix coefficients alpha of order p.
    void SpreadRepeated(std::vector<TPolyPole>& poles, const Eigen::MatrixXd& alpha, int p) const;

    int FMaxOrder;
    int FRefs;
    double FDt;
    Eigen::MatrixXd FT;                 // sum_o T_o, (n+1)m square
    std::vector<Eigen::MatrixXd> FRows; // FRows[l]: row l of every X_o, responses x (n+1)m
    Eigen::MatrixXd FQ;                 // sum of outer products of rows 0..FQRows-1
    int FQRows = 0;
};
