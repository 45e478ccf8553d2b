#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// gcc names its sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define QUILLHOST_UNDER_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define QUILLHOST_UNDER_SANITIZER 1
    #endif
#endif
#ifndef QUILLHOST_UNDER_SANITIZER
    #define QUILLHOST_UNDER_SANITIZER 0
#endif

// A sanitizer's runtime replaces the allocator itself.
#if QUILLHOST_UNDER_SANITIZER
    #define QUILLHOST_COUNTS_ALLOCATIONS 0
#else
    #define QUILLHOST_COUNTS_ALLOCATIONS 1
#endif

namespace qm::host
{
namespace
{
    // Constant-initialised: reading it never allocates, not even on a thread's first use.
    thread_local long* activeCount = nullptr;
} // namespace

ScopedAllocationCount::ScopedAllocationCount() :
    previous (activeCount)
{
    activeCount = &count;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    activeCount = previous;
}

bool ScopedAllocationCount::isAvailable() noexcept
{
    return QUILLHOST_COUNTS_ALLOCATIONS != 0;
}

} // namespace qm::host

#if QUILLHOST_COUNTS_ALLOCATIONS
// The executable's definitions take the place of the C library's for every module of the process,
// a plug-in loaded later included; each forwards to glibc's allocator.
extern "C"
{
    void* __libc_malloc (size_t) noexcept;
    void* __libc_calloc (size_t, size_t) noexcept;
    void* __libc_realloc (void*, size_t) noexcept;
    void* __libc_memalign (size_t, size_t) noexcept;
    void __libc_free (void*) noexcept;

    static void noteAllocation() noexcept
    {
        if (auto* count = qm::host::activeCount)
            ++*count;
    }

    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // The alignment must be a power of two and a multiple of the size of a pointer.
        if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof (void*) != 0)
            return EINVAL;

        noteAllocation();
        auto* pointer = __libc_memalign (alignment, size);

        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }

    void free (void* pointer) noexcept
    {
        __libc_free (pointer);
    }
}
#endif
