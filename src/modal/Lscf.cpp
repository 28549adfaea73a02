#include "modal/Lscf.h"

namespace {

TPolyBand OneReference(const TFrfBand& band) {
    TPolyBand poly;
    poly.Frequency = band.Frequency;
    poly.Lines = band.Lines;
    poly.References = 1;
    for (const std::complex<double>* h : band.H)
        poly.H.push_back({h});
    return poly;
}

} // namespace

TLscf::TLscf(const TFrfBand& band, int maxOrder) : FFit(OneReference(band), maxOrder) {}

std::vector<std::complex<double>> TLscf::Poles(int order) {
    std::vector<std::complex<double>> poles;
    for (const TPolyPole& p : FFit.Poles(order))
        poles.push_back(p.Pole);
    return poles;
}
