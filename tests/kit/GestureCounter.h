#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kittest
{
/** Counts the change gestures and value changes of one parameter, to prove every begin has its end. */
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

/** Sets a plain value the way host automation does: no gesture, so no undo step. */
inline void setPlain (juce::RangedAudioParameter& p, float plain)
{
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

inline float plain (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}
} // namespace kittest
