/*
 * Tests ParameterHandle, the gesture and undo layer that Knob also derives from. A setValue with
 * no gesture open is one undo step of its own, while values set between beginGesture and
 * endGesture become one step at the end. The tests also check that repeated begins and ends
 * collapse, that the constraint runs before snapping, and that destroying a control mid drag still
 * closes its gesture. A table covers nudgeValue, and two more tests cover the slider accessibility
 * interface and the focus ring, which only a tab-key focus asks for.
 */
#include "KitTestSupport.h"
#include "Knob.h"
#include "Palette.h"
#include "ParameterHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using kittest::makeMouseEvent;

namespace
{
class ParameterHandleTest : public kittest::ProcessorFixture
{
protected:
    // Builds a 40 by 40 handle named after the parameter id; the caller owns it.
    std::unique_ptr<mw::ui::ParameterHandle> makeHandle (const juce::String& id)
    {
        auto handle = std::make_unique<mw::ui::ParameterHandle> (parameter (id), id);
        handle->setSize (40, 40);
        return handle;
    }
};

using ParameterHandleGestures = ParameterHandleTest;
using HandleFocus = ParameterHandleTest;
using HandleAccessibility = ParameterHandleTest;
} // namespace

TEST_F (ParameterHandleGestures, SetValueOutsideADragIsOneUndoStep)
{
    auto handle = makeHandle ("Width 1");

    handle->setValue (0.5f);
    EXPECT_FLOAT_EQ (plainValue ("Width 1"), 0.5f);
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_FALSE (handle->isGestureOpen());

    handle->setValue (0.25f);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (ParameterHandleGestures, SetValueInsideADragJoinsItsGesture)
{
    auto handle = makeHandle ("Width 1");

    // While the gesture is open the history records nothing, and the single step appears only at
    // endGesture.
    handle->beginGesture();
    handle->setValue (0.7f);
    handle->setValue (0.3f);
    EXPECT_TRUE (handle->isGestureOpen());
    EXPECT_EQ (undoSteps(), 0u);

    handle->endGesture();
    EXPECT_EQ (undoSteps(), 1u);

    history.undo();
    // Undo goes back to 1.0, the value from before the gesture, not to the intermediate 0.7.
    EXPECT_FLOAT_EQ (plainValue ("Width 1"), 1.0f);
}

TEST_F (ParameterHandleGestures, BeginAndEndAreIdempotent)
{
    auto handle = makeHandle ("Width 1");

    handle->beginGesture();
    handle->beginGesture();
    // Changes the value without a gesture of its own, so the handle's single open gesture is what
    // records it.
    setPlainValue ("Width 1", 0.4f);
    handle->endGesture();
    handle->endGesture();

    // A second begin that reached the parameter would leave the history's gesture open.
    EXPECT_EQ (undoSteps(), 1u);
    // A later setValue adds its own step, which shows the history was not left inside a gesture.
    handle->setValue (0.6f);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (ParameterHandleGestures, ConstraintAppliesBeforeSnapping)
{
    auto handle = makeHandle ("Width 1");
    handle->constraint = [] (float value)
    { return std::min (value, 0.333f); };

    // 0.9 is capped to 0.333 by the constraint and only then snapped, which gives 0.33.
    handle->setValue (0.9f);

    // 0.333 lies off the whole-percent grid: the parameter receives the snapped 0.33.
    EXPECT_NEAR (plainValue ("Width 1"), 0.33f, 1.0e-6f);
    // The handle reports the snapped value, not the raw 0.333 from the constraint.
    EXPECT_NEAR (handle->getValue(), 0.33f, 1.0e-6f);
}

//==============================================================================
// A control destroyed in the middle of its drag, as when the editor closes under the pointer: the
// handle ends the gesture, so the drag stays one undo step and the next edit is a step of its own.
namespace
{
// One way to build a control and drive it into an open gesture; the name becomes the test suffix.
struct DestroyedMidDragCase
{
    const char* name;
    std::function<std::unique_ptr<mw::ui::ParameterHandle> (juce::RangedAudioParameter&)> make;
    /** Starts the drag and changes the value, leaving the gesture open. */
    std::function<void (mw::ui::ParameterHandle&)> startDrag;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
std::ostream& operator<< (std::ostream& os, const DestroyedMidDragCase& c)
{
    return os << c.name;
}

class HandleDestroyedMidDrag : public ParameterHandleTest, public ::testing::WithParamInterface<DestroyedMidDragCase>
{
};

const DestroyedMidDragCase destroyedMidDragCases[] = {
    { "BareHandle",
      [] (juce::RangedAudioParameter& p)
      { return std::make_unique<mw::ui::ParameterHandle> (p, "Handle"); },
      [] (mw::ui::ParameterHandle& handle)
      {
          handle.beginGesture();
          handle.setValue (0.2f);
      } },
    // The knob's own mouse path: a press, then a drag that arrives as many small moves.
    { "Knob",
      [] (juce::RangedAudioParameter& p)
      { return std::make_unique<mw::ui::Knob> (p, "Knob", mw::ui::Palette::bandColours[0], false); },
      [] (mw::ui::ParameterHandle& knob)
      {
          // A press at (30, 100), then ten drag events with y from 105 to 150 in steps of 5.
          const juce::Point<float> start { 30.0f, 100.0f };
          knob.mouseDown (makeMouseEvent (knob, start, {}, 1, start));

          for (float y = 105.0f; y <= 150.0f; y += 5.0f)
              knob.mouseDrag (makeMouseEvent (knob, { 30.0f, y }, {}, 1, start, true));
      } },
};
} // namespace

TEST_P (HandleDestroyedMidDrag, LeavesTheDragAsOneUndoStepAndUndoWorking)
{
    const auto& c = GetParam();
    // Width 1 starts at 1.0, the value the two undos below must restore.
    auto control = c.make (parameter ("Width 1"));
    control->setSize (60, 60);

    c.startDrag (*control);
    // Makes sure the drag really moved the value, so the step count below cannot pass with an
    // empty gesture.
    ASSERT_LT (plainValue ("Width 1"), 1.0f) << "the drag moved the value";
    // Destroys the control with its gesture still open; its teardown must close the gesture.
    control.reset();

    EXPECT_EQ (undoSteps(), 1u);

    // The history still records: the gesture was not left open.
    auto another = makeHandle ("Spread 1");
    another->setValue (0.5f);
    EXPECT_EQ (undoSteps(), 2u);

    // The two undos take Spread 1 back to 0 and then Width 1 back to 1.0, in reverse order of the
    // edits.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plainValue ("Width 1"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue ("Spread 1"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Controls, HandleDestroyedMidDrag, ::testing::ValuesIn (destroyedMidDragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
namespace
{
// Start and expected values are plain values; delta is what nudgeValue receives.
struct NudgeCase
{
    const char* name;
    const char* parameterID;
    float start;
    float delta;
    float expected;
};

std::ostream& operator<< (std::ostream& os, const NudgeCase& c)
{
    return os << c.name;
}

class HandleNudge : public kittest::ProcessorFixture, public ::testing::WithParamInterface<NudgeCase>
{
};

const NudgeCase nudgeCases[] = {
    { "WidthStepUp", "Width 1", 0.5f, 0.0125f, 0.51f },
    { "WidthStepDown", "Width 1", 0.5f, -0.0125f, 0.49f },
    // 0.5 + 0.0025 snaps back to 0.5: the fine step moves one whole percent instead.
    { "WidthFineStepUp", "Width 1", 0.5f, 0.0025f, 0.51f },
    { "WidthFineStepDown", "Width 1", 0.5f, -0.0025f, 0.49f },
    { "WidthFineStepAtTop", "Width 1", 1.0f, 0.0025f, 1.0f },
    { "WidthFineStepAtBottom", "Width 1", 0.0f, -0.0025f, 0.0f },
    { "WidthStepClampsAtTop", "Width 1", 0.99f, 0.0125f, 1.0f },
    { "GainStep", "Master Gain (Pre)", 0.0f, 0.0125f, 0.5f },
    { "GainFineStep", "Master Gain (Pre)", 0.0f, -0.0025f, -0.1f },
    // Stepped parameters move one interval whatever the delta.
    { "FrequencyStepsOneHertz", "Freq 2", 200.0f, 0.0025f, 201.0f },
    { "FrequencyStopsAtStart", "Freq 2", 25.0f, -0.0125f, 25.0f },
    { "FrequencyStopsAtEnd", "Freq 4", 22000.0f, 0.0125f, 22000.0f },
    { "ToggleStepsOn", "Band Solo 1", 0.0f, 0.0125f, 1.0f },
    { "ToggleStaysOn", "Band Solo 1", 1.0f, 0.0125f, 1.0f },
    { "ToggleStepsOff", "Band Solo 1", 1.0f, -0.0025f, 0.0f },
};
} // namespace

TEST_P (HandleNudge, MovesByOneStepAsOneGesture)
{
    const auto& c = GetParam();
    // The start value is set without a gesture, so it adds no undo step of its own.
    setPlainValue (c.parameterID, c.start);
    mw::ui::ParameterHandle handle (parameter (c.parameterID), c.parameterID);

    handle.nudgeValue (c.delta);

    EXPECT_NEAR (plainValue (c.parameterID), c.expected, 1.0e-4f);
    EXPECT_FALSE (handle.isGestureOpen());
    // One step only when the value actually moved by more than 1e-6, so the clamped cases at the
    // top and bottom record none.
    EXPECT_EQ (undoSteps(), std::abs (c.expected - c.start) > 1.0e-6f ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P (Table, HandleNudge, ::testing::ValuesIn (nudgeCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (HandleAccessibility, ScreenReadersSeeThePlainValueAndRange)
{
    auto handle = makeHandle ("Master Gain (Pre)");
    // The accessibility value must report this plain 6.0, not the normalised value.
    setPlainValue ("Master Gain (Pre)", 6.0f);

    auto accessibility = handle->createAccessibilityHandler();
    ASSERT_NE (accessibility, nullptr);
    EXPECT_EQ (accessibility->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (accessibility->getTitle(), "Master Gain (Pre)");

    auto* value = accessibility->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_NEAR (value->getCurrentValue(), 6.0, 1.0e-4);

    const auto range = value->getRange();
    ASSERT_TRUE (range.isValid());
    EXPECT_DOUBLE_EQ (range.getMinimumValue(), -20.0);
    EXPECT_DOUBLE_EQ (range.getMaximumValue(), 20.0);
    EXPECT_NEAR (range.getInterval(), 0.1, 1.0e-6);

    // A screen reader's -3.04 is snapped to the 0.1 interval, giving -3.0 as one undo step.
    value->setValue (-3.04);
    EXPECT_NEAR (plainValue ("Master Gain (Pre)"), -3.0f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (HandleFocus, OnlyATabFocusAsksForTheRing)
{
    // Exposes the protected flag and inherits the handle's constructors, so the probe is built the
    // same way.
    struct Probe : mw::ui::ParameterHandle
    {
        using ParameterHandle::keyboardFocused;
        using ParameterHandle::ParameterHandle;
    };

    Probe probe (parameter ("Width 1"), "Width 1");

    // Only a tab-key focus sets the flag; losing focus clears it, and a mouse-click focus leaves
    // it clear.
    probe.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (probe.keyboardFocused);
    probe.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (probe.keyboardFocused);
    probe.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (probe.keyboardFocused);

    // Not the focused component: no ring, whatever the flag says.
    probe.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_FALSE (probe.shouldDrawFocusRing());
}
