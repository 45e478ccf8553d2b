#pragma once

#include <cstdlib>
#include <cstring>

namespace qm
{
/** The widest vector versions the loops may pick, whatever the processor has: 2 (all), or less where
    the environment variable QUILLMONT_VECTOR_LIMIT says "wide" (1) or "baseline" (0), so that the
    tests on one machine also run the versions that processors with narrower vectors take. Read once. */
inline int vectorLimit() noexcept
{
    static const int limit = []
    {
        const char* const setting = std::getenv ("QUILLMONT_VECTOR_LIMIT");

        if (setting != nullptr && std::strcmp (setting, "baseline") == 0)
            return 0;

        if (setting != nullptr && std::strcmp (setting, "wide") == 0)
            return 1;

        return 2;
    }();

    return limit;
}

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

    return supported && vectorLimit() >= 1;
#else
    return false;
#endif
}

/** True when the processor and the operating system run 512-bit vector code (AVX-512 Foundation).
    Loops that gain from eight doubles per operation have a third version for it. */
inline bool cpuHasWidestVectors() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") != 0;
    }();

    return supported && vectorLimit() >= 2;
#else
    return false;
#endif
}
} // namespace qm

// Marks a function to be compiled for AVX (or AVX-512) as well as it can be; a no-op elsewhere. No
// FMA: contraction would change the rounding, and every version must give identical results (the
// DSP sources are compiled with -ffp-contract=off, since AVX-512 brings fused multiply-adds).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    #define QUILLMONT_WIDE_VECTORS __attribute__ ((target ("avx")))
    #define QUILLMONT_WIDEST_VECTORS __attribute__ ((target ("avx512f")))
#else
    #define QUILLMONT_WIDE_VECTORS
    #define QUILLMONT_WIDEST_VECTORS
#endif
