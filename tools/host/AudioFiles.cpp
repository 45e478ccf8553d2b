#include "AudioFiles.h"

#include "OutputFile.h"

namespace qm::host
{
namespace
{
    /** A file input stream that notices a read coming up short. The framework's readers fill what is
        missing with silence, so a header that claims more audio than the file holds would otherwise
        read as a longer file. */
    class ShortReadWatcher final : public juce::InputStream
    {
    public:
        explicit ShortReadWatcher (std::unique_ptr<juce::FileInputStream> streamToWatch) :
            source (std::move (streamToWatch))
        {
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

        int read (void* destination, int size) override
        {
            const auto count = source->read (destination, size);

            if (watching && count < size)
                cameUpShort = true;

            return count;
        }

        /** Set while the samples are read; the header's parser may read past the end on purpose. */
        bool watching = false;
        bool cameUpShort = false;

    private:
        std::unique_ptr<juce::FileInputStream> source;
    };

    /** Passes everything on to a stream that it does not own: the framework's writers delete the
        stream they are given. */
    class StreamReference final : public juce::OutputStream
    {
    public:
        explicit StreamReference (juce::OutputStream& streamToUse) :
            target (streamToUse)
        {
        }

        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t size) override { return target.write (data, size); }

    private:
        juce::OutputStream& target;
    };
} // namespace

std::optional<AudioFileContents> readAudioFile (const juce::File& file, juce::String& errorMessage)
{
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
    {
        errorMessage = "no such input file: " + path;
        return std::nullopt;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
    {
        errorMessage = "cannot open " + path + ": " + stream->getStatus().getErrorMessage();
        return std::nullopt;
    }

    auto watcher = std::make_unique<ShortReadWatcher> (std::move (stream));
    auto& watch = *watcher; // owned by the reader from here on
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watcher)));

    if (reader == nullptr)
    {
        errorMessage = "cannot read " + path + " as a WAV or AIFF file";
        return std::nullopt;
    }

    // An hour at 384 kHz: the most the host reads, whatever a header claims.
    constexpr juce::int64 maximumLength = 3600LL * 384000LL;

    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maximumLength || reader->sampleRate <= 0.0)
    {
        errorMessage = path + " holds no usable audio";
        return std::nullopt;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        errorMessage = path + " has " + juce::String (reader->numChannels) + " channels; the host takes mono or stereo";
        return std::nullopt;
    }

    // Nothing is allocated for more frames than the file's bytes can hold. What the header and the
    // chunks before the audio take is found while reading: the watcher sees the read come up short.
    const auto bytesPerFrame = juce::jmax<juce::int64> (1, static_cast<juce::int64> (reader->numChannels * reader->bitsPerSample / 8));
    const auto damaged = [&]
    {
        errorMessage = path + " is damaged: its header claims " + juce::String (reader->lengthInSamples) + " sample frames, more than its "
                       + juce::String (file.getSize()) + " bytes hold";
        return std::nullopt;
    };

    if (reader->lengthInSamples > file.getSize() / bytesPerFrame)
        return damaged();

    AudioFileContents contents;
    contents.sampleRate = reader->sampleRate;
    contents.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));

    watch.watching = true;

    if (! reader->read (&contents.samples, 0, contents.samples.getNumSamples(), 0, true, true))
    {
        errorMessage = "cannot read the samples of " + path;
        return std::nullopt;
    }

    if (watch.cameUpShort)
        return damaged();

    return contents;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage)
{
    return writeOutputFile (
        file,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            auto reference = std::make_unique<StreamReference> (stream);
            juce::WavAudioFormat wav;
            constexpr int floatBits = 32;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (reference.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), floatBits, {}, 0));

            if (writer == nullptr)
                return "no WAV writer for " + juce::String (samples.getNumChannels()) + " channels at " + juce::String (sampleRate) + " Hz";

            reference.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
                return "the samples could not be written";

            // The writer completes the header as it closes.
            writer.reset();
            return {};
        },
        errorMessage);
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
