#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace qm::host
{
/** Writes 32-bit float WAV, which keeps any level a plug-in produces, to a stream block by block; for
    use inside writeOutputFile's content writer. The header's sizes are completed by finish(), which
    seeks back to them. */
class FloatWavWriter
{
public:
    FloatWavWriter (juce::OutputStream& stream, int numChannels, double sampleRate);
    ~FloatWavWriter();

    /** The reason the writer could not start, or empty. */
    juce::String getError() const { return error; }

    /** Appends count frames of the buffer's channels from start; false when the write failed. */
    bool write (const juce::AudioBuffer<float>& samples, int start, int count);

    /** Completes the header; the reason for a failure, or empty. */
    juce::String finish();

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<const float*> channels;
    juce::String error;
};

/** Writes a whole buffer as 32-bit float WAV; returns false with a one-line reason. A failed write
    leaves no partial file (see writeOutputFile). */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage);

} // namespace qm::host
