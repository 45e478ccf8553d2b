#include "AudioFiles.h"

namespace qm::host
{
std::optional<AudioFileContents> readAudioFile (const juce::File& file, juce::String& errorMessage)
{
    if (! file.existsAsFile())
    {
        errorMessage = "no such input file: " + file.getFullPathName();
        return std::nullopt;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        errorMessage = "cannot read " + file.getFullPathName() + " as a WAV or AIFF file";
        return std::nullopt;
    }

    // A reader of a damaged header can claim any length: cap what is read at an hour at 384 kHz.
    constexpr juce::int64 maximumLength = 3600LL * 384000LL;

    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maximumLength || reader->sampleRate <= 0.0)
    {
        errorMessage = file.getFullPathName() + " holds no usable audio";
        return std::nullopt;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        errorMessage = file.getFullPathName() + " has " + juce::String (reader->numChannels) + " channels; the host takes mono or stereo";
        return std::nullopt;
    }

    AudioFileContents contents;
    contents.sampleRate = reader->sampleRate;
    contents.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));

    if (! reader->read (&contents.samples, 0, contents.samples.getNumSamples(), 0, true, true))
    {
        errorMessage = "cannot read the samples of " + file.getFullPathName();
        return std::nullopt;
    }

    return contents;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
    {
        errorMessage = "cannot write output file: " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    constexpr int floatBits = 32;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), floatBits, {}, 0));

    if (writer == nullptr)
    {
        errorMessage = "cannot write a WAV file at " + juce::String (sampleRate) + " Hz: " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
    {
        errorMessage = "writing failed: " + file.getFullPathName();
        return false;
    }

    return true;
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds)
{
    struct Partial
    {
        double frequency, level, rightPhase;
    };

    // One partial per default band (crossovers at 200 Hz, 1 kHz and 5 kHz); the summed levels stay
    // near 0.5, about -6 dBFS.
    constexpr Partial partials[] { { 110.0, 0.18, 0.0 }, { 440.0, 0.14, 0.8 }, { 2200.0, 0.1, 1.9 }, { 8800.0, 0.08, 2.7 } };

    const auto length = juce::jmax (1, juce::roundToInt (seconds * sampleRate));
    juce::AudioBuffer<float> buffer (2, length);

    // 10 ms fades keep the ends free of clicks.
    const auto fadeLength = juce::jmax (1, juce::roundToInt (0.01 * sampleRate));

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        double left = 0.0, right = 0.0;

        for (const auto& partial : partials)
        {
            const auto phase = juce::MathConstants<double>::twoPi * partial.frequency * t;
            left += partial.level * std::sin (phase);
            right += partial.level * std::sin (phase + partial.rightPhase);
        }

        const auto fade = juce::jmin (1.0, juce::jmin (i, length - 1 - i) / static_cast<double> (fadeLength));
        buffer.setSample (0, i, static_cast<float> (left * fade));
        buffer.setSample (1, i, static_cast<float> (right * fade));
    }

    return buffer;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate)
{
    const auto ratio = fromRate / toRate;
    const auto outputLength = juce::jmax (1, static_cast<int> (std::ceil (input.getNumSamples() / ratio)));
    juce::AudioBuffer<float> output (input.getNumChannels(), outputLength);

    // The interpolator reads ahead of its last output: pad the input so that it never reads past the end.
    constexpr int padding = 8;
    juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + padding + static_cast<int> (std::ceil (ratio)));
    padded.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (channel), output.getWritePointer (channel), outputLength);
    }

    return output;
}

juce::String peakText (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples());

    if (peak <= 0.0f)
        return "-inf dBFS";

    return juce::String (juce::Decibels::gainToDecibels (peak, -1000.0f), 1) + " dBFS";
}

} // namespace qm::host
