#pragma once

#include "AudioFileReader.h"

#include <vector>

namespace qm::host
{
/** A file's samples at a processing rate, read in order in blocks: the file's own samples, or those
    converted to another rate with JUCE's Lagrange interpolator (no anti-alias filter: fine for test
    material, not a mastering-grade converter).

    Converted, the signal has ceil (length x processing rate / file rate) frames, at least one, and the
    interpolator reads silence after the end of the file. Each channel keeps one interpolator for the
    whole file, fed in pieces of a few thousand input samples, so the output is exactly that of one
    interpolator run over the whole file at once, and the memory held does not depend on the length.
*/
class ProcessingRateSource
{
public:
    ProcessingRateSource (AudioFileReader& reader, double processingRate);
    ~ProcessingRateSource();

    bool isResampled() const noexcept { return resampled; }
    juce::int64 getLengthInSamples() const noexcept { return length; }

    /** Fills the next count frames into the first count samples of the destination's first
        reader.getNumChannels() channels; after the end, silence. False with a one-line reason when
        the file came up short. */
    bool readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage);

private:
    bool refill (int needed, juce::String& errorMessage);

    AudioFileReader& reader;
    bool resampled = false;
    double ratio = 1.0;
    juce::int64 length = 0, inputLeft = 0;
    std::vector<juce::LagrangeInterpolator> interpolators;
    /** Input samples not yet used by the interpolators: from pending to filled. */
    juce::AudioBuffer<float> pendingInput;
    int pending = 0, filled = 0;
};

} // namespace qm::host
