#pragma once
// TStabilisation: the stabilisation diagram of a band and the poles it
// shows to be physical.
//
// For every even order 2..MaxOrder the common-denominator fit gives its
// poles in the band. Each is compared with the nearest pole (in frequency)
// of the order before and classed:
//   0 new (scNew): none within the frequency tolerance;
//   1 stable in frequency (scFrequency): |df| / f below Frequency (1 %);
//   2 also in damping (scDamping): |dzeta| / zeta below Damping (5 %);
//   3 also in shape (scShape): with more than one FRF, the MAC of the two poles'
//     residue vectors at least Mac (98 %). The residues come from a least-
//     squares fit, with lower and upper residuals, to every FRF of the
//     order's poles that take part in a shape check (those stable in damping
//     and the poles they are compared with): the poles that wander from
//     order to order would only add unknowns.
//
// With several references (TPolyLscf) the poles come from the matrix
// denominator, each with its participation vector, and the shape check
// compares those instead: class 3 when the MAC of the two poles'
// participation vectors is at least Mac. It needs no residue fit, and it is
// what tells the members of a close or repeated pair apart from order to
// order: a pole's match in the order before is the one within the frequency
// tolerance nearest in frequency and participation together (the relative
// frequency change over the tolerance plus 1 - MAC), and a pole within the
// tolerances of one chosen already is the same mode only when their
// participations agree too.
//
// Which poles are physical (the automatic choice). A pole is physical when
// it is stable in frequency and damping (class 2 or 3; with more than one
// FRF, also in shape: class 3) at MinRun orders in a row (default 5, i.e.
// ten orders of the diagram; one order stable in frequency only may
// interrupt a run), and every pole of that run, and of its chain on to the
// highest order, lies within the frequency tolerance of the run's last. A
// mode's pole settles as
// the order grows and keeps its place; noise and computational poles wander
// from order to order, so they fail the run. The pole reported is the one
// of the highest order whose run qualifies, and the poles it descends from
// are not reported again, nor is a pole within the frequency and damping
// tolerances of one reported (the same pole on a chain that broke off). Two modes 1.2 % apart stay
// apart: each pole is matched to its own nearest neighbour, so their runs are separate chains.
// Poles damped more than MaxDamping (20 %) are not taken: an impact-tested
// structure has no such modes, and wide poles are how the fit models noise.
// Nor are poles closer to an edge of the band than EdgeMargin (3) times
// zeta f: there the fit uses a pole for what lies outside the band (the
// residual of the modes above), and a mode whose resonance the band cuts
// cannot be fitted anyway; a wider band, or a pick by hand, takes it.
// Of the poles so chosen, those the data shows to be no modes (a broad pole
// on a sharp mode's skirt, a pole laid on noise: ModesOfData) are left out;
// they keep their place and class in the diagram, and a pick by hand still
// takes them. A diagram read back has no data to judge by and leaves none
// out.
//
// Whether the highest orders still add modes. The diagram up to a lower order
// is the one a fit to that order makes (an order's poles do not depend on the
// orders above it), so the choice above can be made for it too: when the
// choice at the highest order holds a mode that the choice a run's length
// (2 MinRun orders) below lacks (none within the frequency tolerance, each
// lower one standing for one mode only), the modes have not stopped coming,
// and a higher order would likely find more.

#include "modal/Lscf.h"
#include "spectrum/ModalPole.h"

#include <complex>
#include <functional>
#include <vector>

struct TStabilityCriteria {
    double Frequency = 0.01; // relative
    double Damping = 0.05;   // relative
    double Mac = 0.98;
    int MinRun = 5;
    double MaxDamping = 0.2;
    // Half-power half-widths (zeta f) a physical pole keeps from the band's
    // edges.
    double EdgeMargin = 3;
};

// A pole's class, from its match with the order before (above). Ordered:
// each class also holds the ones below it, so "at least" compares.
enum TStabilityClass { scNew, scFrequency, scDamping, scShape };

struct TStabilityPole : TModalPole {
    int Order = 0;
    TStabilityClass Stable = scNew;
    int Previous = -1; // index of the nearest pole of the order before
    int Run = 0; // orders in a row, ending here, at scDamping or scShape (scShape with shapes)
};

