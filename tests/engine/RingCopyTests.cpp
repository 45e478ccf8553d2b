/*
 * Checks qm::pushAndReadDelayed, which writes a block into a power-of-two ring and reads each
 * sample from a fixed delay behind it, against a reference that pushes and reads one sample at a
 * time. Each case chains several calls on one ring, feeding the returned write index into the next
 * call.
 */
#include "RingCopy.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct DelayCase
{
    int delay;
    std::vector<int> callLengths;
};

void PrintTo (const DelayCase& c, std::ostream* os)
{
    *os << "delay " << c.delay << ", " << c.callLengths.size() << " calls";
}

class RingDelay : public ::testing::TestWithParam<DelayCase>
{
};

// The block version against a push-then-read, sample by sample, on a 16-sample ring: calls longer
// than the ring, calls that wrap, and delays from none to the ring's size less one.
TEST_P (RingDelay, MatchesSampleBySampleDelay)
{
    constexpr int size = 16;
    constexpr int mask = size - 1;
    const auto& param = GetParam();

    std::vector<float> ring (size, 0.0f), reference (size, 0.0f);
    int last = 0, referenceLast = 0;
    float next = 1.0f;

    for (const auto length : param.callLengths)
    {
        std::vector<float> input (static_cast<size_t> (length)), output (input.size()), expected (input.size());

        for (auto& x : input)
            x = next++;

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The index advances before the write, so it always names the newest sample and a
            // delay of 0 returns the input itself.
            referenceLast = (referenceLast + 1) & mask;
            reference[static_cast<size_t> (referenceLast)] = input[i];
            // & mask wraps negative indices: with the newest sample at 2 and a delay of 9, the
            // read is at (2 - 9) & 15 = 9.
            expected[i] = reference[static_cast<size_t> ((referenceLast - param.delay) & mask)];
        }

        last = qm::pushAndReadDelayed (ring.data(), mask, last, input.data(), output.data(), length, param.delay);

        EXPECT_EQ (output, expected);
        EXPECT_EQ (last, referenceLast);
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          RingDelay,
                          ::testing::Values (DelayCase { 0, { 5, 16, 40 } },
                                             DelayCase { 1, { 3, 15, 16, 17 } },
                                             DelayCase { 9, { 7, 7, 40, 1 } },
                                             DelayCase { 15, { 2, 33, 5 } }));
} // namespace
