// Allocation counting around the crossover's audio-thread calls. The shared counter sits under
// malloc itself, so allocations inside FFTW (C code, no operator new) are caught too. Sanitizer
// builds bring their own allocator and skip these tests.

#include "AllocationCounter.h"
#include "QuillCrossoverTestAccess.h"
#include "QuillCrossoverTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using qm::QuillCrossover;
using Access = qm::QuillCrossoverTestAccess;

/** Allocations made by this thread while the function runs. */
template <typename Function>
long allocationsDuring (Function&& function)
{
    // Counts only while this object is in scope.
    qm::ScopedAllocationCounter counter;
    function();
    // Read before the counter goes out of scope at the end of the function.
    return counter.count();
}

class CrossoverAllocations : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        // Skips the test wherever malloc calls cannot be counted, since zeros there would prove
        // nothing.
        if (! qm::ScopedAllocationCounter::countsMalloc())
            GTEST_SKIP() << "allocations are counted with the system allocator only";
    }
};

TEST_P (CrossoverAllocations, AudioThreadCallsAllocateNothing)
{
    // The counter itself must see an allocation, or a zero below would prove nothing.
    ASSERT_GT (allocationsDuring ([]
                                  {
                                      // The volatile pointer keeps the compiler from removing the
                                      // malloc and free pair.
                                      void* volatile block = std::malloc (16);
                                      std::free (block); }),
               0);

    QuillCrossover crossover;
    crossover.prepare (GetParam(), 200, 1000, 5000);
    Access::unregister (crossover);

    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
        band.setSize (2, 2048);

    std::vector<float> signal (2048, 0.25f);
    const float* input[2] { signal.data(), signal.data() };

    EXPECT_EQ (allocationsDuring ([&]
                                  {
                                      // A full-length call, a frequency change, a shorter call and
                                      // a reset: all must run without allocating.
                                      crossover.process (input, bands.data(), 2048);
                                      crossover.setFrequencies (300, 2000, 9000);
                                      crossover.process (input, bands.data(), 100);
                                      crossover.reset(); }),
               0)
        << "minimum phase";

    EXPECT_EQ (allocationsDuring ([&]
                                  {
                                      crossover.setLinearPhase (true);

                                      // The mode switch and calls of 1, 63, 2048 and 700 samples:
                                      // partial, odd and full lengths.
                                      for (const auto length : { 1, 63, 2048, 700 })
                                          crossover.process (input, bands.data(), length); }),
               0)
        << "linear phase";

    // The spare bank is designed outside the counted span; the process call that takes it over
    // must not allocate.
    Access::designSpareBank (crossover, 250, 1500, 6000);
    EXPECT_EQ (allocationsDuring ([&]
                                  { crossover.process (input, bands.data(), 2048); }),
               0)
        << "takeover";
    EXPECT_FALSE (Access::bankPending (crossover));

    // Designed by the restore path outside the count; the next call then crossfades to it.
    qm::testing::restoreFrequencies (crossover, 300, 1200, 7000);
    EXPECT_EQ (allocationsDuring ([&]
                                  { crossover.process (input, bands.data(), 2048); }),
               0)
        << "crossfade to a restored state's design";
    EXPECT_FALSE (Access::bankPending (crossover));

    // After a reset, the restored design is taken over at once instead of crossfaded.
    crossover.reset();
    qm::testing::restoreFrequencies (crossover, 250, 1000, 6000);
    EXPECT_EQ (allocationsDuring ([&]
                                  { crossover.process (input, bands.data(), 2048); }),
               0)
        << "takeover of a restored state's design at once";
    EXPECT_FALSE (Access::bankPending (crossover));
}

// The three rates cover factors 1, 2 and 4.
INSTANTIATE_TEST_SUITE_P (Rates, CrossoverAllocations, ::testing::Values (44100.0, 96000.0, 192000.0));
} // namespace
