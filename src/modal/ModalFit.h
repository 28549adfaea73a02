#pragma once
// TModalFit: modes from a set of FRFs measured with one reference (a roving
// hammer and a fixed response, or a roving response and a fixed hammer), or
// with several (TReferenceGroups):
// the stabilisation diagram of the common-denominator fit over a band, the
// physical poles (chosen by the diagram's rule, the stable poles nearest
// given frequencies, or poles picked from the diagram by hand), then their
// residues in every FRF with lower and upper residuals, the mode shapes,
// MAC, MPC and the synthesized FRFs.
//
// The highest model order, unless given, follows the band: a band that holds
// more modes needs more poles, and one order cannot suit every band. The fit
// starts at LowestAutomaticOrder and raises the order (by a quarter, 16 at
// least) while the diagram's highest orders still add modes
// (TStabilisation::TopOrdersAddModes), up to HighestFitOrder or what
// the band's lines allow. A given order is kept; the fit only tells (the
// same check) that a higher one would likely find more.
//
// The diagram costs far more than the residues. A view that lets the user
// add and remove poles keeps the diagram of its first fit and fits again
// with it (the constructor that takes one): only the residues are redone.
//
// Several references (fixed ends, distinct in node and direction): the
// poly-reference fit, TPolyLscf's poles and participation vectors in the
// diagram, TPolyLsfd's shapes, one set of poles for all of them. A mode's
// shape has one component per point (the roving end), scaled through one
// reference: the one with a driving point that sees the mode most (largest
// participation), else the one that sees it most. Two modes at one
// frequency with different participations come out as two modes; those of
// a repeated root (see TPolyLscf) as the two orthogonal principal
// directions of their residues, since any basis of their plane is as good.
// SingleReference asks for the fit below whatever the set holds.
//
// Shapes with one reference: one component per FRF, at its roving point (the end the set says
// roves, TFrfSet::Roving: the reference point for a roving hammer, else the
// response point). Scaled
// to unit modal mass when one FRF is a driving point (its response and
// reference the same node and direction), else to a largest magnitude of 1.

#include "modal/FitBandError.h"
#include "modal/FrfSet.h"
#include "modal/Lsfd.h"
#include "modal/ModalShapes.h"
#include "modal/PolyLsfd.h"
#include "modal/Stabilisation.h"
#include "spectrum/ExcitedBand.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The orders a fit chooses from when none is given; the highest is also the
// highest the commands take.
constexpr int LowestAutomaticOrder = 64, HighestFitOrder = 200;

struct TFitSettings {
    double BandLow = 0; // Hz
    double BandHigh = std::numeric_limits<double>::infinity();
    int MaxOrder = 0;          // the highest model order, even; 0: chosen from the band
    std::vector<double> Modes; // Hz; empty: the automatic choice
    // Poles picked from the diagram, as indices into TStabilisation::Poles().
    // When not empty they are the modes, in place of Modes and of the
    // automatic choice. Raises on an index outside the diagram.
    std::vector<int> Poles;
    // Poles are the modes even when empty (every pick dropped by hand).
    bool PolesOnly = false;
    TStabilityCriteria Criteria;
    std::optional<TFrfType> Type; // else from the files, else accelerance
    // The one-reference fit even when the set holds several references.
    bool SingleReference = false;
};

// The settings a fit of set runs with. Without a band (BandLow 0, BandHigh
// infinite), the band the hammer excited when the set holds a force
// autospectrum: up to where it has fallen ExcitedBandDropDb, for above it
// the FRF is noise over too little force; else every line. The band must
// overlap the data and hold more lines than the model order (the lowest
// automatic one when none is given), else raises TFitBandError.
TFitSettings FitSettingsFor(const TFitSettings& asked, const TFrfSet& set);

// A mode of the fit: its pole, and its MPC always.
struct TFittedMode : TModalPole {
    // How well the synthesis matches the FRFs near the mode (the fit
    // quality over the lines within three half-power bandwidths of it).
    double Quality = 0;
    int DiagramPole = -1;       // index into the diagram's poles
    TComplexShape Residues;     // per FRF, receptance form
    TComplexShape ComplexShape; // per shape point, scaled (ScaledModeShape)
    std::vector<double> Shape;  // its real part: the normal-mode form
    // Several references: the participation vector (per reference, unit
    // length) and the reference the shape was scaled through. Else empty
    // and -1.
    TComplexShape Participation;
    int ScalingReference = -1;
};

