#pragma once
// TReferenceList: two-way references between components and connector items.
// Each side keeps an entry for the other; destroying either list removes the
// entry on the other side too, and raises the removal handlers of its own
// entries with its owner (so e.g. a connector learns that its input died).

#include "analysis/ReferenceListItem.h"

#include <vector>

class TReferenceList {
public:
    explicit TReferenceList(TObject* owner) : FOwner(owner) {}
    TReferenceList(const TReferenceList&) = delete;
    TReferenceList& operator=(const TReferenceList&) = delete;
    ~TReferenceList();

    TObject* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TReferenceListItem& operator[](int i) const { return FItems[i]; }

    // Handler this list contributes to the other side's entry whenever a
    // reference is made from the other side.
    TReferenceRemoveEvent DefaultRemoveHandler;

    // Reference from this list to other; handler is raised when this list
    // (i.e. its owner) is destroyed. Does nothing if the reference exists.
    void AddReference(TReferenceList* other, TReferenceRemoveEvent handler);
    // Removes both entries silently.
    void RemoveReference(TReferenceList* other);
    int IndexOf(const TReferenceList* other) const;
    bool References(const TReferenceList* other) const { return IndexOf(other) >= 0; }

private:
    void AddEntry(TReferenceList* other, TReferenceRemoveEvent handler);
    // Removes the entry for other without raising its handler.
    void DropEntry(const TReferenceList* other);

    TObject* FOwner;
    std::vector<TReferenceListItem> FItems;
};
