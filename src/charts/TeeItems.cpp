// The typed binding items.
#include <stdexcept>

#include "analysis/Signal.h"
#include "analysis/SignalList.h"
#include "charts/SignalTeeCollection.h"
#include "charts/SpectrumTeeCollection.h"
#include "spectrum/Spectrum.h"

// Only a signal-binding collection is accepted; any other collection, null included, raises before
// the item is used.
TSignalTeeItem::TSignalTeeItem(TMtxCollection* collection) : TDSPTeeItem(collection) {
    if (!dynamic_cast<TSignalTeeCollection*>(collection))
        throw std::runtime_error("not (Collection is TSignalTeeCollection)!");
}

// The base input narrowed to a signal: null when the bound input is not a TSignal.
TSignal* TSignalTeeItem::Input() const {
    return dynamic_cast<TSignal*>(TDSPTeeItem::Input());
}

void TSignalTeeItem::SetInput(TSignal* value) {
    TDSPTeeItem::SetInput(value);
}

// Null when the bound inputs are not a TSignalList.
TSignalList* TSignalTeeItem::Inputs() const {
    return dynamic_cast<TSignalList*>(TDSPTeeItem::Inputs());
}

void TSignalTeeItem::SetInputs(TSignalList* value) {
    TDSPTeeItem::SetInputs(value);
}

// Only a spectrum-binding collection is accepted, so the typed accessors below see spectra.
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
