/*
 * Counts heap allocations only while at least one counter is alive, by calling Note from each
 * allocation path. Under the address sanitizer that path is a malloc hook installed once;
 * otherwise the C allocation functions are defined here and forward to glibc's internal entry
 * points. All counters share one global total.
 */
#include "common/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

namespace {
// Live counters; Note counts only while this is positive.
std::atomic<int> gCounters{0};
std::atomic<long> gAllocations{0};

inline void Note() {
    if (gCounters.load(std::memory_order_relaxed) > 0)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer owns the allocation functions; it reports each allocation to
// a hook instead. Its runtime has the call, GCC's headers do not declare it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocation)(const volatile void*, std::size_t), void (*onFree)(const volatile void*));

namespace {
void OnAllocation(const volatile void*, std::size_t) { Note(); }
void OnFree(const volatile void*) {}
} // namespace

bool TAllocationCounter::Available() {
    // A static local, so the hook is installed at most once, on the first call; a zero result
    // means it could not be.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    return installed;
}

#else

bool TAllocationCounter::Available() { return true; }

// glibc's own entry points, which the replacements forward to; free stays
// the library's, as it releases all of these.
extern "C" {
void* __libc_malloc(std::size_t) noexcept;
void* __libc_calloc(std::size_t, std::size_t) noexcept;
void* __libc_realloc(void*, std::size_t) noexcept;
void* __libc_memalign(std::size_t, std::size_t) noexcept;
void* __libc_valloc(std::size_t) noexcept;
void* __libc_pvalloc(std::size_t) noexcept;

void* malloc(std::size_t n) noexcept {
    Note();
    return __libc_malloc(n);
}

void* calloc(std::size_t count, std::size_t n) noexcept {
    Note();
    return __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n) noexcept {
    Note();
    return __libc_realloc(p, n);
}

void* reallocarray(void* p, std::size_t count, std::size_t n) noexcept {
    Note();
    // When count × n would exceed SIZE_MAX the call fails with ENOMEM instead of passing a wrapped
    // size.
    if (n != 0 && count > SIZE_MAX / n) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, count * n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
    Note();
    return __libc_memalign(alignment, n);
}

void* memalign(std::size_t alignment, std::size_t n) noexcept {
    Note();
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
    Note();
    // Alignment must be a power of two and at least a pointer's size; the call has already been
    // counted even when rejected.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t n) noexcept {
    Note();
    return __libc_valloc(n);
}

void* pvalloc(std::size_t n) noexcept {
    Note();
    return __libc_pvalloc(n);
}
} // extern "C"

#endif

TAllocationCounter::TAllocationCounter() {
    Available();
    // Resets the shared total, so a second counter restarts the first one's count too.
    gAllocations.store(0);
    // Counting starts only after the reset; the destructor stops it once no counter remains.
    gCounters.fetch_add(1);
}

TAllocationCounter::~TAllocationCounter() { gCounters.fetch_sub(1); }

long TAllocationCounter::Count() const { return gAllocations.load(); }
