#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// gcc names its sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define QUILLMONT_UNDER_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define QUILLMONT_UNDER_SANITIZER 1
    #endif
#endif
#ifndef QUILLMONT_UNDER_SANITIZER
    #define QUILLMONT_UNDER_SANITIZER 0
#endif

// Replacing malloc is only safe where the C library offers its own entry points to forward to, and
// never under a sanitizer, whose runtime replaces malloc itself.
#if defined(__GLIBC__) && ! QUILLMONT_UNDER_SANITIZER
    #define QUILLMONT_COUNT_MALLOC 1
extern "C"
{
    void* __libc_malloc (size_t) noexcept;
    void* __libc_calloc (size_t, size_t) noexcept;
    void* __libc_realloc (void*, size_t) noexcept;
    void __libc_free (void*) noexcept;
    void* __libc_memalign (size_t, size_t) noexcept;
}
#else
    #define QUILLMONT_COUNT_MALLOC 0
#endif

namespace
{
// Constant-initialised thread-locals: touching them never allocates, not even from inside malloc
// on a thread's first use.
thread_local long* activeCount = nullptr;
thread_local bool mallocSeen = false;

void noteAllocation() noexcept
{
    if (auto* count = activeCount)
        ++*count;
}

#if QUILLMONT_COUNT_MALLOC
void noteMalloc() noexcept
{
    mallocSeen = true;
    noteAllocation();
}
#endif

void* rawAllocate (size_t size) noexcept
{
#if QUILLMONT_COUNT_MALLOC
    return __libc_malloc (size == 0 ? 1 : size);
#else
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void rawFree (void* pointer) noexcept
{
#if QUILLMONT_COUNT_MALLOC
    __libc_free (pointer);
#else
    std::free (pointer);
#endif
}

void* allocate (size_t size)
{
    noteAllocation();

    if (auto* pointer = rawAllocate (size))
        return pointer;

    throw std::bad_alloc();
}

void* rawAllocateAligned (size_t alignment, size_t size) noexcept
{
#if QUILLMONT_COUNT_MALLOC
    return __libc_memalign (alignment, size == 0 ? 1 : size);
#else
    // aligned_alloc wants a size that is a non-zero multiple of the alignment.
    const auto rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded);
#endif
}

void* allocateAligned (size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* pointer = rawAllocateAligned (static_cast<size_t> (alignment), size))
        return pointer;

    throw std::bad_alloc();
}
} // namespace

namespace qm
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept :
    previous (activeCount)
{
    activeCount = &allocations;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCount = previous;
}

bool ScopedAllocationCounter::countsMalloc() noexcept
{
    mallocSeen = false;
    void* volatile probe = std::malloc (16);
    std::free (probe);
    return mallocSeen;
}
} // namespace qm

//==============================================================================
// The executable's definitions take the place of the C and C++ libraries' for every module of the
// process, a plug-in loaded later included.
void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate (size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate (size);
}

void operator delete (void* pointer) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer) noexcept { rawFree (pointer); }
void operator delete (void* pointer, size_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { rawFree (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { rawFree (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { rawFree (pointer); }

#if QUILLMONT_COUNT_MALLOC
extern "C"
{
    void* malloc (size_t size) noexcept
    {
        noteMalloc();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteMalloc();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size) noexcept
    {
        noteMalloc();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) noexcept
    {
        __libc_free (pointer);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteMalloc();
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteMalloc();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // The C library's own checks: a power of two that is a multiple of sizeof (void*).
        if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof (void*) != 0)
            return EINVAL;

        noteMalloc();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}
#endif