class TStabilisation {
public:
    // maxOrder: even, 2 or more. typePower: see TLsfd.
    TStabilisation(const TFrfBand& band, int typePower, int maxOrder,
                   const TStabilityCriteria& criteria = {});
    // The diagram of a fit with one or more references (rows of responses
    // by references); with one, the poles of the constructor above, without
    // its shape check.
    TStabilisation(const TPolyBand& band, int typePower, int maxOrder,
                   const TStabilityCriteria& criteria = {});
    // A diagram of poles classed already (read back from its CSV, or made
    // for a test), kept as given: orders ascending, Previous indices into
    // the list.
    TStabilisation(std::vector<TStabilityPole> poles, int maxOrder, double bandLow, double bandHigh,
                   const TStabilityCriteria& criteria = {});

    // Every pole of every order, orders ascending, each order's poles by
    // frequency.
    const std::vector<TStabilityPole>& Poles() const { return FPoles; }
    // The references of the fit that made it (1 for one, or read back).
    int References() const { return FReferences; }
    // Pole i's participation vector, one entry per reference; empty unless
    // the diagram was made with TPolyLscf.
    Eigen::VectorXcd Participation(int i) const {
        return FParticipation.empty() ? Eigen::VectorXcd() : FParticipation[i];
    }

    // Indices of the physical poles (the rule above), by frequency.
    std::vector<int> Physical() const;
    // The highest orders still add modes (the rule above). Always false for
    // a diagram read back, which has no data to judge by.
    bool TopOrdersAddModes() const { return FTopOrdersAdd; }
    // The pole whose marker is nearest a point of the diagram (a click),
    // among those of at least class minStable (a TStabilityClass), or -1 when none lies within
    // reach. Distances are measured in the units the caller gives a hertz
    // and an order (pixels of a chart, say).
    int Snap(double frequency, double order, double unitsPerHz, double unitsPerOrder, double reach,
             int minStable = scFrequency) const;

    // Per frequency, the index of the nearest pole stable in frequency and
    // damping (of any order; the higher order on a tie), or the nearest of
    // any class when there is none. Raises on an empty diagram.
    std::vector<int> Nearest(const std::vector<double>& frequencies) const;

    const TStabilityCriteria& Criteria() const { return FCriteria; }
    int MaxOrder() const { return FMaxOrder; }
    // The band's first and last line, Hz.
    double BandLow() const { return FLow; }
    double BandHigh() const { return FHigh; }
    // Made from this band, for this FRF type and order (0: whichever order
    // the fit chose).
    bool Fits(const TFrfBand& band, int typePower, int maxOrder) const;

private:
    static void CheckOrder(int maxOrder);
    // The MAC of poles i's and j's participation vectors reaches Mac.
    bool SameParticipation(int i, int j) const;
    // Classes an order's poles in frequency and damping against the order
    // before; first gets the index of its first pole.
    void AddOrder(int order, const std::vector<std::complex<double>>& poles,
                  std::vector<Eigen::VectorXcd>* participation, std::vector<int>& first);
    void CountRuns(TStabilityClass runClass);
    // The automatic choice and the growth check, from the modes of the
    // data among the candidates up to an order.
    void Judge(const std::function<std::vector<int>(int top)>& modesOf);
    // Far enough from the band's edges to be a mode of the band.
    bool InsideBand(const TStabilityPole& p) const;
    // The run that qualifies pole i (its last MinRun stable poles and the
    // orders it bridges), and the chain of its successors at higher orders,
    // stay within the frequency tolerance of pole i.
    bool Settled(int i, const std::vector<int>& next) const;
    // The automatic choice made from the diagram's orders up to top.
    std::vector<int> Candidates(int top) const;
    // modes holds one the choice earlier (of a lower order) has no pole for.
    bool Adds(const std::vector<int>& modes, const std::vector<int>& earlier) const;

    TStabilityCriteria FCriteria;
    int FMaxOrder = 0, FPower = 0, FLines = 0, FReferences = 1;
    double FLow = 0, FHigh = 0;
    std::vector<TStabilityPole> FPoles;
    std::vector<Eigen::VectorXcd> FParticipation; // per pole, poly-reference only
    // Made from data: the choice and the growth check are made once.
    bool FJudged = false;
    std::vector<int> FModes;
    bool FTopOrdersAdd = false;
};
