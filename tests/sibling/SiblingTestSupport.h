#pragma once

#include "MessageLoop.h"
#include "SiblingTestHost.h"
#include "kit/GestureCounter.h"
#include "kit/ImageTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace siblingtest
{
namespace ids = kelo::testing::siblingIds;
using kittest::GestureCounter;

/** The sibling host: what every sibling widget edits in these tests. */
class HostFixture : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id) { return host.parameter (id); }

    float plainValue (const juce::String& id) { return kittest::plain (parameter (id)); }
    void setPlainValue (const juce::String& id, float plain) { kittest::setPlain (parameter (id), plain); }

    size_t undoSteps() { return host.getEditHistory().getUndoCount(); }

    kelo::testing::SiblingTestHost host;
};

/** A mouse event as the framework would deliver it to `component`, at a position relative to it. */
inline juce::MouseEvent mouseEvent (juce::Component& component,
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

/** A press and release without movement: a click. */
inline void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {})
{
    component.mouseDown (mouseEvent (component, position, modifiers, 1, position));
    component.mouseUp (mouseEvent (component, position, modifiers, 1, position));
}

/** Mouse-down at `from`, one drag step to `to`, mouse-up there. */
inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers = {})
{
    component.mouseDown (mouseEvent (component, from, modifiers, 1, from));
    component.mouseDrag (mouseEvent (component, to, modifiers, 1, from, true));
    component.mouseUp (mouseEvent (component, to, modifiers, 1, from, true));
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false, bool inertial = false)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isInertial = inertial;
    return details;
}

/** The component drawn alone into a transparent image of its size. */
inline juce::Image paintAlone (juce::Component& component)
{
    auto image = kittest::makeImage (component.getWidth(), component.getHeight());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace siblingtest
