#pragma once
// TModalFit: modes from a set of FRFs measured with one reference (a roving
// hammer and a fixed response, or a roving response and a fixed hammer):
// the stabilisation diagram of the common-denominator fit over a band, the
// physical poles (chosen by the diagram's rule, or the stable poles nearest
// given frequencies), then their residues in every FRF with lower and upper
// residuals, the mode shapes, MAC, MPC and the synthesized FRFs.
//
// Shapes: one component per FRF, at its roving point (the response point
// when the reference is the same for all, else the reference point). Scaled
// to unit modal mass when one FRF is a driving point (its response and
// reference the same node and direction), else to a largest magnitude of 1.

#include "modal/FrfSet.h"
#include "modal/Lsfd.h"
#include "modal/ModalShapes.h"
#include "modal/Stabilisation.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TFitSettings {
    double BandLow = 0; // Hz
    double BandHigh = std::numeric_limits<double>::infinity();
    int MaxOrder = 64;
    std::vector<double> Modes; // Hz; empty: the automatic choice
    TStabilityCriteria Criteria;
    std::optional<TFrfType> Type; // else from the files, else accelerance
};

struct TFittedMode {
    std::complex<double> Pole; // rad/s
    double Frequency = 0;      // Hz
    double DampingRatio = 0;
    double Mpc = 0;
    TComplexShape Residues;     // per FRF, receptance form
    TComplexShape ComplexShape; // per FRF, scaled (ScaledModeShape)
    std::vector<double> Shape;  // its real part: the normal-mode form
};

struct TShapePoint {
    int Node = 0, Direction = 0;
};

class TModalFit {
public:
    // Runs the fit. Raises on a band with too few lines or an order out of
    // range; finding no mode is not an error.
    TModalFit(const TFrfSet& set, const TFitSettings& settings);

    const std::vector<TFittedMode>& Modes() const { return FModes; }
    const TStabilisation& Stability() const { return *FStability; }
    TFrfType Type() const { return FType; }
    bool UnitModalMass() const { return FUnitMass; }
    // The point each shape component belongs to (per FRF).
    const std::vector<TShapePoint>& Points() const { return FPoints; }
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
    TFrfType FType;
    std::unique_ptr<TStabilisation> FStability;
    std::unique_ptr<TLsfd> FLsfd;
    std::vector<TFittedMode> FModes;
    std::vector<TShapePoint> FPoints;
    std::vector<std::vector<double>> FMac;
    std::vector<double> FQuality;
    bool FUnitMass = false;
    int FFirst = 0, FLines = 0;
};
