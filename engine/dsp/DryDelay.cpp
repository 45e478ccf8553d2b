/*
 * Sizes two power-of-two rings, pushes each channel through pushAndReadDelayed from the same write
 * position, then advances that position once per call.
 */
#include "DryDelay.h"

#include "RingCopy.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace qm
{
void DryDelay::prepare (int maximumDelay)
{
    // The two extra samples keep the write position clear of the oldest sample read.
    const auto size = juce::nextPowerOfTwo (maximumDelay + 2);

    for (auto& ring : rings)
        ring.assign (static_cast<size_t> (size), 0.0f);

    // Size is a power of two, so masking wraps indices: a maximumDelay of 100 gives nextPowerOfTwo
    // (102) = 128 and a mask of 127.
    mask = size - 1;
    lastWritten = 0;
}

void DryDelay::reset() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
}

void DryDelay::process (const float* const* input, float* const* output, int numSamples, int delay) noexcept
{
    jassert (! rings[0].empty() && delay >= 0);
    // The mask is the longest delay the rings hold.
    const auto clampedDelay = std::min (delay, mask);

    for (size_t channel = 0; channel < rings.size(); ++channel)
        pushAndReadDelayed (rings[channel].data(), mask, lastWritten, input[channel], output[channel], numSamples, clampedDelay);

    // Advanced once, after both channels, so both rings keep one write position.
    lastWritten = (lastWritten + numSamples) & mask;
}
} // namespace qm