struct TShapePoint {
    int Node = 0, Direction = 0;
    bool operator==(const TShapePoint&) const = default;
};

class TReferenceGroups;

class TModalFit {
public:
    // Runs the fit. Raises on a band with too few lines or an order out of
    // range; finding no mode is not an error.
    TModalFit(const TFrfSet& set, const TFitSettings& settings);
    // The residues only, with the diagram of an earlier fit of the same set,
    // band, order and FRF type (say, of another choice of poles). Raises when
    // the diagram was made for another band or order.
    TModalFit(const TFrfSet& set, const TFitSettings& settings,
              std::shared_ptr<const TStabilisation> diagram);

    const std::vector<TFittedMode>& Modes() const { return FModes; }
    const TStabilisation& Stability() const { return *FStability; }
    // The diagram's highest orders still add modes: a higher order would
    // likely find more (the highest the fit could choose, when it chose).
    bool TopOrdersAddModes() const { return FStability->TopOrdersAddModes(); }
    // A higher order than the diagram's can be asked for: it was given (not
    // chosen from the band) and lies below HighestFitOrder. Else only
    // narrower bands give each mode more of the orders.
    bool HigherOrderPossible() const { return FHigherOrderPossible; }
    const std::shared_ptr<const TStabilisation>& SharedStability() const { return FStability; }
    TFrfType Type() const { return FType; }
    bool UnitModalMass() const { return FUnitMass; }
    // The point each shape component belongs to: per FRF with one
    // reference, per point (the roving end) with several.
    const std::vector<TShapePoint>& Points() const { return FPoints; }
    // The references of a poly-reference fit; empty for the one-reference
    // fit.
    const std::vector<TShapePoint>& References() const { return FReferences; }
    // MAC of the scaled shapes, modes x modes.
    const std::vector<std::vector<double>>& MacMatrix() const { return FMac; }
    // Per FRF: |sum conj(H) S|^2 / (sum |H|^2 sum |S|^2) of measurement H and
    // synthesis S over the band's lines; 1 for a perfect fit.
    const std::vector<double>& FitQuality() const { return FQuality; }
    // Band lines used (into the set's axis).
    int FirstLine() const { return FFirst; }
    int Lines() const { return FLines; }
    // The synthesized FRF o at f Hz.
    std::complex<double> Synthesis(int o, double f) const;

private:
    // The references of set the fit uses; none for the one-reference fit.
    static std::unique_ptr<TReferenceGroups> Groups(const TFrfSet& set, const TFitSettings& s);
    void Fit(const TFrfSet& set, const TFitSettings& settings, const TFrfBand& band,
             const TReferenceGroups* groups);
    void FitOne(const TFrfSet& set, const TFrfBand& band, const std::vector<int>& diagramPoles);
    void FitPoly(const TFrfBand& band, const TReferenceGroups& groups,
                 const std::vector<int>& diagramPoles);
    // Per FRF and per mode, how well the synthesis matches; synthesis(o, k)
    // is FRF o's model at the band's line k.
    template <class TSynthesis> void Qualities(const TFrfBand& band, const TSynthesis& synthesis);

    TFrfType FType;
    std::shared_ptr<const TStabilisation> FStability;
    std::unique_ptr<TLsfd> FLsfd;
    std::unique_ptr<TPolyLsfd> FPolyLsfd;
    std::vector<std::pair<int, int>> FFrfAt; // poly: each FRF's point and reference
    std::vector<TShapePoint> FReferences;
    std::vector<TFittedMode> FModes;
    std::vector<TShapePoint> FPoints;
    std::vector<std::vector<double>> FMac;
    std::vector<double> FQuality;
    bool FUnitMass = false;
    bool FHigherOrderPossible = false;
    int FFirst = 0, FLines = 0;
};
