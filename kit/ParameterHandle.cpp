/*
 * Implements the parameter-dragging base control: plain-unit value reads and writes, key and wheel
 * nudges, change-gesture bookkeeping, drag start and end, focus-ring state and the screen-reader
 * value interface. Every write goes through setValue, which runs the constraint, snaps to the
 * range and brackets itself in a gesture unless beginGesture or beginDrag opened one. nudgeValue,
 * resetToDefault and the accessibility interface all reach the parameter only through setValue.
 * gestureOpen is the one flag that keeps begin and end calls paired.
 */
#include "ParameterHandle.h"

#include "ControlInput.h"

namespace mw::ui
{
// The identity constraint, so setValue never calls an empty function.
ParameterHandle::ParameterHandle (juce::RangedAudioParameter& parameterToControl, juce::String title) :
    constraint ([] (float value)
                { return value; }),
    highlight (*this),
    parameter (parameterToControl)
{
    setTitle (title);
    // Focus is needed for the arrow-key nudges.
    setWantsKeyboardFocus (true);
}

ParameterHandle::~ParameterHandle()
{
    // The editor may close in the middle of a drag: a gesture left open would keep the host in
    // touch mode and make the edit history record nothing more for this instance.
    endGesture();
}

void ParameterHandle::setValue (float plainValue)
{
    // Remembers whether this call opened the gesture, so it closes only its own and leaves a
    // drag's gesture open.
    const bool openedHere = ! gestureOpen;

    if (openedHere)
        beginGesture();

    const auto& range = parameter.getNormalisableRange();
    const auto constrained = constraint (plainValue);
    // Snapping follows the constraint, so a constrained value outside the range or off the
    // interval still lands on a legal value.
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (constrained)));

    if (openedHere)
        endGesture();
}

float ParameterHandle::getValue() const
{
    const auto& range = parameter.getNormalisableRange();
    // The normalised value is clamped to 0 to 1 before conversion, so the result stays within the
    // range.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

void ParameterHandle::resetToDefault()
{
    // The default is normalised, so it is converted to plain units; it then passes through the
    // constraint like any other write.
    setValue (parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

void ParameterHandle::nudgeByWheel (const juce::MouseWheelDetails& wheel)
{
    const auto direction = wheelStepDirection (wheel);

    if (direction != 0.0f)
        nudgeValue (direction * wheelNotchStep);
}

bool ParameterHandle::nudgeByArrowKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto direction = arrowKeyDirection (key);

    // Returning false lets Command shortcuts reach the editor's own key handling.
    if (mods.isCommandDown() || direction == 0.0f)
        return false;

    nudgeValue (direction * (mods.isShiftDown() ? fineArrowKeyStep : arrowKeyStep));
    return true;
}

void ParameterHandle::nudgeValue (float normalisedDelta)
{
    const auto& range = parameter.getNormalisableRange();
    const bool upward = normalisedDelta > 0.0f;

    // Stepped parameter: only the delta's sign counts. A 1-to-8 choice at 3 goes to 4 or 2 and
    // stops at 1 and 8.
    if (range.interval >= 1.0f)
    {
        const auto stepped = getValue() + (upward ? range.interval : -range.interval);
        setValue (stepped < range.start ? range.start : std::min (stepped, range.end));
        return;
    }

    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getValue());
    const auto current = range.convertFrom0to1 (normalised);
    auto target = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised + normalisedDelta)));

    // A step finer than half the interval snaps back to where it started (a fine key step on a
    // percent knob with whole-percent steps): take the neighbouring legal value in its direction.
    const bool swallowed = (upward || normalisedDelta < 0.0f) && range.interval > 0.0f && (upward ? target <= current : target >= current);

    // Example: range 0 to 100, interval 1, value 50, delta +0.002: 50.2 snaps back to 50, which is
    // swallowed; grid 50 is not above current, so the target becomes 51.
    if (swallowed)
    {
        const auto grid = range.snapToLegalValue (current);

        if (upward)
            target = grid > current ? grid : std::min (grid + range.interval, range.end);
        else
            target = grid < current ? grid : std::max (grid - range.interval, range.start);

        // Snapped again so a target clamped to the start or end still lands on a legal value.
        target = range.snapToLegalValue (target);
    }

    setValue (target);
}

void ParameterHandle::beginGesture()
{
    if (gestureOpen)
        return;

    parameter.beginChangeGesture();
    // Set only after the call, and cleared in endGesture, so begin and end reach the parameter in
    // pairs.
    gestureOpen = true;
}

void ParameterHandle::endGesture()
{
    if (! gestureOpen)
        return;

    parameter.endChangeGesture();
    gestureOpen = false;
}

void ParameterHandle::beginDrag (juce::Point<float> position)
{
    dragging = true;
    beginGesture();
    dragStart = position;
    // The normalised value, not the plain one, for subclasses to offset from during the drag.
    dragStartValue = parameter.getValue();
}

bool ParameterHandle::endDrag()
{
    if (! dragging)
        return false;

    dragging = false;
    endGesture();
    repaint();
    return true;
}

bool ParameterHandle::shouldDrawFocusRing() const
{
    // Checks the live focus as well as the flag that focusGained set.
    return keyboardFocused && getCurrentlyFocusedComponent() == this;
}

void ParameterHandle::focusGained (FocusChangeType cause)
{
    // A click or a programmatic focus clears the flag, so no ring is drawn.
    keyboardFocused = cause == focusChangedByTabKey;
    repaint();
}

void ParameterHandle::focusLost (FocusChangeType)
{
    keyboardFocused = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ParameterHandle::createAccessibilityHandler()
{
    // The value interface works through this handle, so screen-reader edits follow setValue's
    // constraint and gesture rules.
    return std::make_unique<juce::AccessibilityHandler> (
        *this,
        juce::AccessibilityRole::slider,
        juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ParameterValueInterface> (*this, parameter) });
}

//==============================================================================
ParameterValueInterface::ParameterValueInterface (ParameterHandle& handleToReport, juce::RangedAudioParameter& parameterToReport) :
    handle (handleToReport),
    parameter (parameterToReport)
{
}

double ParameterValueInterface::getCurrentValue() const
{
    return handle.getValue();
}

void ParameterValueInterface::setValue (double newValue)
{
    handle.setValue (static_cast<float> (newValue));
}

juce::AccessibilityValueInterface::AccessibleValueRange ParameterValueInterface::getRange() const
{
    const auto& range = parameter.getNormalisableRange();
    // The plain range, with the interval as the step.
    return { { range.start, range.end }, range.interval };
}
} // namespace mw::ui
