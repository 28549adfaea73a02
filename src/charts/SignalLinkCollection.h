/*
 * Typed view of TLinkCollection for signal items. CreateItem makes new items TSignalLinkItem
 * objects, which Items and AddItem rely on when they static_cast the base pointers.
 */
#pragma once
// TSignalLinkCollection: the signal binding items of a TSignalChart.

#include "charts/SignalLinkItem.h"
#include "charts/LinkCollection.h"

class TSignalLinkCollection : public TLinkCollection {
public:
    explicit TSignalLinkCollection(TAnalysisChart* chart) : TLinkCollection(chart) {}
    TSignalLinkItem* Items(int index) const { return static_cast<TSignalLinkItem*>(Item(index)); }
    TSignalLinkItem* AddItem() { return static_cast<TSignalLinkItem*>(Add()); }

protected:
    std::unique_ptr<TBaseCollectionItem> CreateItem() override {
        return std::make_unique<TSignalLinkItem>(this);
    }
};
