#pragma once

#include "MessageLoop.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kittest
{
using testsupport::flushMessageLoop;
using testsupport::runMessageLoopFor;
using testsupport::runMessageLoopUntil;

/** A real processor, its parameter tree and edit history: what every bound control edits. */
class ProcessorFixture : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void setPlainValue (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    size_t undoSteps() const { return history.getUndoCount(); }

    QuillmontAudioProcessor processor;
    EditHistory& history = processor.getEditHistory();
};

/** A mouse event as the framework would deliver it to `component`, at a position relative to it. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component,
                                        juce::Point<float> position,
                                        juce::ModifierKeys modifiers = {},
                                        int clicks = 1,
                                        juce::Point<float> mouseDownPosition = {},
                                        bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             mouseDownPosition,
                             now,
                             clicks,
                             dragged);
}

/** A wheel movement with the given vertical delta. */
inline juce::MouseWheelDetails makeWheel (float deltaY, bool reversed = false, bool inertial = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = inertial;
    return wheel;
}
} // namespace kittest
