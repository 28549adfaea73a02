/*
 * Owns its mark records through unique pointers, so a record's address survives growth and erasure
 * of the vector. Copies are deep, made record by record through Add. Sorting selects one double
 * field through a member pointer and keeps equal records in order. The binary form is a 32-byte
 * header followed by 32 bytes per mark, and reading builds a new vector that replaces the old one
 * only after every read succeeds.
 */
#include "analysis/MarkList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

TMarkList::TMarkList(const TMarkList& other) : FSortOrder(other.FSortOrder) {
    for (auto& r : other.FItems)
        Add(*r);
}

TMarkList& TMarkList::operator=(const TMarkList& other) {
    // Without this guard, self-assignment would clear the records before copying them.
    if (&other != this) {
        FItems.clear();
        for (auto& r : other.FItems)
            Add(*r);
        FSortOrder = other.FSortOrder;
    }
    return *this;
}

TMarkRecord* TMarkList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[index].get();
}

TMarkRecord* TMarkList::Add(const TMarkRecord& record) {
    FItems.push_back(std::make_unique<TMarkRecord>(record));
    return FItems.back().get();
}

void TMarkList::Delete(int index) {
    // Called only for its bounds check, which throws before the erase.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

void TMarkList::Sort() {
    SortBy(FSortOrder);
}

void TMarkList::SortBy(int order) {
    // Freq is the fallback, so an unknown order value sorts by frequency.
    double TMarkRecord::*field = &TMarkRecord::Freq;
    switch (order) {
    case msAmplt:
        field = &TMarkRecord::Amplt;
        break;
    case msPhase:
        field = &TMarkRecord::Phase;
        break;
    case msTime:
        field = &TMarkRecord::Time;
        break;
    default:
        break;
    }
    // NaN sorts last so the ordering stays strict and weak.
    std::stable_sort(FItems.begin(), FItems.end(), [field](const auto& a, const auto& b) {
        // Example: the values 3, NaN, 1 sort to 1, 3, NaN.
        double x = (*a).*field, y = (*b).*field;
        if (std::isnan(x)) return false;
        if (std::isnan(y)) return true;
        return x < y;
    });
}

void TMarkList::WriteBinary(TByteWriter& w) const {
    w.Double(0);
    w.Double(0);
    w.Double(0);
    // The count goes into the fourth header slot as a double, after three zeros.
    w.Double(static_cast<double>(Count()));
    for (auto& r : FItems) {
        w.Double(r->Freq);
        w.Double(r->Amplt);
        w.Double(r->Phase);
        w.Double(r->Time);
    }
}

void TMarkList::ReadBinary(TByteReader& r) {
    r.Double();
    r.Double();
    r.Double();
    // Rounded to the nearest integer before the check. The negated comparison also rejects NaN.
    // Example: 64 remaining bytes allow at most 2 marks.
    double stored = std::nearbyint(r.Double());
    // A count that the block cannot hold is corrupt data, not a reason to allocate.
    if (!(stored >= 0) || stored > static_cast<double>(r.Remaining() / 32))
        throw std::runtime_error("Stream read error");
    int n = static_cast<int>(stored);
    std::vector<std::unique_ptr<TMarkRecord>> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto m = std::make_unique<TMarkRecord>();
        m->Freq = r.Double();
        m->Amplt = r.Double();
        m->Phase = r.Double();
        m->Time = r.Double();
        items.push_back(std::move(m));
    }
    // Assigned only after all reads, so a throw above leaves the current marks untouched.
    FItems = std::move(items);
}
