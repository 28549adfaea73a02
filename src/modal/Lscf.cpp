/*
 * Recasts the band as a band of one reference, with each FRF its own response, and hands it to
 * TPolyLscf; Poles keeps only each pole's complex value and drops its participation.
 */
#include "modal/Lscf.h"

TPolyBand OneReferenceBand(const TFrfBand& band) {
    TPolyBand poly;
    poly.Frequency = band.Frequency;
    poly.Lines = band.Lines;
    poly.References = 1;
    for (const std::complex<double>* h : band.H)
        poly.H.push_back({h});
    return poly;
}

TLscf::TLscf(const TFrfBand& band, int maxOrder) : FFit(OneReferenceBand(band), maxOrder) {}

std::vector<std::complex<double>> TLscf::Poles(int order) {
    std::vector<std::complex<double>> poles;
    for (const TPolyPole& p : FFit.Poles(order))
        poles.push_back(p.Pole);
    return poles;
}
