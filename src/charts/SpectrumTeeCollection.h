/*
 * Collection whose CreateItem makes only TSpectrumTeeItem objects, which is what lets Items and
 * AddItem static_cast the base pointers.
 */
#pragma once
// TSpectrumTeeCollection: the spectrum binding items of a TSpectrumChart.

#include "charts/SpectrumTeeItem.h"
#include "charts/TeeCollection.h"

class TSpectrumTeeCollection : public TTeeCollection {
public:
    explicit TSpectrumTeeCollection(TAnalysisChart* chart) : TTeeCollection(chart) {}
    TSpectrumTeeItem* Items(int index) const { return static_cast<TSpectrumTeeItem*>(Item(index)); }
    TSpectrumTeeItem* AddItem() { return static_cast<TSpectrumTeeItem*>(Add()); }

protected:
    std::unique_ptr<TMtxCollectionItem> CreateItem() override {
        return std::make_unique<TSpectrumTeeItem>(this);
    }
};
