#pragma once

#include <algorithm>
#include <cstring>

namespace qm
{
/** Block copies into and out of a ring whose size is a power of two (mask = size - 1), in at most
    two runs each, for delay lines that write a whole block before reading it back. */
template <typename Sample>
void writeToRing (Sample* ring, int mask, int first, const Sample* source, int numSamples) noexcept
{
    const auto start = first & mask;
    const auto head = std::min (numSamples, mask + 1 - start);
    std::memcpy (ring + start, source, sizeof (Sample) * static_cast<size_t> (head));
    std::memcpy (ring, source + head, sizeof (Sample) * static_cast<size_t> (numSamples - head));
}

template <typename Sample>
void readFromRing (const Sample* ring, int mask, int first, Sample* destination, int numSamples) noexcept
{
    const auto start = first & mask;
    const auto head = std::min (numSamples, mask + 1 - start);
    std::memcpy (destination, ring + start, sizeof (Sample) * static_cast<size_t> (head));
    std::memcpy (destination + head, ring, sizeof (Sample) * static_cast<size_t> (numSamples - head));
}

/** Pushes numSamples samples into the ring after position last and reads each one back delayed
    by delay samples (0 reads the sample itself), as a sample-by-sample push-then-read would; returns
    the new last position. Runs are kept short enough that no write reaches a sample still to be
    read, so the ring needs to exceed the delay by one sample only. */
template <typename Sample>
int pushAndReadDelayed (Sample* ring, int mask, int last, const Sample* source, Sample* destination, int numSamples, int delay) noexcept
{
    const auto longestRun = mask + 1 - delay;

    for (int offset = 0; offset < numSamples;)
    {
        const auto run = std::min (numSamples - offset, longestRun);
        writeToRing (ring, mask, last + 1, source + offset, run);
        readFromRing (ring, mask, last + 1 - delay, destination + offset, run);
        last = (last + run) & mask;
        offset += run;
    }

    return last;
}
} // namespace qm
