#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Applies the bands' mute and solo switches and sums the four band buffers into the stereo
    signal.

    While any band is soloed only the soloed bands sound, muted or not; otherwise every band that
    is not muted sounds. Silenced bands are summed with a gain of 0 rather than skipped, so a band
    that holds a non-finite sample still makes the sum non-finite and the processor's guard sees
    it. All calls come from the audio thread.
*/
class BandMixer
{
public:
    static constexpr int numBands = 4;

    /** Sets the band's mute flag to value >= 0.5 and recomputes the gains. Bands outside 0..3 are
        ignored. */
    void setMute (float value, int band) noexcept;

    /** Sets the band's solo flag to value >= 0.5 and recomputes the gains. Bands outside 0..3 are
        ignored. */
    void setSolo (float value, int band) noexcept;

    /** Derives each band's gain, 0 or 1, from the mute and solo flags. */
    void updateGains() noexcept;

    /** Overwrites `left` and `right` with the sum of the four bands' channels 0 and 1 times their
        gains. `bands` points at four buffers of at least two channels and numSamples samples. */
    void mixBands (const juce::AudioBuffer<float>* bands, float* left, float* right, int numSamples) const noexcept;

private:
    std::array<bool, numBands> mute {};
    std::array<bool, numBands> solo {};
    std::array<float, numBands> gain { 1.0f, 1.0f, 1.0f, 1.0f };
};
