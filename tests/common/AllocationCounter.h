#pragma once
// Counts heap allocations made by any thread while one of these is alive.
// The count covers every allocation function a C++ program reaches: malloc,
// calloc, realloc, reallocarray, aligned_alloc, posix_memalign, memalign,
// valloc and pvalloc are replaced in the test executable (they resolve before
// the C library's), and every form of operator new, plain, array, nothrow
// and aligned, ends in one of them.
//
// Link AllocationCounter.cpp into the test executable. Under the address
// sanitizer, which owns these functions itself, nothing is replaced: the
// sanitizer's allocation hook counts instead, and Available() tells whether
// it could be installed.

class TAllocationCounter {
public:
    TAllocationCounter();
    ~TAllocationCounter();
    TAllocationCounter(const TAllocationCounter&) = delete;
    TAllocationCounter& operator=(const TAllocationCounter&) = delete;

    // Allocations seen since construction.
    long Count() const;

    static bool Available();
};
