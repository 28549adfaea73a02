#pragma once
// TSignalItem: a connector whose input is a TSignal. Must be created in a
// TSignalCollection ("Collection = nil!" otherwise).

#include "analysis/SignalConnectItem.h"

class TSignal;

class TSignalItem : public TSignalConnectItem {
public:
    explicit TSignalItem(TBaseCollection* collection);

    TSignal* Input() const;
    void SetInput(TSignal* value);
};
