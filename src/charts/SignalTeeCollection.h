/*
 * Typed view of TTeeCollection for signal items. CreateItem makes new items TSignalTeeItem
 * objects, which Items and AddItem rely on when they static_cast the base pointers.
 */
#pragma once
// TSignalTeeCollection: the signal binding items of a TSignalChart.

#include "charts/SignalTeeItem.h"
#include "charts/TeeCollection.h"

class TSignalTeeCollection : public TTeeCollection {
public:
    explicit TSignalTeeCollection(TAnalysisChart* chart) : TTeeCollection(chart) {}
    TSignalTeeItem* Items(int index) const { return static_cast<TSignalTeeItem*>(Item(index)); }
    TSignalTeeItem* AddItem() { return static_cast<TSignalTeeItem*>(Add()); }

protected:
    std::unique_ptr<TMtxCollectionItem> CreateItem() override {
        return std::make_unique<TSignalTeeItem>(this);
    }
};
