#include "BypassCrossfade.h"

namespace qm
{
namespace
{
    constexpr double rampSeconds = 0.03;
} // namespace

void BypassCrossfade::prepare (double sampleRate, bool bypassed) noexcept
{
    mix.reset (sampleRate, rampSeconds);
    mix.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
}

void BypassCrossfade::setBypassed (bool bypassed) noexcept
{
    mix.setTargetValue (bypassed ? 0.0f : 1.0f);
}

void BypassCrossfade::skipToTarget() noexcept
{
    mix.setCurrentAndTargetValue (mix.getTargetValue());
}

bool BypassCrossfade::isActive() const noexcept
{
    return mix.isSmoothing() || mix.getTargetValue() < 1.0f;
}

void BypassCrossfade::process (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples) noexcept
{
    jassert (isActive());

    if (mix.isSmoothing())
    {
        // Weighted as wet x g + dry x (1 - g), which lands exactly on either signal at the ends of
        // the ramp and after it, for the rest of the call.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto wet = mix.getNextValue();
            left[i] = left[i] * wet + dryLeft[i] * (1.0f - wet);
            right[i] = right[i] * wet + dryRight[i] * (1.0f - wet);
        }

        return;
    }

    juce::FloatVectorOperations::copy (left, dryLeft, numSamples);
    juce::FloatVectorOperations::copy (right, dryRight, numSamples);
}
} // namespace qm
