#pragma once
// TLsfd: the residues of given poles in each FRF, by linear least squares
// in the frequency domain.
//
// Model, receptance form multiplied by (jw)^q for the FRF type (q = 0
// receptance, 1 mobility, 2 accelerance):
//   H(w) = (jw)^q [ sum_r ( R_r / (jw - l_r) + conj(R_r) / (jw - conj(l_r)) )
//                  + LR / (jw)^2 + UR ]
// The lower residual LR stands for the modes below the band (a rigid-body
// mass line for a free structure) and the upper residual UR for those above
// it. The unknowns are real (Re R, Im R, LR, UR), so the synthesis is the FRF
// of a real system. Every FRF shares the design matrix; it is factored once.

#include "modal/FrfSet.h"

#include <Eigen/Dense>
#include <complex>
#include <vector>

class TLsfd {
public:
    // Residues of every FRF of the band for these poles (positive imaginary
    // parts). Accurate: a QR factorisation of the design matrix; otherwise
    // the normal equations, quicker for the many small fits of the
    // stabilisation, where only the residue vectors' directions count.
    TLsfd(const TFrfBand& band, const std::vector<std::complex<double>>& poles, int typePower,
          bool accurate = true);

    const std::vector<std::complex<double>>& Poles() const { return FPoles; }
    // Residue of pole r in FRF o (receptance form).
    std::complex<double> Residue(int r, int o) const { return FResidues(r, o); }
    const Eigen::MatrixXcd& Residues() const { return FResidues; } // poles x FRFs
    double LowerResidual(int o) const { return FLower(o); }
    double UpperResidual(int o) const { return FUpper(o); }

    // What the model of every FRF shares at one line: jw, (jw)^q and each
    // pole's 1 / (jw - l_r) and 1 / (jw - conj(l_r)). A pass over a band
    // reuses one, so the divisions are made once a line, not once an FRF.
    struct TLineTerms {
        std::complex<double> Jw, Power;
        std::vector<std::complex<double>> A, B;
    };
    void LineTerms(double f, TLineTerms& terms) const;
    // The model of FRF o at the line of terms.
    std::complex<double> Synthesis(int o, const TLineTerms& terms) const;
    // The model of FRF o at f Hz (f > 0).
    std::complex<double> Synthesis(int o, double f) const;

private:
    std::vector<std::complex<double>> FPoles;
    int FPower;
    Eigen::MatrixXcd FResidues;
    Eigen::VectorXd FLower, FUpper;
};
