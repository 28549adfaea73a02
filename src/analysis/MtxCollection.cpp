/*
 * A collection that owns its items, each of which keeps a pointer back to the collection. Add
 * makes items through the virtual CreateItem and shows each to ItemCreated before storing it.
 * SetCount grows through Add and shrinks from the end. Assign resizes to the source's count and
 * then copies the items pairwise.
 */
#include "analysis/MtxCollection.h"

#include <stdexcept>

int TMtxCollectionItem::Index() const {
    // An item without a collection reports -1, and so does one the collection no longer holds.
    return FCollection ? FCollection->IndexOf(this) : -1;
}
void TMtxCollectionItem::Assign(const TMtxCollectionItem&) {}
void TMtxCollectionItem::DoInputUpdate(TObject*) {}

TMtxCollection::~TMtxCollection() {
    // Items go last to first, each while the collection is still whole.
    while (!FItems.empty()) {
        // The item is popped before it is destroyed, so during its destructor IndexOf no longer
        // finds it.
        std::unique_ptr<TMtxCollectionItem> item = std::move(FItems.back());
        FItems.pop_back();
    }
}

std::unique_ptr<TMtxCollectionItem> TMtxCollection::CreateItem() {
    return std::make_unique<TMtxCollectionItem>(this);
}

TMtxCollectionItem* TMtxCollection::Add() {
    std::unique_ptr<TMtxCollectionItem> item = CreateItem();
    // ItemCreated runs before the push, so Count and IndexOf do not yet include the new item.
    ItemCreated(item.get());
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TMtxCollection::SetCount(int value) {
    if (value < 0) value = 0;
    while (Count() < value)
        Add();
    while (Count() > value) {
        std::unique_ptr<TMtxCollectionItem> item = std::move(FItems.back());
        FItems.pop_back();
    }
}

void TMtxCollection::Delete(int index) {
    if (index < 0) throw std::out_of_range("Index < 0");
    if (index >= Count()) throw std::out_of_range("Index >= Count");
    // The item stays alive through the erase and is destroyed when this scope ends.
    std::unique_ptr<TMtxCollectionItem> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
}

int TMtxCollection::IndexOf(const TMtxCollectionItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == item) return i;
    return -1;
}

void TMtxCollection::Assign(const TMtxCollection& source) {
    if (&source == this) return;
    // After the resize the counts match, so the loop can index both lists with i.
    SetCount(source.Count());
    for (int i = 0; i < Count(); ++i)
        FItems[i]->Assign(*source.FItems[i]);
}
