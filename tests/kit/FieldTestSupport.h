/*
 * Builds a bare juce::AudioProcessor with three ranged parameters and listens to each of them. A
 * test can then drive a control against a real parameter and read how many gestures began and
 * ended, and how many value changes arrived while no gesture was open. The listener callbacks only
 * count and never change a value. flushMessages runs the shared message loop so that anything a
 * control posted has been delivered before a test reads the counts.
 */
#pragma once

#include "MessageLoop.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace fieldtest
{
/** Delivers every message posted before this call. */
inline void flushMessages()
{
    testsupport::flushMessageLoop();
}

/** A processor with a few parameters shaped like the product's, counting the change gestures and
    the value changes that reach the host side of each parameter.
*/
class FieldTestProcessor : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    FieldTestProcessor()
    {
        // Whole hertz on a skewed range, as the crossover frequencies.
        auto freq = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Freq", 1 }, "Freq", juce::NormalisableRange<float> { 25.0f, 22000.0f, 1.0f, 0.2f }, 1000.0f);
        auto width = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Width", 1 }, "Width", juce::NormalisableRange<float> { 0.0f, 1.0f, 0.01f }, 1.0f);
        auto gain = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Gain", 1 }, "Gain", juce::NormalisableRange<float> { -20.0f, 20.0f, 0.1f }, 0.0f);
        // Raw pointers are taken before release hands each parameter to addParameter; the
        // processor owns the parameters from then on, so these pointers stay valid for its
        // lifetime.
        frequency = freq.get();
        widthParameter = width.get();
        gainParameter = gain.get();
        addParameter (freq.release());
        addParameter (width.release());
        addParameter (gain.release());

        // Registered after all three are added, so the loop reaches every parameter; the
        // destructor removes the same listener again.
        for (auto* parameter : getParameters())
            parameter->addListener (this);
    }

    ~FieldTestProcessor() override
    {
        // The derived destructor runs before AudioProcessor's, so the parameters still exist when
        // the listener is taken off them.
        for (auto* parameter : getParameters())
            parameter->removeListener (this);
    }

    // Maps the normalised value back through the parameter's range; on the linear gain range of
    // -20 to 20, a normalised 0.5 comes back as 0 dB.
    float plain (const juce::RangedAudioParameter& parameter) const
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    juce::RangedAudioParameter* frequency = nullptr;
    juce::RangedAudioParameter* widthParameter = nullptr;
    juce::RangedAudioParameter* gainParameter = nullptr;
    // Totals since construction that this class never resets, so a test compares them against
    // values it read before its action.
    int gestureBegins = 0;
    int gestureEnds = 0;
    // Begins minus ends: the number of gestures open right now.
    int openGestures = 0;
    int valueChangesOutsideGestures = 0;

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "FieldTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // A change counts only while openGestures is exactly zero, so after a begin nothing is counted
    // until the matching end brings it back to zero.
    void parameterValueChanged (int, float) override
    {
        if (openGestures == 0)
            ++valueChangesOutsideGestures;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++gestureBegins;
            ++openGestures;
        }
        else
        {
            ++gestureEnds;
            --openGestures;
        }
    }
};
} // namespace fieldtest
