/*
 * Generates a stereo test tone of four sine partials with a linear fade at each end. Each sample
 * is computed from its absolute index, so render can produce any stretch on its own.
 * makeTestSignal renders the whole signal into one buffer. writeTestSignalFile streams it to a
 * float WAV file in 4096-sample blocks and returns the channel peaks only when the file was
 * written.
 */
#include "TestSignal.h"

#include "FloatWavWriter.h"
#include "OutputFile.h"

namespace qm::host
{
// Length and fade are each at least one sample. Two seconds at 48 kHz give 96000 samples with a
// 480-sample fade.
TestSignal::TestSignal (double rate, double seconds) :
    sampleRate (rate),
    length (juce::jmax (1, juce::roundToInt (seconds * rate))),
    // 10 ms fades keep the ends free of clicks.
    fadeLength (juce::jmax (1, juce::roundToInt (0.01 * rate)))
{
}

void TestSignal::render (juce::AudioBuffer<float>& destination, juce::int64 start, int count) const
{
    struct Partial
    {
        double frequency, level, rightPhase;
    };

    // One partial per default band (crossovers at 200 Hz, 1 kHz and 5 kHz); the summed levels stay
    // near 0.5, about -6 dBFS.
    constexpr Partial partials[] { { 110.0, 0.18, 0.0 }, { 440.0, 0.14, 0.8 }, { 2200.0, 0.1, 1.9 }, { 8800.0, 0.08, 2.7 } };

    // start is an absolute sample index, so successive calls with advancing starts join without a
    // seam.
    for (int offset = 0; offset < count; ++offset)
    {
        const auto i = start + offset;
        const auto t = static_cast<double> (i) / sampleRate;
        double left = 0.0, right = 0.0;

        for (const auto& partial : partials)
        {
            const auto phase = juce::MathConstants<double>::twoPi * partial.frequency * t;
            left += partial.level * std::sin (phase);
            // The right channel carries each partial shifted by its own phase, so the two channels
            // differ.
            right += partial.level * std::sin (phase + partial.rightPhase);
        }

        // The fade rises linearly from the first sample and falls to the last. With a 480-sample
        // fade, i = 240 gives 0.5, and the first and last samples are 0. A signal shorter than two
        // fades never reaches full level.
        const auto fade = juce::jmin (1.0, static_cast<double> (juce::jmin (i, length - 1 - i)) / static_cast<double> (fadeLength));
        // The destination needs at least two channels and at least count samples.
        destination.setSample (0, offset, static_cast<float> (left * fade));
        destination.setSample (1, offset, static_cast<float> (right * fade));
    }
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds)
{
    const TestSignal signal (sampleRate, seconds);
    // The length is cast to int because an AudioBuffer holds at most an int count of samples.
    juce::AudioBuffer<float> buffer (2, static_cast<int> (signal.getLengthInSamples()));
    signal.render (buffer, 0, buffer.getNumSamples());
    return buffer;
}

std::optional<std::array<float, 2>> writeTestSignalFile (const juce::File& file, double sampleRate, double seconds, juce::String& errorMessage)
{
    const TestSignal signal (sampleRate, seconds);
    std::array<float, 2> peaks {};

    const auto written = writeOutputFile (
        file,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            // Caught here, so that the output file is removed like after any other failure.
            try
            {
                FloatWavWriter writer (stream, 2, sampleRate);

                if (writer.getError().isNotEmpty())
                    return writer.getError();

                constexpr int blockSize = 4096;
                juce::AudioBuffer<float> block (2, blockSize);

                // Blocks of 4096 samples, with the last one shorter. 10000 samples give blocks of
                // 4096, 4096 and 1808.
                for (juce::int64 position = 0; position < signal.getLengthInSamples(); position += blockSize)
                {
                    const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, signal.getLengthInSamples() - position));
                    signal.render (block, position, count);

                    for (int channel = 0; channel < 2; ++channel)
                        peaks[static_cast<size_t> (channel)] = juce::jmax (peaks[static_cast<size_t> (channel)], block.getMagnitude (channel, 0, count));

                    if (! writer.write (block, 0, count))
                        return "the samples could not be written";
                }

                // The writer's finish result is returned as this stream's result.
                return writer.finish();
            }
            catch (const std::bad_alloc&)
            {
                return "out of memory";
            }
        },
        errorMessage);

    // On any failure only errorMessage tells why; peaks are returned only after a complete write.
    if (! written)
        return std::nullopt;

    return peaks;
}

} // namespace qm::host
