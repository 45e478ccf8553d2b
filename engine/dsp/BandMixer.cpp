/*
 * Keeps per-band mute and solo flags and turns them into 0-or-1 gains, recomputed on every setter
 * call so that mixing only reads them. mixBands sums each output channel from the four band
 * buffers, using an unrolled four-term sum when every band is usable and a per-band loop that
 * skips unusable bands otherwise.
 */
#include "BandMixer.h"

#include <algorithm>

namespace
{
// Guards every index into the fixed-size flag arrays.
bool isBandIndex (int band) noexcept
{
    return band >= 0 && band < BandMixer::numBands;
}

/** A switch parameter is on from its mid point upwards. */
bool isOn (float value) noexcept
{
    return value >= 0.5f;
}
} // namespace

void BandMixer::setMute (float value, int band) noexcept
{
    jassert (isBandIndex (band));

    if (! isBandIndex (band))
        return;

    mute[static_cast<size_t> (band)] = isOn (value);
    updateGains();
}

void BandMixer::setSolo (float value, int band) noexcept
{
    jassert (isBandIndex (band));

    if (! isBandIndex (band))
        return;

    solo[static_cast<size_t> (band)] = isOn (value);
    updateGains();
}

// Example: solo {off, on, off, off} with mute {off, on, on, off} gives gains {0, 1, 0, 0}, since
// solo overrides mute; with no solo and mute {off, on, off, off}, the gains are {1, 0, 1, 1}.
void BandMixer::updateGains() noexcept
{
    const bool anySolo = std::any_of (solo.begin(), solo.end(), [] (bool s)
                                      { return s; });

    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        gain[band] = (anySolo ? solo[band] : ! mute[band]) ? 1.0f : 0.0f;
}

void BandMixer::mixBands (const juce::AudioBuffer<float>* bands, float* left, float* right, int numSamples) const noexcept
{
    jassert (bands != nullptr);

    if (bands == nullptr)
        return;

    float* const outputs[] { left, right };

    for (int channel = 0; channel < 2; ++channel)
    {
        float* const output = outputs[channel];

        // A null channel pointer is skipped, and that channel's output stays as it was.
        if (output == nullptr)
            continue;

        // A band buffer without this channel or shorter than the block is a caller error; it is
        // then left out of the sum rather than read out of bounds.
        const float* inputs[numBands] {};

        for (int band = 0; band < numBands; ++band)
        {
            const auto& buffer = bands[band];
            const bool usable = channel < buffer.getNumChannels() && numSamples <= buffer.getNumSamples();
            jassert (usable);
            inputs[band] = usable ? buffer.getReadPointer (channel) : nullptr;
        }

        // The common case where every band is usable takes this unrolled sum of four terms.
        if (inputs[0] != nullptr && inputs[1] != nullptr && inputs[2] != nullptr && inputs[3] != nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                output[i] = inputs[0][i] * gain[0] + inputs[1][i] * gain[1] + inputs[2][i] * gain[2] + inputs[3][i] * gain[3];

            continue;
        }

        // Unusable bands add nothing, so if none is usable the channel is written as silence.
        for (int i = 0; i < numSamples; ++i)
        {
            float sum = 0.0f;

            for (int band = 0; band < numBands; ++band)
                if (inputs[band] != nullptr)
                    sum += inputs[band][i] * gain[static_cast<size_t> (band)];

            output[i] = sum;
        }
    }
}
