#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse input synthesised for a component's handlers, as the framework would deliver it. */
namespace testsupport
{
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
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isInertial = inertial;
    return wheel;
}

/** A press and release without movement: a click. */
inline void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {})
{
    component.mouseDown (makeMouseEvent (component, position, modifiers, 1, position));
    component.mouseUp (makeMouseEvent (component, position, modifiers, 1, position));
}

/** Mouse-down at `from`, one drag step to `to`, mouse-up there. */
inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers = {})
{
    component.mouseDown (makeMouseEvent (component, from, modifiers, 1, from));
    component.mouseDrag (makeMouseEvent (component, to, modifiers, 1, from, true));
    component.mouseUp (makeMouseEvent (component, to, modifiers, 1, from, true));
}

/** A press and release over the centre of a button, as the framework delivers them; the button is
    made visible first, as it is on screen. */
inline void clickButton (juce::Button& button)
{
    const auto e = makeMouseEvent (button, button.getLocalBounds().getCentre().toFloat());
    auto& component = static_cast<juce::Component&> (button);
    component.setVisible (true);
    component.mouseDown (e);
    component.mouseUp (e);
}

/** Rests the display's pointer over a point of a window on the display and sends the move through
    the window's peer: the pointer position answers position queries, the move sets the component
    under the mouse. The window must have a peer.
*/
inline void movePointerTo (juce::Component& window, juce::Point<float> position)
{
    juce::Desktop::setMousePosition (window.localPointToGlobal (position).roundToInt());
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        position,
                                        juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}
} // namespace testsupport
