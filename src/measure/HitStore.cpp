/*
 * Holds every hit record in arrival order, plus the raw captures of the newest hits, in a queue of
 * owned buffers whose bytes are summed in FBytes. Add appends the record and, when keep is set,
 * copies the force and responses into a buffer, reusing FSpare if there is one. EvictOldest pops
 * the oldest buffer, clears its record's Kept flag, subtracts its bytes and parks it as the spare.
 * The caller makes room with MustEvict and EvictOldest before Add.
 */
#include "measure/HitStore.h"

#include <algorithm>

namespace {
size_t KeptBytes(const THitStore::TKept& k) {
    int responses = 0;
    for (const TVec& x : k.Responses)
        responses += x.Length();
    return THitStore::CaptureBytes(k.Force.Length(), responses);
}
} // namespace

void THitStore::Clear() {
    FRecords.clear();
    FKept.clear();
    FSpare.reset();
    FBytes = 0;
    FEvicted = 0;
}

void THitStore::EvictOldest() {
    if (FKept.empty()) return;
    std::unique_ptr<TKept> k = std::move(FKept.front());
    FKept.pop_front();
    // Record is a position in FRecords; it stays valid because records are only appended, and
    // Clear empties both containers together.
    FRecords[k->Record].Kept = false;
    FBytes -= KeptBytes(*k);
    FSpare = std::move(k);
    ++FEvicted;
}

THitRecord& THitStore::Add(const THitRecord& record, const TVec& force,
                           std::span<const TVec> responses, bool keep) {
    FRecords.push_back(record);
    THitRecord& r = FRecords.back();
    r.Kept = keep;
    if (keep) {
        std::unique_ptr<TKept> k = FSpare ? std::move(FSpare) : std::make_unique<TKept>();
        k->Record = FRecords.size() - 1;
        k->Force.Copy(force);
        // A spare of as many responses reuses their storage.
        k->Responses.resize(responses.size());
        for (size_t i = 0; i < responses.size(); ++i)
            k->Responses[i].Copy(responses[i]);
        FBytes += KeptBytes(*k);
        FKept.push_back(std::move(k));
    } else {
        // A hit stored without its capture counts among the evicted from the start.
        ++FEvicted;
    }
    return r;
}

THitRecord* THitStore::Find(int captureIndex) {
    // Indices rise with position: a binary search finds it.
    auto it = std::lower_bound(
        FRecords.begin(), FRecords.end(), captureIndex,
        [](const THitRecord& r, int index) { return r.Capture.Index < index; });
    return it != FRecords.end() && it->Capture.Index == captureIndex ? &*it : nullptr;
}
