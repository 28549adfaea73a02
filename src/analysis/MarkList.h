#pragma once
// TMarkRecord / TMarkList: marked points of a signal or spectrum. The list owns
// its records (pointers stay valid until the record is deleted) and sorts them
// ascending by one field.

#include "analysis/ByteStream.h"

#include <memory>
#include <vector>

struct TMarkRecord {
    double Freq = 0; // Hz
    double Amplt = 0;
    double Phase = 0;
    double Time = 0; // s
};

// Values of TMarkList::SortOrder.
enum TMarkSortOrder { msFreq = 0, msAmplt = 1, msPhase = 2, msTime = 3 };

class TMarkList {
public:
    TMarkList() = default;
    explicit TMarkList(int sortOrder) : FSortOrder(sortOrder) {}
    TMarkList(const TMarkList& other);
    TMarkList& operator=(const TMarkList& other);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Errors (index out of range): "List index out of bounds (<i>)".
    TMarkRecord* Items(int index) const;
    TMarkRecord* operator[](int index) const { return Items(index); }
    TMarkRecord* Add(const TMarkRecord& record); // stores a copy
    void Delete(int index);
    void Clear() { FItems.clear(); }

    int SortOrder() const { return FSortOrder; }
    void SetSortOrder(int value) { FSortOrder = value; }
    void Sort(); // by SortOrder
    void SortByFreq() { SortBy(msFreq); }
    void SortByAmplt() { SortBy(msAmplt); }
    void SortByPhase() { SortBy(msPhase); }
    void SortByTime() { SortBy(msTime); }
    void SortBy(int order);

    // Binary layout shared by the signal and spectrum streams: a 32-byte header
    // of four doubles (0, 0, 0, count), then Freq, Amplt, Phase, Time per mark.
    void WriteBinary(TByteWriter& writer) const;
    // Replaces the marks; a malformed block raises and leaves them unchanged.
    void ReadBinary(TByteReader& reader);

private:
    std::vector<std::unique_ptr<TMarkRecord>> FItems;
    int FSortOrder = msFreq;
};
