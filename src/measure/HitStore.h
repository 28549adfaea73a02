#pragma once
// THitStore: every capture of the running average with its quality record,
// and the raw captures of the newest ones, so that the operator can take a
// hit back (or accept it again) and the average can be rebuilt from the
// accepted hits as a fresh run would build it. The raw captures are held up
// to a byte budget; when a new one does not fit, the oldest go first. A hit
// whose capture has gone stays in the list but can no longer be reviewed;
// its contribution lives on in the base the session keeps for it.

#include "measure/SessionObserver.h"
#include "vec/Vec.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <vector>

struct THitRecord {
    TCaptureResult Capture;
    // Screened out on arrival (clipped with auto reject on, a double hit with
    // double hits rejected, or excluded by the caller).
    bool AutoRejected = false;
    // In the average's reckoning: auto screening, then the operator's word.
    bool Accepted = true;
    // The raw capture is still held: the hit can be rejected or accepted.
    bool Kept = false;
};

class THitStore {
public:
    static constexpr size_t DefaultBudget = size_t(256) << 20;

    // Bytes of raw capture the store may hold; a smaller budget lets the
    // oldest captures go at the next Add.
    void SetBudget(size_t bytes) { FBudget = bytes; }
    size_t Budget() const { return FBudget; }
    // Bytes of raw capture held now.
    size_t Bytes() const { return FBytes; }

    // Forgets every hit (a new average begins).
    void Clear();

    // The bytes a capture takes: its force samples and its response samples,
    // all responses together.
    static size_t CaptureBytes(int forceSamples, int responseSamples) {
        return size_t(forceSamples + responseSamples) * sizeof(double);
    }
    // True when the oldest kept capture must go before `bytes` more fit;
    // false when nothing is kept or they fit.
    bool MustEvict(size_t bytes) const { return !FKept.empty() && FBytes + bytes > FBudget; }
    // Whether a capture of this size can be held at all.
    bool Fits(size_t bytes) const { return bytes <= FBudget; }

    // The oldest kept capture, for folding into the base before it goes.
    const THitRecord& OldestKept() const { return FRecords[FKept.front()->Record]; }
    const TVec& OldestForce() const { return FKept.front()->Force; }
    const std::vector<TVec>& OldestResponses() const { return FKept.front()->Responses; }
    // Lets the oldest kept capture go; its record stays.
    void EvictOldest();

    // A new hit; the raw capture, the force and its responses (none in the
    // spectrum mode), is held when `keep` (the caller made room).
    THitRecord& Add(const THitRecord& record, const TVec& force, std::span<const TVec> responses,
                    bool keep);

    const std::deque<THitRecord>& Records() const { return FRecords; }
    std::deque<THitRecord>& Records() { return FRecords; }
    // The record of the capture with this index (TCaptureResult::Index), or
    // null.
    THitRecord* Find(int captureIndex);
    // How many hits lost their raw capture.
    int Evicted() const { return FEvicted; }

    // The kept captures in arrival order.
    struct TKept {
        size_t Record = 0; // position in Records()
        TVec Force;
        std::vector<TVec> Responses; // none in the spectrum mode
    };
    const std::deque<std::unique_ptr<TKept>>& Kept() const { return FKept; }

private:
    size_t FBudget = DefaultBudget;
    size_t FBytes = 0;
    int FEvicted = 0;
    std::deque<THitRecord> FRecords;
    std::deque<std::unique_ptr<TKept>> FKept;
    // A capture that left the store lends its buffers to the next one: a
    // full store takes no new memory per capture.
    std::unique_ptr<TKept> FSpare;
};
