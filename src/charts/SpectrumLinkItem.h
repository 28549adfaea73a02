#pragma once
// TSpectrumLinkItem: binds a spectrum (or element of a spectrum list) to a
// series of a TSpectrumChart. Created only in a TSpectrumLinkCollection.

#include "charts/ChartLinkItem.h"

class TSpectrum;

class TSpectrumLinkItem : public TChartLinkItem {
public:
    // Error: "Collection = nil!".
    explicit TSpectrumLinkItem(TBaseCollection* collection);

    TSpectrum* Input() const;
    void SetInput(TSpectrum* value);
};
