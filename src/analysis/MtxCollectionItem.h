#pragma once
// TMtxCollectionItem: an item of a TMtxCollection, able to react when one of
// its inputs has new data.

#include "analysis/Object.h"

class TMtxCollection;

class TMtxCollectionItem : public TObject {
public:
    explicit TMtxCollectionItem(TMtxCollection* collection) : FCollection(collection) {}

    TMtxCollection* Collection() const { return FCollection; }
    int Index() const; // -1 when not held by its collection

    // Copies the settings of source (an item of a compatible class).
    virtual void Assign(const TMtxCollectionItem& source);
    // Called by an input that has produced new data.
    virtual void DoInputUpdate(TObject* Sender);

private:
    TMtxCollection* FCollection;
};
