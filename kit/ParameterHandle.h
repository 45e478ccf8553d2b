#pragma once

#include "HighlightFade.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
/** The base of every kit control that drags a parameter: holds the bound parameter, a value
    constraint, the hover and press fade and the change-gesture bookkeeping, and reports itself to
    screen readers as a slider.

    Every edit it makes is one change gesture: `setValue` outside a drag brackets itself, and inside
    a drag (between `beginGesture` and `endGesture`) joins the open gesture. A handle destroyed while
    it holds a gesture open (an editor closed mid-drag) ends that gesture, so the host and the edit
    history never see one left open. Subclasses add juce::SettableTooltipClient themselves.

    Message thread only.
*/
class ParameterHandle : public juce::Component
{
public:
    ParameterHandle (juce::RangedAudioParameter& parameter, juce::String title);
    ~ParameterHandle() override;

    /** Sets the parameter from a plain value, after the constraint and snapped to the range. Forms a
        gesture of its own unless one is open. */
    void setValue (float plainValue);

    /** The parameter's plain value, snapped to its range. */
    float getValue() const;

    /** One key or wheel step: a normalised delta whose sign gives the direction. A stepped parameter
        (interval of 1 or more) moves one interval; a step too fine to survive snapping moves one
        interval in its direction instead of being swallowed. */
    void nudgeValue (float normalisedDelta);

    /** Sets the parameter's default value, through the constraint like `setValue`. */
    void resetToDefault();

    /** One wheel notch up or down (see `wheelStepDirection`); an inertial movement steps nothing. */
    void nudgeByWheel (const juce::MouseWheelDetails& wheel);

    /** One step for an arrow key, up and right raising, finer with Shift; false, doing nothing, for
        any other key and for Command shortcuts, which belong to the editor frame and the host. */
    bool nudgeByArrowKey (const juce::KeyPress& key);

    /** Begins the parameter's change gesture unless this handle holds one open already. */
    void beginGesture();
    /** Ends the gesture this handle began; nothing when none is open. */
    void endGesture();

    bool isGestureOpen() const noexcept { return gestureOpen; }

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    /** Whether a painter should draw the keyboard-focus ring: the handle holds the focus and got it
        by the Tab key, so a focus taken by a click shows none. */
    bool shouldDrawFocusRing() const;

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Applied by `setValue` to every plain value before it is set; the identity unless an owner
        replaces it. Owners replace it but never clear it. */
    std::function<float (float)> constraint;

    HighlightFade highlight;

private:
    juce::RangedAudioParameter& parameter;
    bool gestureOpen = false;
    bool dragging = false;
    juce::Point<float> dragStart;
    float dragStartValue = 0.0f;

protected:
    /** Starts a mouse drag at `position`: opens the gesture that every value the drag sets joins,
        and keeps where the drag began and the parameter's normalised value then. */
    void beginDrag (juce::Point<float> position);
    /** Ends the drag and its gesture and repaints; false, doing nothing, when no drag is open. */
    bool endDrag();
    bool isDragging() const noexcept { return dragging; }
    juce::Point<float> getDragStart() const noexcept { return dragStart; }
    float getDragStartValue() const noexcept { return dragStartValue; }

    bool keyboardFocused = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterHandle)
};

/** What screen readers see of a parameter handle: its plain value and the parameter's range. */
class ParameterValueInterface : public juce::AccessibilityRangedNumericValueInterface
{
public:
    ParameterValueInterface (ParameterHandle& handle, juce::RangedAudioParameter& parameter);

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override;
    /** One gesture of its own unless the handle holds one open. */
    void setValue (double newValue) override;
    AccessibleValueRange getRange() const override;

private:
    ParameterHandle& handle;
    juce::RangedAudioParameter& parameter;
};
} // namespace mw::ui
