#pragma once
// TSignalLinkItem: binds a signal (or element of a signal list) to a series of
// a TSignalChart. Created only in a TSignalLinkCollection.

#include "charts/ChartLinkItem.h"

class TSignal;
class TSignalList;

class TSignalLinkItem : public TChartLinkItem {
public:
    // Error: "not (Collection is TSignalLinkCollection)!".
    explicit TSignalLinkItem(TBaseCollection* collection);

    TSignal* Input() const;
    void SetInput(TSignal* value);
    TSignalList* Inputs() const;
    void SetInputs(TSignalList* value);
};
