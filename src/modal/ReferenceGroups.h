#pragma once
// TReferenceGroups: the FRFs of a set arranged for a fit with several
// references: a matrix of points (the roving end: where the shapes are
// drawn) by references (the fixed end: the fixed accelerometers of a
// roving-hammer test, which by reciprocity serve as references, or the
// fixed hammer points of a roving-response test).
//
// Which end roves is the set's to say (TFrfSet::Roving). FRFs whose nodes
// are not known (our CSV files) are each a point of their own to one
// reference.

#include "modal/FrfSet.h"
#include "modal/PolyLscf.h"

#include <string>
#include <vector>

struct TDof {
    int Node = 0, Direction = 0;
    bool operator==(const TDof&) const = default;
};

class TReferenceGroups {
public:
    // Raises, naming the node and direction, when a point lacks an FRF to
    // one of the references (a reference measured at only some points) or
    // holds two to one reference.
    explicit TReferenceGroups(const TFrfSet& set);

    // How many references (distinct fixed ends) the set's FRFs have, 1 for
    // FRFs whose nodes are not known; raises on none.
    static int Count(const TFrfSet& set);

    bool RovingHammer() const { return FRovingHammer; }
    const std::vector<TDof>& Points() const { return FPoints; }
    const std::vector<TDof>& References() const { return FReferences; }
    // Index into the set's FRFs of point p to reference a.
    int Frf(int p, int a) const { return FIndex[p][a]; }

    // The band's FRFs as rows of points. Raises when a reference sees
    // nothing in the band: its FRFs' power there 60 dB or more below the
    // strongest reference's.
    TPolyBand Band(const TFrfBand& band) const;

    // "node 12 +Z".
    static std::string Name(const TDof& dof);

private:
    bool FRovingHammer = false;
    std::vector<TDof> FPoints, FReferences;
    std::vector<std::vector<int>> FIndex;
};
