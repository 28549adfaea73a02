#pragma once
// TSignalConnectItem: one input link. Input points at the producing analysis
// through a two-way reference, so destroying the producer clears Input.
// Updated is True while the input holds data the owner has not consumed.

#include "analysis/ConnectItem.h"

class TAnalysis;

class TSignalConnectItem : public TConnectItem {
public:
    explicit TSignalConnectItem(TBaseCollection* collection) : TConnectItem(collection) {}
    ~TSignalConnectItem() override;

    TAnalysis* Input() const { return FInput; }
    void SetInput(TAnalysis* value);

    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }

    // Copies the input of another TSignalConnectItem.
    void Assign(const TBaseCollectionItem& source) override;

private:
    TAnalysis* FInput = nullptr;
    bool FUpdated = false;
};
