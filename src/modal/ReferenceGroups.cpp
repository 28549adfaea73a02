/*
 * Arranges a set's FRFs into a matrix of points by references for a fit with several references.
 * The constructor gives each FRF a point and a reference index, using set.Roving() to choose which
 * end is which, then fills FIndex with the FRF's index in the set, or -1 where a cell has none.
 * Band reads FIndex row by row to build the TPolyBand that TPolyLscf and TPolyLsfd take. Count
 * finds the number of distinct fixed ends without building the matrix.
 */
#include "modal/ReferenceGroups.h"

#include "files/UffFields.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Returns the position of dof in list, appending it when absent. With known false it always
// appends, so equal entries stay separate: for list {A, B}, asking for B gives 1 when known, and 2
// (a new entry) when not.
int IndexOf(std::vector<TDof>& list, const TDof& dof, bool known) {
    if (known) {
        const auto at = std::find(list.begin(), list.end(), dof);
        if (at != list.end()) return static_cast<int>(at - list.begin());
    }
    list.push_back(dof);
    return static_cast<int>(list.size()) - 1;
}

} // namespace

std::string TReferenceGroups::Name(const TDof& dof) {
    return "node " + std::to_string(dof.Node) + " " + DirectionText(dof.Direction);
}

int TReferenceGroups::Count(const TFrfSet& set) {
    if (set.Frfs().empty()) throw std::runtime_error("No FRF to fit");
    // Fixed ends are looked up with known true, so each distinct one counts once however many FRFs
    // share it.
    const bool rovingHammer = set.Roving() == rkHammer;
    std::vector<TDof> fixed;
    for (const TFrf& f : set.Frfs())
        IndexOf(fixed,
                rovingHammer ? TDof{f.ResponseNode, f.ResponseDirection}
                             : TDof{f.ReferenceNode, f.ReferenceDirection},
                true);
    return static_cast<int>(fixed.size());
}

TReferenceGroups::TReferenceGroups(const TFrfSet& set) {
    const std::vector<TFrf>& frfs = set.Frfs();
    if (frfs.empty()) throw std::runtime_error("No FRF to fit");
    auto response = [](const TFrf& f) { return TDof{f.ResponseNode, f.ResponseDirection}; };
    auto reference = [](const TFrf& f) { return TDof{f.ReferenceNode, f.ReferenceDirection}; };
    FRovingHammer = set.Roving() == rkHammer;
    std::vector<std::pair<int, int>> at; // point, reference of each FRF
    for (const TFrf& f : frfs) {
        const TDof point = FRovingHammer ? reference(f) : response(f);
        const TDof fixed = FRovingHammer ? response(f) : reference(f);
        const int a = IndexOf(FReferences, fixed, true);
        // Unknown nodes: every FRF a point of its own.
        const int p = IndexOf(FPoints, point, point.Node != 0);
        at.emplace_back(p, a);
    }
    FIndex.assign(FPoints.size(), std::vector<int>(FReferences.size(), -1));
    for (std::size_t i = 0; i < at.size(); ++i) {
        // The slot keeps the first FRF's index, so a second FRF for the same point and reference
        // raises and names both source files.
        int& slot = FIndex[at[i].first][at[i].second];
        if (slot >= 0)
            throw std::runtime_error("Two FRFs of " + Name(FPoints[at[i].first]) +
                                     " to reference " + Name(FReferences[at[i].second]) + ": " +
                                     frfs[slot].Source + " and " + frfs[i].Source);
        slot = static_cast<int>(i);
    }
    // With one reference every point's only FRF fills its single cell, so no point can lack one.
    if (FReferences.size() < 2) return;
    for (std::size_t a = 0; a < FReferences.size(); ++a) {
        std::size_t measured = 0;
        for (const auto& row : FIndex)
            measured += row[a] >= 0;
        // For example, a reference measured at 3 of 4 points raises here.
        if (measured < FPoints.size())
            throw std::runtime_error(
                "Reference " + Name(FReferences[a]) + " was measured at " +
                std::to_string(measured) + " of the " + std::to_string(FPoints.size()) +
                " points: a fit with several references needs every point to every reference");
    }
}

TPolyBand TReferenceGroups::Band(const TFrfBand& band) const {
    TPolyBand poly;
    poly.Frequency = band.Frequency;
    poly.Lines = band.Lines;
    poly.References = static_cast<int>(FReferences.size());
    std::vector<double> power(FReferences.size(), 0.0);
    for (const auto& row : FIndex) {
        poly.H.emplace_back();
        for (std::size_t a = 0; a < row.size(); ++a) {
            // row[a] is never -1 here: the constructor raised on any empty cell when there are
            // several references.
            const std::complex<double>* h = band.H[row[a]];
            poly.H.back().push_back(h);
            for (int k = 0; k < band.Lines; ++k)
                power[a] += std::norm(h[k]);
        }
    }
    const double strongest = *std::max_element(power.begin(), power.end());
    for (std::size_t a = 0; a < power.size(); ++a)
        if (!(power[a] > 1e-6 * strongest))
            throw std::runtime_error("Reference " + Name(FReferences[a]) +
                                     " sees nothing in the band: its FRFs are 60 dB or more "
                                     "below the other references'. Leave it out of the fit");
    return poly;
}
