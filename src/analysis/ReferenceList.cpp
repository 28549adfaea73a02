#include "analysis/ReferenceList.h"

#include <utility>

TReferenceList::~TReferenceList() {
    // Last to first: drop the other side's entry for us, then our own entry,
    // raising its handler with our (dying) owner. The other side's handler
    // stays silent: it reports the death of the other side, which lives on.
    while (!FItems.empty()) {
        TReferenceListItem item = std::move(FItems.back());
        FItems.pop_back();
        if (item.Other) item.Other->DropEntry(this);
        if (item.OnRemove) item.OnRemove(FOwner);
    }
}

int TReferenceList::IndexOf(const TReferenceList* other) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Other == other) return i;
    return -1;
}

void TReferenceList::AddEntry(TReferenceList* other, TReferenceRemoveEvent handler) {
    TReferenceListItem item;
    item.Owner = FOwner;
    item.Other = other;
    item.OnRemove = std::move(handler);
    item.OtherOwner = other->FOwner;
    FItems.push_back(std::move(item));
}

void TReferenceList::AddReference(TReferenceList* other, TReferenceRemoveEvent handler) {
    if (!other || other == this || References(other)) return;
    AddEntry(other, std::move(handler));
    if (!other->References(this)) other->AddEntry(this, DefaultRemoveHandler);
}

void TReferenceList::DropEntry(const TReferenceList* other) {
    int i = IndexOf(other);
    if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TReferenceList::RemoveReference(TReferenceList* other) {
    if (!other) return;
    DropEntry(other);
    other->DropEntry(this);
}
