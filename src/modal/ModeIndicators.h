#pragma once
// Mode indicator functions of a set of FRFs, drawn under a stabilisation
// diagram so that the poles can be held against the peaks they explain.
//
// The sum of |H| over every FRF peaks at every mode that any point sees.
// The complex mode indicator function (CMIF) is the singular values, line
// by line, of the FRF matrix (responses x references): each mode lifts one
// singular value, so close modes show as peaks of separate curves when
// there are several references. With one reference (or one response) the
// matrix is a vector and its one singular value is the root of the sum of
// |H|^2.

#include "modal/FrfSet.h"

#include <vector>

// One value per line of the set's axis.
std::vector<double> SumOfMagnitudes(const TFrfSet& set);
// Singular values, largest first: [value][line]. As many curves as the
// smaller of the numbers of responses and references. An FRF whose
// reference is not known counts as measured from one common reference.
std::vector<std::vector<double>> Cmif(const TFrfSet& set);
