#include "FloatWavWriter.h"

#include "OutputFile.h"

namespace qm::host
{
namespace
{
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

FloatWavWriter::FloatWavWriter (juce::OutputStream& stream, int numChannels, double sampleRate)
{
    auto reference = std::make_unique<StreamReference> (stream);
    juce::WavAudioFormat wav;
    constexpr int floatBits = 32;
    writer.reset (wav.createWriterFor (reference.get(), sampleRate, static_cast<unsigned int> (numChannels), floatBits, {}, 0));

    if (writer == nullptr)
    {
        error = "no WAV writer for " + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz";
        return;
    }

    reference.release(); // the writer owns it now
    channels.resize (static_cast<size_t> (numChannels) + 1, nullptr);
}

FloatWavWriter::~FloatWavWriter() = default;

bool FloatWavWriter::write (const juce::AudioBuffer<float>& samples, int start, int count)
{
    jassert (writer != nullptr && samples.getNumChannels() >= static_cast<int> (writer->getNumChannels()));

    // The writer takes one pointer per channel of its own, and stops at a null one.
    for (size_t channel = 0; channel + 1 < channels.size(); ++channel)
        channels[channel] = samples.getReadPointer (static_cast<int> (channel), start);

    return writer->writeFromFloatArrays (channels.data(), static_cast<int> (writer->getNumChannels()), count);
}

juce::String FloatWavWriter::finish()
{
    // The writer completes the header as it closes.
    writer.reset();
    return {};
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage)
{
    return writeOutputFile (
        file,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            FloatWavWriter writer (stream, samples.getNumChannels(), sampleRate);

            if (writer.getError().isNotEmpty())
                return writer.getError();

            if (! writer.write (samples, 0, samples.getNumSamples()))
                return "the samples could not be written";

            return writer.finish();
        },
        errorMessage);
}

} // namespace qm::host
