#pragma once
// Clears the upper halves of the AVX registers where the processor has them.
//
// After a chart is drawn they can be left marked in use; until something
// clears them, each switch between SSE code (ours, built for any x86-64)
// and the VEX code of the maths library's atan2 and log10 costs a state
// transition. On the machines measured that made the FRF charts' per-line
// phase and dB ten to twenty times slower (22 ms instead of 1.2 ms for
// 131072 lines). The instruction itself costs a cycle and changes no value
// an SSE instruction can see.
inline void ClearUpperVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) __asm__ volatile("vzeroupper" ::: "memory");
#endif
}
