#include "GainStage.h"

#include <cmath>

void GainStage::setGainDb (float dB) noexcept
{
    if (std::isnan (dB))
        return;

    gainDb = dB;
    gain = std::pow (10.0f, dB / 20.0f);
}

bool GainStage::applyGain (float* samples, int numSamples, bool clamp) const noexcept
{
    if (samples == nullptr)
        return false;

    // The over test is an or-reduction of integer flags rather than an early exit, the gain a local
    // copy (the samples could otherwise alias the member) and the clamp a loop of its own, so that
    // both loops stay branch-free and vectorise.
    const float g = gain;
    int over = 0;

    if (clamp)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float value = samples[i] * g;
            over |= (value > 1.0f) | (value < -1.0f);
            samples[i] = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float value = samples[i] * g;
            over |= (value > 1.0f) | (value < -1.0f);
            samples[i] = value;
        }
    }

    return over != 0;
}

void GainStage::processWithoutClip (float* left, float* right, int numSamples) noexcept
{
    const bool overLeft = applyGain (left, numSamples, false);
    const bool overRight = applyGain (right, numSamples, false);
    clipped = overLeft || overRight;
}

void GainStage::process (float* left, float* right, int numSamples) noexcept
{
    const bool clamp = clipEnabled && clipMode == hardClip;
    const bool overLeft = applyGain (left, numSamples, clamp);
    const bool overRight = applyGain (right, numSamples, clamp);
    clipped = overLeft || overRight;
}
