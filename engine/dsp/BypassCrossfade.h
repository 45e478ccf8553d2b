#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qm
{
/** The bypass: a linear crossfade between the processed signal and a dry one, 30 ms each way.

    The mix lands exactly on either signal at the ends of a ramp (see process), so a bypassed
    output is the dry signal sample for sample. All calls come from the audio thread, except
    prepare, which the host calls while it does not process.
*/
class BypassCrossfade
{
public:
    /** Ramps of floor (0.03 x sampleRate) samples; jumps to the dry signal when bypassed, else to
        the processed one. */
    void prepare (double sampleRate, bool bypassed) noexcept;

    /** Where the crossfade goes from here: to the dry signal (true) or to the processed one. */
    void setBypassed (bool bypassed) noexcept;

    /** Ends a ramp at once, where it was going. */
    void skipToTarget() noexcept;

    /** Whether any of the dry signal is heard: while a ramp runs either way, and once bypassed. */
    bool isActive() const noexcept;

    /** Mixes the dry channels into the processed ones, in place: along the ramp while it runs (and
        at its end for the rest of the call once it ends), else the dry signal alone. Only while
        active. */
    void process (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples) noexcept;

private:
    /** 1 = processed, 0 = dry. */
    juce::SmoothedValue<float> mix { 1.0f };
};
} // namespace qm
