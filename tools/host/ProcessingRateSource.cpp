#include "ProcessingRateSource.h"

#include <cmath>
#include <cstring>

namespace qm::host
{
namespace
{
    /** Input samples fed to the interpolators per call; a call needs up to about this many more
        for the interpolator's look-ahead and the rounding of the read position. */
    constexpr int resamplerInputPiece = 4096;
} // namespace

ProcessingRateSource::ProcessingRateSource (AudioFileReader& readerToUse, double processingRate) :
    reader (readerToUse),
    resampled (! juce::approximatelyEqual (processingRate, readerToUse.getSampleRate())),
    ratio (readerToUse.getSampleRate() / processingRate),
    length (readerToUse.getLengthInSamples())
{
    if (! resampled)
        return;

    length = juce::jmax<juce::int64> (1, static_cast<juce::int64> (std::ceil (static_cast<double> (reader.getLengthInSamples()) / ratio)));
    interpolators.resize (static_cast<size_t> (reader.getNumChannels()));

    // A call for m outputs uses at most (m + 1) x ratio + 1 inputs (see readNext).
    constexpr int slack = 8;
    pendingInput.setSize (reader.getNumChannels(), resamplerInputPiece + 2 * static_cast<int> (std::ceil (ratio)) + slack);
}

ProcessingRateSource::~ProcessingRateSource() = default;

bool ProcessingRateSource::refill (int needed, juce::String& errorMessage)
{
    if (filled - pending >= needed)
        return true;

    const auto kept = filled - pending;

    for (int channel = 0; channel < pendingInput.getNumChannels(); ++channel)
        memmove (pendingInput.getWritePointer (channel), pendingInput.getReadPointer (channel, pending), static_cast<size_t> (kept) * sizeof (float));

    pending = 0;
    filled = kept;

    // The reader gives silence after the end of the file, as the whole-file conversion padded it.
    const auto count = pendingInput.getNumSamples() - filled;
    juce::AudioBuffer<float> space (pendingInput.getArrayOfWritePointers(), pendingInput.getNumChannels(), filled, count);

    if (! reader.readNext (space, count, errorMessage))
        return false;

    filled += count;
    return true;
}

bool ProcessingRateSource::readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage)
{
    if (! resampled)
        return reader.readNext (destination, count, errorMessage);

    // Before each output the interpolator takes inputs while its read position is at least one
    // sample ahead; the position then starts below 1 + ratio and moves by ratio per output, so m
    // outputs take at most 1 + m x ratio inputs. The guard covers the rounding of the position.
    const auto outputsPerCall = juce::jmax (1, static_cast<int> (resamplerInputPiece / ratio));
    constexpr int guard = 2;

    for (int produced = 0; produced < count;)
    {
        const auto outputs = juce::jmin (outputsPerCall, count - produced);

        if (! refill (static_cast<int> (std::ceil ((outputs + 1) * ratio)) + guard, errorMessage))
            return false;

        int used = 0;

        for (size_t channel = 0; channel < interpolators.size(); ++channel)
        {
            const auto index = static_cast<int> (channel);
            used = interpolators[channel].process (ratio, pendingInput.getReadPointer (index, pending), destination.getWritePointer (index, produced), outputs);
        }

        // The channels' interpolators move in step: each used the same number of inputs.
        pending += used;
        jassert (pending <= filled);
        produced += outputs;
    }

    return true;
}

} // namespace qm::host
