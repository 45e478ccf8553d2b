#pragma once

namespace qm::host
{
/** Counts the heap allocations (malloc, calloc, realloc, aligned allocations, and so operator new)
    that the calling thread makes while the object lives, including those inside a loaded plug-in.

    The host replaces the C allocation functions of the whole process with thin wrappers around
    glibc's own. Builds with AddressSanitizer or ThreadSanitizer keep the sanitizer's allocator
    instead and count nothing: isAvailable() then answers false.
*/
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long getCount() const noexcept { return count; }

    static bool isAvailable() noexcept;

private:
    long count = 0;
    long* previous = nullptr;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};

} // namespace qm::host
