#pragma once

namespace qm
{
/** Counts the heap allocations that the current thread makes while an instance exists, including
    those inside a plug-in module the process loads later. The engine tests and the host's stress
    run both measure the audio path with it.

    Linking it replaces every global operator new and delete of the process; on glibc without a
    sanitizer, also malloc, calloc, realloc and the aligned allocations, because JUCE's HeapBlock
    allocates with them directly (see countsMalloc). A sanitizer's runtime keeps its own allocator,
    and then only operator new is counted. Other threads (the crossover design thread, the message
    thread) are not counted. Instances nest: the innermost one counts.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations made by this thread since construction. */
    long count() const noexcept { return allocations; }

    /** Whether the malloc family is counted too (glibc, no sanitizer, no other replacement). */
    static bool countsMalloc() noexcept;

private:
    long allocations = 0;
    long* previous = nullptr;
};
} // namespace qm
