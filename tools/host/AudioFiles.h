#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace qm::host
{
/** A whole audio file in memory. */
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a WAV or AIFF file; on failure returns nothing and a one-line reason. A file whose header
    claims more audio than the file holds is refused as damaged, before anything is allocated for it. */
std::optional<AudioFileContents> readAudioFile (const juce::File& file, juce::String& errorMessage);

/** Writes 32-bit float WAV, which keeps any level a plug-in produces; returns false with a one-line
    reason. A failed write leaves no partial file (see writeOutputFile). */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage);

/** A stereo test signal: one partial in each of the plug-in's default bands, with different phases
    left and right so that the signal has side content to widen or narrow; peaks near -6 dBFS. */
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds);

/** Converts samples to another rate with JUCE's Lagrange interpolator (no anti-alias filter: fine for
    test material, not a mastering-grade converter). */
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate);

/** The highest magnitude of a channel as dBFS text with one decimal, "-inf dBFS" for silence. */
juce::String peakText (const juce::AudioBuffer<float>& buffer, int channel);

} // namespace qm::host
