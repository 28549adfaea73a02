/*
 * A component that owns a vector of child components. Items are created through the virtual
 * CreateItem, and subclasses are told of additions and deletions through hooks. The data stream
 * holds the count, then each item's own saved stream as a length-prefixed string. Loading resizes
 * the list to the stored count and then loads each item from its string.
 */
#include "analysis/ComponentList.h"

#include <sstream>
#include <stdexcept>

TComponentList::~TComponentList() {
    // Uses DestroyItems, so the hooks do not run during destruction.
    DestroyItems();
}

std::unique_ptr<TBaseComponent> TComponentList::CreateItem() {
    return std::make_unique<TBaseComponent>();
}

TBaseComponent* TComponentList::Add() {
    FItems.push_back(CreateItem());
    TBaseComponent* item = FItems.back().get();
    ItemAdded(item);
    return item;
}

void TComponentList::SetCount(int value) {
    if (value < 0) value = 0;
    while (Count() < value)
        Add();
    while (Count() > value)
        Delete(Count() - 1);
}

void TComponentList::Delete(int index) {
    if (index < 0) throw std::out_of_range("Index < 0");
    if (index >= Count()) throw std::out_of_range("Index >= AList.Count");
    ItemDeleting(FItems[index].get());
    // The item is moved out before the erase and destroyed after it, so ItemRemoved runs with the
    // list already shortened.
    std::unique_ptr<TBaseComponent> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    item.reset();
    ItemRemoved();
}

void TComponentList::WriteComponentData(TByteWriter& w) {
    w.Int32(Count());
    for (auto& item : FItems) {
        std::ostringstream s(std::ios::binary);
        item->SaveToStream(s);
        w.String(s.str());
    }
}

void TComponentList::ReadComponentData(TByteReader& r) {
    int32_t n = r.Int32();
    // Each item takes at least its 4-byte length.
    if (n < 0 || static_cast<size_t>(n) > r.Remaining() / 4)
        throw std::runtime_error("Stream read error");
    // Example: with 20 bytes left, at most 5 items pass the check. SetCount keeps the existing
    // items and adds or deletes only at the end.
    SetCount(n);
    for (int i = 0; i < n; ++i) {
        std::istringstream s(r.String(), std::ios::binary);
        FItems[i]->LoadFromStream(s);
    }
}
