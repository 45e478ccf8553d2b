/*
 * Renders an input file through a new plug-in instance into a 32-bit float stereo WAV file.
 * renderFile checks the options, opens the reader under the optional processor-time limit, picks
 * the processing rate, then creates the instance and applies its settings. It then streams blocks
 * from ProcessingRateSource through processBlock into FloatWavWriter inside writeOutputFile's
 * callback, and builds the report lines. The order matters: settings are applied before
 * prepareToPlay, and latency is read after it, since latency sets how many extra samples run and
 * where the written span starts. peakText formats the peaks gathered on both sides of the plug-in.
 */
#include "Render.h"

#include "AudioFileReader.h"
#include "FloatWavWriter.h"
#include "OutputFile.h"
#include "ParameterValues.h"
#include "PluginLatency.h"
#include "ProcessingRateSource.h"

namespace qm::host
{
std::optional<juce::StringArray> renderFile (PluginModule& module,
                                             const juce::File& input,
                                             const juce::File& output,
                                             const RenderOptions& options,
                                             juce::String& errorMessage)
{
    // 0 keeps the file's rate. The negated range test also rejects NaN, because every comparison
    // with NaN is false.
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

    // Should the limit end the process, the output being written, if any, goes with it.
    auto reader = AudioFileReader::open (input, errorMessage, options.inputOpeningSeconds, []() noexcept
                                         { discardOutputInProgress(); });

    if (reader == nullptr)
        return std::nullopt;

    const auto fileRate = reader->getSampleRate();
    // Only 0 or an in-range option gets here, so a positive value is the option. The file's own
    // rate still needs the check below.
    const auto rate = options.sampleRate > 0.0 ? options.sampleRate : fileRate;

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

    const auto inputChannels = reader->getNumChannels();
    // Length is counted in processing-rate frames. For example, 44100 file frames at 44.1 kHz
    // processed at 48 kHz give ceil (44100 / 0.91875) = 48000.
    ProcessingRateSource source (*reader, rate);
    const auto length = source.getLengthInSamples();

    instance->prepareToPlay (rate, options.blockSize);
    const auto latency = queryLatencySamples (*instance);

    std::array<float, 2> inputPeaks {}, outputPeaks {};
    juce::String inputError;

    // The input is read, processed and written one block at a time. The plug-in runs latency
    // samples past the end, fed silence, and the first latency samples of its output are dropped,
    // so that the written file lines up with the input and has its length.
    const auto written = writeOutputFile (
        output,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            // Caught here, so that the output file is removed like after any other failure.
            try
            {
                FloatWavWriter writer (stream, 2, rate);

                if (writer.getError().isNotEmpty())
                    return writer.getError();

                juce::AudioBuffer<float> sourceBlock (inputChannels, options.blockSize);
                // At least two channels, and more when the instance has more inputs or outputs, so
                // processBlock gets a buffer wide enough for its buses. Only channels 0 and 1 are
                // fed and written.
                juce::AudioBuffer<float> block (juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), options.blockSize);
                juce::MidiBuffer midi;

                // With length 1000, latency 100 and block size 512, the loop runs at positions 0,
                // 512 and 1024, with counts 512, 512 and 76.
                for (juce::int64 position = 0; position < length + latency; position += options.blockSize)
                {
                    const auto count = static_cast<int> (juce::jmin<juce::int64> (options.blockSize, length + latency - position));
                    // The last, shorter block shrinks without reallocating. clear() then zeroes
                    // it, so channels and samples that are not fed stay silent.
                    block.setSize (block.getNumChannels(), count, false, false, true);
                    block.clear();

                    // The input samples inside this block, 0 once past the input's end. In the
                    // example: 512, then 488, then 0.
                    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, count, length - position));

                    if (available > 0)
                    {
                        if (! source.readNext (sourceBlock, available, inputError))
                            return inputError;

                        // A mono file feeds both channels.
                        for (int channel = 0; channel < 2; ++channel)
                        {
                            // With one input channel both output channels read channel 0; with
                            // two, each reads its own.
                            const auto from = juce::jmin (channel, inputChannels - 1);
                            block.copyFrom (channel, 0, sourceBlock, from, 0, available);
                            inputPeaks[static_cast<size_t> (channel)] = juce::jmax (inputPeaks[static_cast<size_t> (channel)], sourceBlock.getMagnitude (from, 0, available));
                        }
                    }

                    instance->processBlock (block, midi);
                    midi.clear();

                    // The part of the block that lands inside the output file.
                    const auto first = static_cast<int> (juce::jlimit<juce::int64> (0, count, latency - position));
                    const auto end = static_cast<int> (juce::jlimit<juce::int64> (0, count, length + latency - position));

                    if (end > first)
                    {
                        for (int channel = 0; channel < 2; ++channel)
                            outputPeaks[static_cast<size_t> (channel)] = juce::jmax (outputPeaks[static_cast<size_t> (channel)], block.getMagnitude (channel, first, end - first));

                        if (! writer.write (block, first, end - first))
                            return "the samples could not be written";
                    }
                }

                return writer.finish();
            }
            catch (const std::bad_alloc&)
            {
                return "out of memory";
            }
        },
        errorMessage);

    // Runs whether or not the file was written, before either result is returned.
    instance->releaseResources();

    if (! written)
    {
        // An input that failed while it was read is reported as itself, not as a failed write.
        if (inputError.isNotEmpty())
            errorMessage = inputError;

        return std::nullopt;
    }

    const auto& description = module.getDescription();
    juce::StringArray report;
    report.add ("Module:      " + description.name + " " + description.version + " by " + description.manufacturerName + " (" + module.getBundle().getFullPathName() + ")");

    if (applied->isEmpty())
        report.add ("Parameters:  as the plug-in starts");
    else
        for (const auto& line : *applied)
            report.add ("Parameter:   " + line);

    // The sample count shown is the file's own, before any resampling.
    report.add ("Input:       " + input.getFullPathName() + " (" + (inputChannels == 1 ? juce::String ("mono, fed to both channels") : juce::String ("stereo")) + ", " + juce::String (fileRate) + " Hz, " + juce::String (reader->getLengthInSamples()) + " samples)");
    report.add ("Processing:  " + juce::String (rate) + " Hz in blocks of " + juce::String (options.blockSize) + " samples" + (source.isResampled() ? juce::String (", input resampled") : juce::String()));
    report.add ("Latency:     " + juce::String (latency) + " samples (removed from the output)");
    report.add ("Input peak:  L " + peakText (inputPeaks[0]) + ", R " + peakText (inputPeaks[1]));
    report.add ("Output peak: L " + peakText (outputPeaks[0]) + ", R " + peakText (outputPeaks[1]));
    report.add ("Output:      " + output.getFullPathName() + " (32-bit float WAV)");
    return report;
}

juce::String peakText (float magnitude)
{
    // A magnitude of 0 has no logarithm, so silence gets its own text. For example, 0.5 gives
    // "-6.0 dBFS".
    if (magnitude <= 0.0f)
        return "-inf dBFS";

    return juce::String (juce::Decibels::gainToDecibels (magnitude, -1000.0f), 1) + " dBFS";
}

} // namespace qm::host
