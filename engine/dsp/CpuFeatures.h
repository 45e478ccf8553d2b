#pragma once

namespace qm
{
/** True when the processor runs 256-bit vector code (AVX). The module is built for the baseline
    x86-64 processor; hot loops compiled a second time for AVX pick their version with this. */
inline bool cpuHasWideVectors() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();

    return supported;
#else
    return false;
#endif
}
} // namespace qm

// Marks a function to be compiled for AVX as well as it can be; a no-op elsewhere. No FMA:
// contraction would change the rounding, and both versions must give identical results.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    #define QUILLMONT_WIDE_VECTORS __attribute__ ((target ("avx")))
#else
    #define QUILLMONT_WIDE_VECTORS
#endif
