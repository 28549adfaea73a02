#pragma once
// TMenuList: the sample-rate or signal-length list behind a drop-down button.
// The n-th menu item always stands for the n-th entry, so the menu is rebuilt
// from the list after every Sort.

#include "app/MenuData.h"

#include <vector>

enum TListKind { lkSampleRate, lkSignalLength };

class TMenuList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TMenuData& operator[](int i) const { return FItems[i]; }
    TMenuData& operator[](int i) { return FItems[i]; }
    const std::vector<TMenuData>& Items() const { return FItems; }

    void Add(int32_t value, const QString& caption) { FItems.push_back({value, caption}); }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }

    // Ascending by value; equal values keep their relative order.
    void Sort();
    // Position of the first entry with this value, -1 when there is none.
    int IndexOf(int32_t value) const;
    // Sorts, then finds the value; when it is missing, appends it with its
    // standard caption and sorts again. Returns the entry's position.
    int SelectOrAdd(int32_t value, TListKind kind);
    // Appends the built-in entries of a list kind.
    void AddDefaults(TListKind kind);

    // "<value> samps" or "<value> samps/sec": captions of loaded and
    // automatically added entries.
    static QString StandardCaption(int32_t value, TListKind kind);
    // "<value> samps" or "<value> Samps/sec": captions of entries typed into
    // the list editor.
    static QString EditorCaption(int32_t value, TListKind kind);

    bool operator==(const TMenuList& o) const;

private:
    std::vector<TMenuData> FItems;
};
