#pragma once

#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

namespace kittest
{
/** A real processor with its parameters and edit history, for controls that edit parameters. */
struct ProcessorFixture : ::testing::Test
{
    QuillmontAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    EditHistory& history = processor.getEditHistory();

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = state.getParameter (id);
        jassert (found != nullptr);
        return *found;
    }

    /** Sets a plain value the way automation does: no gesture, so no undo step. */
    static void setPlain (juce::RangedAudioParameter& p, float plain) { p.setValueNotifyingHost (p.convertTo0to1 (plain)); }

    static float plain (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }
};

/** Counts the change gestures of one parameter, to prove every begin has its end. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) :
        parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++valueChanges; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    int open() const { return begins - ends; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, valueChanges = 0;
};
} // namespace kittest
