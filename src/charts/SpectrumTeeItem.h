#pragma once
// TSpectrumTeeItem: binds a spectrum (or element of a spectrum list) to a
// series of a TSpectrumChart. Created only in a TSpectrumTeeCollection.

#include "charts/DSPTeeItem.h"

class TSpectrum;

class TSpectrumTeeItem : public TDSPTeeItem {
public:
    // Error: "Collection = nil!".
    explicit TSpectrumTeeItem(TMtxCollection* collection);

    TSpectrum* Input() const;
    void SetInput(TSpectrum* value);
};
