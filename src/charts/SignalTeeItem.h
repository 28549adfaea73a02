#pragma once
// TSignalTeeItem: binds a signal (or element of a signal list) to a series of
// a TSignalChart. Created only in a TSignalTeeCollection.

#include "charts/DSPTeeItem.h"

class TSignal;
class TSignalList;

class TSignalTeeItem : public TDSPTeeItem {
public:
    // Error: "not (Collection is TSignalTeeCollection)!".
    explicit TSignalTeeItem(TMtxCollection* collection);

    TSignal* Input() const;
    void SetInput(TSignal* value);
    TSignalList* Inputs() const;
    void SetInputs(TSignalList* value);
};
