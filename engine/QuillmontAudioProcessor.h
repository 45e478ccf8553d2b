#pragma once

#include "ParameterIds.h"
#include "ProductHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in's processor: one per plug-in instance. */
class QuillmontAudioProcessor : public juce::AudioProcessor, public ProductHost, public juce::Timer
{
public:
    QuillmontAudioProcessor();
    ~QuillmontAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Quillmont"; }

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::AudioProcessor& getProcessor() override { return *this; }
    juce::AudioProcessorValueTreeState& getValueTreeState() override { return parameters; }

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The 38 parameter IDs in parameter-index order, built once and kept until the module unloads. */
    static const juce::StringArray& getParameterIDs();

private:
    void timerCallback() override;

    static std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
        makeParameter (const juce::String& id,
                       const juce::String& name,
                       juce::NormalisableRange<float> range,
                       float defaultValue,
                       std::function<juce::String (float, int)> valueToText);

    juce::AudioProcessorValueTreeState parameters;

    /** Each parameter's atomic plain value, in parameter-index order. */
    std::array<std::atomic<float>*, qm::numParameters> rawValues {};
    /** The values last applied by the poll; NaN makes the first poll apply every parameter. */
    std::array<float, qm::numParameters> cachedValues {};

    int preparedBlockSize = 512;
    double sampleRate = 48000.0;

    /** Latency of the active high-quality modes in samples: written by the audio thread and by
        prepareToPlay, reported to the host by the timer. */
    std::atomic<int> pendingLatency { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmontAudioProcessor)
};
