#pragma once

#include "EditorTestSupport.h"
#include "kit/KitTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace striptest
{
/** Counts the change gestures that a parameter begins and ends while it exists, and whether one is
    left open. */
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& parameterToWatch) :
        parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~GestureCounter() override { parameter.removeListener (this); }

    int begun = 0;
    int ended = 0;

    bool isOpen() const noexcept { return begun != ended; }

private:
    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begun : ended);
    }

    juce::AudioProcessorParameter& parameter;
};

/** Delivers the messages posted so far, however late a loaded machine runs them. */
inline void pumpMessages()
{
    testsupport::flushMessageLoop();
}

inline juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress (code, modifiers, 0);
}
} // namespace striptest
