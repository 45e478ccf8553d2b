#pragma once

#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace juce
{
// The framework's own step of its dispatch loop (declared in its message manager source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kittest
{
/** Dispatches messages on this (the message) thread until the condition holds or the time runs out;
    returns the condition's last value. Timers and posted calls run inside. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Dispatches messages for the given time. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([]
                         { return false; },
                         milliseconds);
}

/** Delivers every message posted before this call: a marker posted now runs after all of them. */
inline void flushMessageLoop()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered]
                                     { *delivered = true; });
    EXPECT_TRUE (runMessageLoopUntil ([delivered]
                                      { return *delivered; }));
}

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
