#include "Render.h"

#include "AudioFiles.h"
#include "ParameterValues.h"
#include "PluginLatency.h"

namespace qm::host
{
std::optional<juce::StringArray> renderFile (PluginModule& module,
                                             const juce::File& input,
                                             const juce::File& output,
                                             const RenderOptions& options,
                                             juce::String& errorMessage)
{
    if (options.sampleRate != 0.0 && ! (options.sampleRate >= minimumSampleRate && options.sampleRate <= maximumSampleRate))
    {
        errorMessage = "sample rate " + juce::String (options.sampleRate) + " Hz is outside " + juce::String (minimumSampleRate) + " to " + juce::String (maximumSampleRate) + " Hz";
        return std::nullopt;
    }

    if (options.blockSize < 1 || options.blockSize > maximumBlockSize)
    {
        errorMessage = "block size " + juce::String (options.blockSize) + " is outside 1 to " + juce::String (maximumBlockSize);
        return std::nullopt;
    }

    auto contents = readAudioFile (input, errorMessage);

    if (! contents.has_value())
        return std::nullopt;

    const auto rate = options.sampleRate > 0.0 ? options.sampleRate : contents->sampleRate;

    if (! (rate >= minimumSampleRate && rate <= maximumSampleRate))
    {
        errorMessage = input.getFullPathName() + " is at " + juce::String (rate) + " Hz; use --rate to process it at a rate from " + juce::String (minimumSampleRate) + " to " + juce::String (maximumSampleRate) + " Hz";
        return std::nullopt;
    }

    auto instance = module.createInstance (rate, options.blockSize, errorMessage);

    if (instance == nullptr)
        return std::nullopt;

    const auto applied = applySettings (*instance, options.settings, errorMessage);

    if (! applied.has_value())
        return std::nullopt;

    const auto inputChannels = contents->samples.getNumChannels();
    auto source = juce::approximatelyEqual (rate, contents->sampleRate) ? contents->samples
                                                                        : resample (contents->samples, contents->sampleRate, rate);
    const auto length = source.getNumSamples();

    instance->prepareToPlay (rate, options.blockSize);
    const auto latency = queryLatencySamples (*instance);

    // Run latency samples past the end and drop the first latency samples of the output, so that
    // the written file lines up with the input.
    juce::AudioBuffer<float> result (2, length);
    juce::AudioBuffer<float> block (juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), options.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < static_cast<juce::int64> (length) + latency; position += options.blockSize)
    {
        const auto count = static_cast<int> (juce::jmin<juce::int64> (options.blockSize, length + latency - position));
        block.setSize (block.getNumChannels(), count, false, false, true);
        block.clear();

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto from = static_cast<int> (juce::jmin<juce::int64> (position, length));
            const auto available = juce::jmin (count, length - from);

            if (available > 0)
                block.copyFrom (channel, 0, source, juce::jmin (channel, inputChannels - 1), from, available);
        }

        instance->processBlock (block, midi);
        midi.clear();

        for (int i = 0; i < count; ++i)
        {
            const auto target = position + i - latency;

            if (target >= 0 && target < length)
                for (int channel = 0; channel < 2; ++channel)
                    result.setSample (channel, static_cast<int> (target), block.getSample (channel, i));
        }
    }

    instance->releaseResources();

    if (! writeWavFile (output, result, rate, errorMessage))
        return std::nullopt;

    const auto& description = module.getDescription();
    juce::StringArray report;
    report.add ("Module:      " + description.name + " " + description.version + " by " + description.manufacturerName + " (" + module.getBundle().getFullPathName() + ")");

    if (applied->isEmpty())
        report.add ("Parameters:  as the plug-in starts");
    else
        for (const auto& line : *applied)
            report.add ("Parameter:   " + line);

    report.add ("Input:       " + input.getFullPathName() + " (" + (inputChannels == 1 ? juce::String ("mono, fed to both channels") : juce::String ("stereo")) + ", " + juce::String (contents->sampleRate) + " Hz, " + juce::String (contents->samples.getNumSamples()) + " samples)");
    report.add ("Processing:  " + juce::String (rate) + " Hz in blocks of " + juce::String (options.blockSize) + " samples" + (juce::approximatelyEqual (rate, contents->sampleRate) ? juce::String() : juce::String (", input resampled")));
    report.add ("Latency:     " + juce::String (latency) + " samples (removed from the output)");
    report.add ("Input peak:  L " + peakText (source, 0) + ", R " + peakText (source, juce::jmin (1, inputChannels - 1)));
    report.add ("Output peak: L " + peakText (result, 0) + ", R " + peakText (result, 1));
    report.add ("Output:      " + output.getFullPathName() + " (32-bit float WAV)");
    return report;
}

} // namespace qm::host
