/*
 * Spectrum-typed accessors over TChartLinkItem. Input reads as null when the bound input is not a
 * TSpectrum.
 */
#include <stdexcept>

#include "charts/SpectrumLinkCollection.h"
#include "spectrum/Spectrum.h"

TSpectrumLinkItem::TSpectrumLinkItem(TBaseCollection* collection) : TChartLinkItem(collection) {
    // Throws for any collection that is not a TSpectrumLinkCollection, null included.
    if (!dynamic_cast<TSpectrumLinkCollection*>(collection))
        throw std::runtime_error("Collection = nil!");
}

TSpectrum* TSpectrumLinkItem::Input() const {
    return dynamic_cast<TSpectrum*>(TChartLinkItem::Input());
}

void TSpectrumLinkItem::SetInput(TSpectrum* value) {
    TChartLinkItem::SetInput(value);
}
