/*
 * Spectrum binding item that refuses any collection but a TSpectrumTeeCollection, null included.
 */
#include <stdexcept>

#include "charts/SpectrumTeeCollection.h"
#include "spectrum/Spectrum.h"

TSpectrumTeeItem::TSpectrumTeeItem(TMtxCollection* collection) : TDSPTeeItem(collection) {
    if (!dynamic_cast<TSpectrumTeeCollection*>(collection))
        throw std::runtime_error("Collection = nil!");
}

// Null when the bound input is not a TSpectrum.
TSpectrum* TSpectrumTeeItem::Input() const {
    return dynamic_cast<TSpectrum*>(TDSPTeeItem::Input());
}

void TSpectrumTeeItem::SetInput(TSpectrum* value) {
    TDSPTeeItem::SetInput(value);
}
