/*
 * An ordered collection that owns its items through unique pointers. CreateItem chooses the item
 * class and ItemCreated runs before the item is appended. Each removal (destructor, SetCount,
 * Delete) moves the item out of the vector before it is destroyed, so during its destructor Count
 * excludes it and Index() returns -1.
 */
#include "analysis/BaseCollection.h"

#include <stdexcept>

int TBaseCollectionItem::Index() const {
    // An item without a collection, or one already removed from it, reports -1.
    return FCollection ? FCollection->IndexOf(this) : -1;
}
void TBaseCollectionItem::Assign(const TBaseCollectionItem&) {}
void TBaseCollectionItem::DoInputUpdate(TObject*) {}

TBaseCollection::~TBaseCollection() {
    // Items go last to first, each while the collection is still whole.
    while (!FItems.empty()) {
        // Items are destroyed last to first.
        std::unique_ptr<TBaseCollectionItem> item = std::move(FItems.back());
        FItems.pop_back();
    }
}

std::unique_ptr<TBaseCollectionItem> TBaseCollection::CreateItem() {
    return std::make_unique<TBaseCollectionItem>(this);
}

TBaseCollectionItem* TBaseCollection::Add() {
    std::unique_ptr<TBaseCollectionItem> item = CreateItem();
    // The hook runs before the append, so Index() is still -1 inside it.
    ItemCreated(item.get());
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TBaseCollection::SetCount(int value) {
    // A negative count is treated as 0.
    if (value < 0) value = 0;
    while (Count() < value)
        Add();
    while (Count() > value) {
        std::unique_ptr<TBaseCollectionItem> item = std::move(FItems.back());
        FItems.pop_back();
    }
}

void TBaseCollection::Delete(int index) {
    if (index < 0) throw std::out_of_range("Index < 0");
    if (index >= Count()) throw std::out_of_range("Index >= Count");
    // Destroyed after the erase, when the item has already left the vector.
    std::unique_ptr<TBaseCollectionItem> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
}

int TBaseCollection::IndexOf(const TBaseCollectionItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == item) return i;
    return -1;
}

void TBaseCollection::Assign(const TBaseCollection& source) {
    if (&source == this) return;
    // Counts are matched first, then each item is assigned from its counterpart at the same index.
    SetCount(source.Count());
    for (int i = 0; i < Count(); ++i)
        FItems[i]->Assign(*source.FItems[i]);
}
