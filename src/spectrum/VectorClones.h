#pragma once
// HK_CLONES: an AVX-512 and an AVX2 variant of a loop beside the plain one,
// chosen once at load time. The transform library dispatches the same way,
// so a plain SSE2 build would leave our loops at half the width of the
// transform they accompany. Under the thread sanitizer the choosing code
// would run before the sanitizer's runtime is up, so only the plain loop is
// built there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define HK_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define HK_CLONES
#endif
