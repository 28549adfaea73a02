#pragma once
// One side of a two-way reference between two reference lists.

#include "analysis/Object.h"

#include <functional>

class TReferenceList;

// Raised with the owner of the list that held the entry, i.e. the dying object.
using TReferenceRemoveEvent = std::function<void(TObject* Dying)>;

struct TReferenceListItem {
    TObject* Owner = nullptr;        // owner of the list holding this entry
    TReferenceList* Other = nullptr; // the other side's list
    TReferenceRemoveEvent OnRemove;  // raised when this entry goes with its list
    TObject* OtherOwner = nullptr;   // the other side's owner
};
