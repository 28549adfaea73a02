#pragma once
// Comparing and normalising mode shapes: MAC, modal phase collinearity, the
// real normal-mode form of a complex shape, and modal-mass scaling from a
// driving point.

#include <complex>
#include <vector>

using TComplexShape = std::vector<std::complex<double>>;

// Modal assurance criterion |a^H b|^2 / (a^H a  b^H b): 1 for shapes that
// differ only by a complex factor, 0 for orthogonal ones (and when either
// is zero).
double Mac(const TComplexShape& a, const TComplexShape& b);
double Mac(const std::vector<double>& a, const std::vector<double>& b);

// Modal phase collinearity: 1 when every component has the same phase (or
// the opposite), as the residues of a mode of a proportionally damped
// structure have; lower when the phases scatter. (l1 - l2)^2 / (l1 + l2)^2
// for the eigenvalues of the 2x2 covariance of the real and imaginary parts.
double Mpc(const TComplexShape& shape);

// The real vector nearest the shape's line in the complex plane: the shape
// turned by the angle that makes it most real, then its real part. The sign
// is chosen so that the largest component is positive.
std::vector<double> NormalModeShape(const TComplexShape& shape);

// Mode shape from the receptance residues R (one per FRF) of a pole with
// damped natural frequency wd (rad/s). The modal constants are A = 2j wd R
// (real for a proportionally damped mode, phi_i phi_ref = A_i). They are
// turned to their most real form (NormalModeShape's angle) and scaled: with
// a driving point (index, -1 for none) by 1 / sqrt(A_drive), which gives
// unit modal mass, its component positive; otherwise to a largest real part
// of 1. The real part is the normal-mode shape, the imaginary part what
// departs from it. unitMass tells which scaling was done.
TComplexShape ScaledModeShape(const TComplexShape& residues, double wd, int drivingPoint,
                              bool& unitMass);
