/*
 * Holds the value and caption entries of a drop-down list. Sort orders them by value, and
 * SelectOrAdd sorts before it looks a value up, so the position it returns is always a position in
 * the sorted list. Captions come from two formatters that differ only in the case of the rate
 * suffix, and equality compares both values and captions.
 */
#include "app/MenuList.h"

#include <algorithm>

void TMenuList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TMenuData& a, const TMenuData& b) { return a.Value < b.Value; });
}

int TMenuList::IndexOf(int32_t value) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Value == value) return i;
    return -1;
}

// For example {11025, 48000} with 44100: the value is missing, so it is appended at position 2,
// and after the second sort it is found at position 1, which is returned.
int TMenuList::SelectOrAdd(int32_t value, TListKind kind) {
    Sort();
    int i = IndexOf(value);
    if (i >= 0) return i;
    Add(value, StandardCaption(value, kind));
    Sort();
    return IndexOf(value);
}

// Appends without sorting or checking for duplicates, so calling it on a list that already holds
// these values leaves two of each; IndexOf then finds the first.
void TMenuList::AddDefaults(TListKind kind) {
    static const int32_t rates[] = {11025, 22050, 44100, 48000};
    static const int32_t lengths[] = {8192, 16384, 32768, 65536};
    for (int32_t v : kind == lkSampleRate ? rates : lengths) Add(v, StandardCaption(v, kind));
}

QString TMenuList::StandardCaption(int32_t value, TListKind kind) {
    return QString::number(value) + (kind == lkSampleRate ? " samps/sec" : " samps");
}

QString TMenuList::EditorCaption(int32_t value, TListKind kind) {
    return QString::number(value) + (kind == lkSampleRate ? " Samps/sec" : " samps");
}

// Order matters: the same entries in another order compare unequal, and so do captions that differ
// only in "samps/sec" versus "Samps/sec".
bool TMenuList::operator==(const TMenuList& o) const {
    if (Count() != o.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Value != o.FItems[i].Value || FItems[i].Caption != o.FItems[i].Caption)
            return false;
    return true;
}
