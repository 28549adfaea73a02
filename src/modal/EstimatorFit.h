#pragma once
// The modes of one measurement's FRFs (one force, one or more responses) by
// the modal fit of all of them together, for the places that report modes
// of a measurement (the batch command, the window): the automatic choice
// of physical poles over the band the hammer excited (up to where Gff has
// fallen 10 dB), default stabilisation settings, the FRF type of the
// measurement. The damping the exponential window adds, 1 / (tau wn), is
// taken off as the peak picker does. |H| is the measured peak's, found as
// the peak picker finds it, at the line of largest |H| next to the fitted
// frequency, of the response where that peak is largest (TMode::Response).
// Empty when the fit finds no mode or the band is too short to fit (fewer
// lines than the model order): the caller falls back to picking peaks.

#include "modal/FrfSet.h"
#include "modal/ModalFit.h"
#include "spectrum/FrfEstimator.h"
#include "spectrum/ModeFinder.h"

#include <vector>

// topOrdersAdd, when given, tells whether the fit's highest orders still add
// modes (TModalFit::TopOrdersAddModes).
std::vector<TMode> FitEstimatorModes(const TFrfEstimator& frf, bool* topOrdersAdd = nullptr);

// What that fit needs of the estimator, copied, so that it can run on
// another thread while the estimator takes the next average.
struct TEstimatorFitInput {
    TFrfSet Set;           // the FRF with its force autospectrum
    TFitSettings Settings; // its band and FRF type
    double HzRes = 0;
    double ExpWindowTau = 0;
    int Averaged = 0; // the averages the FRF holds
};
// dofs, when given, names each response's node and direction and the
// force's (one TFrf per response, its H left empty); else response r is
// node r + 1, +Z, the force node 1, +Z.
TEstimatorFitInput EstimatorFitInput(const TFrfEstimator& frf, std::vector<TFrf> dofs = {});
// Empty without an average, as above.
std::vector<TMode> FitEstimatorModes(const TEstimatorFitInput& input,
                                     bool* topOrdersAdd = nullptr);

// The modes reported for the estimator's FRF: fitted, the fit's modes (as
// above); when there are none (the fit found none, could not run on the
// band, or was not run) the peaks of |H| as TModeFinder picks them.
std::vector<TMode> ModesOrPeaks(std::vector<TMode> fitted, const TFrfEstimator& frf);

// The estimator's FRF as a set of one, with its FRF type and force
// autospectrum (so a fit finds the band the hammer excited). ends gives the
// FRF's source and its nodes and directions.
TFrfSet EstimatorFrfSet(const TFrfEstimator& frf, TFrf ends);
// Every response's FRF, ends[r] giving response r's source, nodes and
// directions (as many as the estimator has responses).
TFrfSet EstimatorFrfSet(const TFrfEstimator& frf, std::vector<TFrf> ends);
