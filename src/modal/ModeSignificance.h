#pragma once
// Which of the poles a stabilisation diagram chooses are modes of the data.
//
// A pole can keep its place from order to order and still be no mode:
//  - A skirt. Beside a sharp mode, whose peak the lines sample coarsely,
//    the fit adds a broad pole that only reshapes the sharp mode's skirt.
//    A pole damped more than SkirtDamping (5) times a chosen neighbour that
//    lies within three of its half-power half-widths (zeta f) is such a pole.
//  - Noise. Where the FRF is smooth and scattered (little force, falling
//    coherence) the fit lays a pole on the scatter. A mode matters where it
//    is: its own term in the synthesis changes the FRF sum at its frequency
//    by more than the scatter of the data there. The synthesis is the
//    residues of every pole kept, fitted together with lower and upper
//    residuals (TLsfd); the term's size is the largest sum over the FRFs of
//    |term| at the lines within a half-power half-width of the pole (the
//    nearest line at least); the scatter is the median, over the lines
//    within three half-widths (ten lines at least), of the sum over the FRFs
//    of |H - synthesis|. The median leaves out the few lines at a sharp
//    peak that no model of it meets. A pole whose term is less than
//    MinSignificance (2) times the scatter is no mode.
//  - A shadow (several references only). On the peak of a strong mode,
//    where the noise is largest, the matrix denominator has poles to spare
//    and lays some on that noise, next to the mode and stable from order to
//    order, as the noise is the same at every order. A pole within its own
//    half-power half-width of another whose term is more than ShadowRatio
//    (20) times its own counts as not significant. The two members of a
//    repeated pair are both excited, their terms of one size.
// Skirt poles go first. Then the pole that falls furthest short goes, the
// residues are fitted again without it, and so on until every pole left
// passes: a noise pole's residue takes some of its neighbours'.
//
// Such poles stay in the diagram with their class; only the automatic choice
// leaves them out, and a pick by hand still takes them.

#include "modal/FrfSet.h"
#include "modal/PolyLscf.h"

#include <Eigen/Dense>
#include <vector>

struct TStabilityPole;

struct TSignificance {
    double SkirtDamping = 5;
    double MinSignificance = 2;
    double ShadowRatio = 20;
};

// The poles of chosen (indices into poles) that are modes of the band's
// FRFs, in their order. typePower: see TLsfd.
std::vector<int> ModesOfData(const TFrfBand& band, int typePower,
                             const std::vector<TStabilityPole>& poles, std::vector<int> chosen,
                             const TSignificance& rule = {});

// The same for a fit with several references: the synthesis is the shapes
// of the poles kept with their participation vectors (TPolyLsfd), and the
// sums run over every FRF of every reference.
std::vector<int> ModesOfData(const TPolyBand& band, int typePower,
                             const std::vector<TStabilityPole>& poles,
                             const std::vector<Eigen::VectorXcd>& participation,
                             std::vector<int> chosen, const TSignificance& rule = {});
