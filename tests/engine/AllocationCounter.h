#pragma once

namespace qm::testing
{
/** Counts the heap allocations that the current thread makes while an instance exists.

    Every global operator new and delete of the test binary is replaced; on glibc without a
    sanitizer, malloc, calloc and realloc are counted too, because JUCE's HeapBlock allocates with
    them directly (see countsMalloc). Other threads (the crossover design thread, the message thread) are not counted.
    Instances do not nest.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations made by this thread since construction. */
    long count() const noexcept;

    /** Whether the malloc family is counted too (glibc, no sanitizer, no other replacement). */
    static bool countsMalloc() noexcept;
};
} // namespace qm::testing
