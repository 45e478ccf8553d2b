#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

namespace qm::host
{
/** A stereo test signal: one partial in each of the plug-in's default bands, with different phases
    left and right so that the signal has side content to widen or narrow; peaks near -6 dBFS, with
    10 ms fades at both ends. Each sample depends only on its position, so the signal can be made in
    blocks of any size. */
class TestSignal
{
public:
    TestSignal (double sampleRate, double seconds);

    juce::int64 getLengthInSamples() const noexcept { return length; }

    /** Fills count frames from the position start into the first count samples of the
        destination's two channels. */
    void render (juce::AudioBuffer<float>& destination, juce::int64 start, int count) const;

private:
    double sampleRate;
    juce::int64 length, fadeLength;
};

/** The whole test signal in a buffer. */
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds);

/** Writes the test signal as a 32-bit float WAV file in blocks; on success returns the peak
    magnitude of each channel, else nothing with a one-line reason. */
std::optional<std::array<float, 2>> writeTestSignalFile (const juce::File& file, double sampleRate, double seconds, juce::String& errorMessage);

} // namespace qm::host
