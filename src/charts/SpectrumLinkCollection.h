/*
 * Typed view of TLinkCollection for spectrum items. CreateItem makes new items TSpectrumLinkItem
 * objects, which Items and AddItem rely on when they static_cast.
 */
#pragma once
// TSpectrumLinkCollection: the spectrum binding items of a TSpectrumChart.

#include "charts/SpectrumLinkItem.h"
#include "charts/LinkCollection.h"

class TSpectrumLinkCollection : public TLinkCollection {
public:
    explicit TSpectrumLinkCollection(TAnalysisChart* chart) : TLinkCollection(chart) {}
    TSpectrumLinkItem* Items(int index) const { return static_cast<TSpectrumLinkItem*>(Item(index)); }
    TSpectrumLinkItem* AddItem() { return static_cast<TSpectrumLinkItem*>(Add()); }

protected:
    std::unique_ptr<TBaseCollectionItem> CreateItem() override {
        return std::make_unique<TSpectrumLinkItem>(this);
    }
};
