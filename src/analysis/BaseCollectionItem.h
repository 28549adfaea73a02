#pragma once
// TBaseCollectionItem: an item of a TBaseCollection, able to react when one of
// its inputs has new data.

#include "analysis/Object.h"

class TBaseCollection;

class TBaseCollectionItem : public TObject {
public:
    explicit TBaseCollectionItem(TBaseCollection* collection) : FCollection(collection) {}

    TBaseCollection* Collection() const { return FCollection; }
    int Index() const; // -1 when not held by its collection

    // Copies the settings of source (an item of a compatible class).
    virtual void Assign(const TBaseCollectionItem& source);
    // Called by an input that has produced new data.
    virtual void DoInputUpdate(TObject* Sender);

private:
    TBaseCollection* FCollection;
};
