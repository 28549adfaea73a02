#pragma once
// The result files of a modal fit, as text ("." decimals whatever the
// locale, shortest round-trip digits, "\n" line ends). The caller writes
// them atomically once all are made, so an error leaves no file behind.

#include "modal/ModalFit.h"

#include <ctime>
#include <string>

// "mode,frequency_Hz,damping_ratio,mpc", one row per mode (damping as a
// ratio).
std::string ModesCsvText(const TModalFit& fit);
// Long form "mode,node,direction,real,imag": one row per mode and shape
// point (TModalFit::Points), the scaled complex shape at the point in its
// measured direction. A poly-reference fit adds a "reference" column after
// the direction: the reference the mode's shape was scaled through, as
// ReferenceText writes it.
std::string ShapesCsvText(const TModalFit& fit);
// "101+Z": a reference's node and direction in one field.
std::string ReferenceText(const TShapePoint& reference);
// "poly-reference fit, 3 references: node 1 +Z, node 2 +Z, node 3 +Z" for a
// poly-reference fit; empty for the one-reference fit.
std::string FitKindLine(const TModalFit& fit);
// "order,frequency_Hz,damping_ratio,stable": every pole of the diagram;
// stable 0 new, 1 frequency, 2 + damping, 3 + shape.
std::string StabilityCsvText(const TModalFit& fit);
// "frequency_Hz,real,imag" of the synthesized FRF o over the fitted band:
// the layout of our FRF CSV, so it can be fitted or plotted like one.
std::string SynthCsvText(const TModalFit& fit, const TFrfSet& set, int o);
// Universal file: 151 header, 164 SI units, then per mode a dataset 55
// (normal mode, three translations per node, the shape in each FRF's
// measured direction, frequency and viscous damping ratio; modal mass 1
// when scaled to unit modal mass, else 0). Each 55's second ID line says how
// the shapes are scaled: scaling when given, else "Scaled to unit modal mass"
// or "Scaled to unit maximum".
std::string ModesUffText(const TModalFit& fit, std::time_t created = 0,
                         const std::string& scaling = {});

// "mode 1  f 810.18 Hz  damping 0.145 %  MPC 0.998"
std::string FittedModeLine(int number, const TFittedMode& mode);
