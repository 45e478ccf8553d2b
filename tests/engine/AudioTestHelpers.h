#pragma once

#include "ProcessorTestAccess.h"

#include <memory>
#include <ostream>

namespace qm::testing
{
/** A combination of the two high-quality modes, with its latency at 48 kHz. */
struct QualityMode
{
    const char* name;
    bool crossoverHQ;
    bool spreadHQ;
    int latencyAt48k;
};

inline std::ostream& operator<< (std::ostream& stream, const QualityMode& value)
{
    return stream << value.name;
}

// Linear-phase crossover 2048 + 256 samples, FIR Hilbert round (0.005 x 48000) samples.
inline const QualityMode qualityModes[] {
    { "Standard", false, false, 0 },
    { "CrossoverHQ", true, false, 2304 },
    { "SpreadHQ", false, true, 240 },
    { "BothHQ", true, true, 2544 },
};

/** Sets a parameter's plain value the way the editor or the host does. */
inline void setParameter (QuillmontAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Sets a parameter's plain value exactly, bypassing the parameter's grid; only the poll sees it. */
inline void setRawParameter (QuillmontAudioProcessor& processor, const juce::String& id, float plainValue)
{
    processor.getValueTreeState().getRawParameterValue (id)->store (plainValue);
}

/** A processor with the given quality modes already active (switched while stopped, so no fade). */
inline std::unique_ptr<QuillmontAudioProcessor> makePrepared (bool crossoverHQ, bool spreadHQ, double sampleRate = 48000.0, int blockSize = 512)
{
    auto processor = std::make_unique<QuillmontAudioProcessor>();
    setParameter (*processor, qm::ParameterIds::crossoverHQ, crossoverHQ ? 1.0f : 0.0f);
    setParameter (*processor, qm::ParameterIds::spreadHQ, spreadHQ ? 1.0f : 0.0f);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Settings under which every band does work: narrowed, spread, levelled, source mono on. */
inline void setBusySettings (QuillmontAudioProcessor& processor)
{
    namespace ids = qm::ParameterIds;
    const float widths[] { 0.6f, 0.8f, 0.5f, 0.9f };
    const float spreads[] { 0.3f, 0.5f, 0.2f, 0.4f };
    const float levels[] { -3.0f, 2.0f, 0.0f, -6.0f };

    for (int band = 0; band < qm::numBands; ++band)
    {
        setParameter (processor, ids::width[band], widths[band]);
        setParameter (processor, ids::spread[band], spreads[band]);
        setParameter (processor, ids::bandLevel[band], levels[band]);
    }

    setParameter (processor, ids::sourceMonoBelow, 80.0f);
    setParameter (processor, ids::inputGain, 1.5f);
    setParameter (processor, ids::outputGain, -1.0f);
}

/** The host state of a processor with the linear-phase crossover and the given middle crossover
    frequency, everything else at its default. */
inline juce::MemoryBlock linearPhaseState (float crossover2Hz)
{
    QuillmontAudioProcessor source;
    setParameter (source, qm::ParameterIds::crossoverHQ, 1.0f);
    setParameter (source, qm::ParameterIds::crossover[1], crossover2Hz);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

/** Deterministic stereo noise with independent channels. */
inline juce::AudioBuffer<float> makeNoise (int numSamples, int seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

/** Runs a signal through the processor in host blocks of the given size; returns the output. */
inline juce::AudioBuffer<float> render (QuillmontAudioProcessor& processor, const juce::AudioBuffer<float>& input, int hostBlockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += hostBlockSize)
    {
        const auto n = std::min (hostBlockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }

    return output;
}

/** Index of the first sample where the two buffers differ, or -1 when they are equal. */
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int i = from; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;

    return -1;
}
} // namespace qm::testing
