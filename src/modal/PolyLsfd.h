#pragma once
// TPolyLsfd: the mode shapes of given poles and participation factors in
// FRFs with several references, by linear least squares in the frequency
// domain.
//
// Model of response o to reference a, receptance form times (jw)^q:
//   H_oa(w) = (jw)^q [ sum_r ( psi_or L_ra / (jw - l_r)
//                             + conj(psi_or L_ra) / (jw - conj(l_r)) )
//                     + LR_oa / (jw)^2 + UR_oa ]
// One complex shape coefficient psi_or per response and mode, shared by all
// references (the participation L_r says how each reference sees the mode),
// and lower and upper residuals per FRF. Every response shares the design
// matrix; it is factored once.

#include "modal/PolyLscf.h"

#include <Eigen/Dense>
#include <complex>
#include <vector>

class TPolyLsfd {
public:
    TPolyLsfd(const TPolyBand& band, const std::vector<TPolyPole>& poles, int typePower);

    // psi of mode r at response o.
    std::complex<double> Shape(int r, int o) const { return FShapes(r, o); }
    const Eigen::MatrixXcd& Shapes() const { return FShapes; } // modes x responses
    // Residue of mode r in the FRF of response o to reference a: psi_or L_ra.
    std::complex<double> Residue(int r, int o, int a) const;
    // The model of response o to reference a at f Hz (f > 0).
    std::complex<double> Synthesis(int o, int a, double f) const;

private:
    std::vector<TPolyPole> FPoles;
    int FPower;
    int FRefs;
    Eigen::MatrixXcd FShapes;
    Eigen::MatrixXd FLower, FUpper; // references x responses
};
