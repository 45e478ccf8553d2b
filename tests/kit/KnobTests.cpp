/*
 * Tests the Knob control bound to a real processor parameter. Vertical drags, double-click reset,
 * arrow keys and the mouse wheel must each move the value by a set amount and leave exactly one
 * undo step. A read-only knob must ignore all of these, and painting must put the value arc, the
 * track and the hover tint in the expected colours. Most input cases are table rows in
 * value-parameterised suites, named by each row's name field. Events go straight to the knob's
 * handlers.
 */
#include "DrawingHelpers.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "Knob.h"
#include "Palette.h"

#include <gtest/gtest.h>

using kittest::makeMouseEvent;
using kittest::makeWheel;

namespace
{
// Also the size of rendered images and the base of the track geometry in pointOnTrack.
constexpr int knobSize = 60;

class KnobTest : public kittest::ProcessorFixture
{
protected:
    // Every knob uses bandColours[0], the colour the paint tests compare against.
    std::unique_ptr<mw::ui::Knob> makeKnob (const juce::String& id, bool bipolar = false)
    {
        auto knob = std::make_unique<mw::ui::Knob> (parameter (id), id, mw::ui::Palette::bandColours[0], bipolar);
        knob->setSize (knobSize, knobSize);
        return knob;
    }

    /** Mouse-down at y = 100, moves to each y in turn, mouse-up at the last. */
    static void drag (mw::ui::Knob& knob, const std::vector<float>& ys, juce::ModifierKeys mods = {})
    {
        // The DragCase positions are absolute, so their distance from y 100 sets the movement.
        const juce::Point<float> start { 30.0f, 100.0f };
        knob.mouseDown (makeMouseEvent (knob, start, mods));

        auto last = start;

        for (auto y : ys)
        {
            last = { 30.0f, y };
            // Every drag event and the mouse-up carry the mouse-down position, so the knob sees
            // one gesture from y 100.
            knob.mouseDrag (makeMouseEvent (knob, last, mods, 1, start, true));
        }

        knob.mouseUp (makeMouseEvent (knob, last, mods, 1, start, true));
    }

    // Mouse-down and up at the centre with no movement, with the given click count.
    static void click (mw::ui::Knob& knob, int clicks)
    {
        knob.mouseDown (makeMouseEvent (knob, { 30.0f, 30.0f }, {}, clicks));
        knob.mouseUp (makeMouseEvent (knob, { 30.0f, 30.0f }, {}, clicks));
    }

    // The parameter's value on its normalised 0..1 scale.
    float normalised (const juce::String& id) { return parameter (id).getValue(); }
};

using KnobGestures = KnobTest;
using KnobReadOnly = KnobTest;
using KnobPaint = KnobTest;

//==============================================================================
struct DragCase
{
    const char* name;
    bool shift;
    std::vector<float> ys; // from mouse-down at y = 100
    float expected; // normalised, from 0.5
};

std::ostream& operator<< (std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class KnobDrag : public KnobTest, public ::testing::WithParamInterface<DragCase>
{
};

// From 0.5, 100 pixels up reaches 1, so 200 pixels span the range; with shift 100 pixels move
// 0.125. Down to 140 is 40 pixels, -0.2, giving 0.3; down to 400 clamps at 0. Going to -300 and
// back to 60 gives 0.7, as only the distance from the start counts, not the clamped path.
const DragCase dragCases[] = {
    { "HundredPixelsUpReachTheTop", false, { 0.0f }, 1.0f },
    { "WithShiftAnEighthOfTheRange", true, { 0.0f }, 0.625f },
    { "DownwardLowers", false, { 140.0f }, 0.3f },
    { "PastTheBottomStopsAtZero", false, { 400.0f }, 0.0f },
    // Only the start matters: past the top and back again.
    { "ComesBackFromBeyondTheEnd", false, { -300.0f, 60.0f }, 0.7f },
    { "SeveralStepsOneGesture", false, { 90.0f, 80.0f, 70.0f, 60.0f }, 0.7f },
};
} // namespace

TEST_P (KnobDrag, MovesByTheVerticalDistanceAsOneUndoStep)
{
    const auto& c = GetParam();
    setPlainValue ("Spread Amount", 0.5f);
    auto knob = makeKnob ("Spread Amount");

    drag (*knob, c.ys, c.shift ? juce::ModifierKeys::shiftModifier : 0);

    EXPECT_NEAR (normalised ("Spread Amount"), c.expected, 1.0e-3f);
    EXPECT_FALSE (knob->isGestureOpen());
    // However many moves the drag had, it leaves one undo step and no open gesture.
    EXPECT_EQ (undoSteps(), 1u);

    // Undoing that one step restores the starting 0.5.
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (normalised ("Spread Amount"), 0.5f, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, KnobDrag, ::testing::ValuesIn (dragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (KnobGestures, DragIgnoresTheConstraint)
{
    auto knob = makeKnob ("Spread Amount");
    // The constraint would force 0, yet dragging 20 pixels up to y 80 gives 0.5 + 0.1 = 0.6.
    knob->constraint = [] (float)
    { return 0.0f; };
    setPlainValue ("Spread Amount", 0.5f);

    drag (*knob, { 80.0f });

    EXPECT_NEAR (normalised ("Spread Amount"), 0.6f, 1.0e-3f);
}

TEST_F (KnobGestures, ClickWithoutDragMakesNoStep)
{
    auto knob = makeKnob ("Width 1");
    // A click with no movement must leave no undo step.
    click (*knob, 1);

    EXPECT_FALSE (knob->isGestureOpen());
    EXPECT_EQ (undoSteps(), 0u);

    // The empty gesture closed properly: the next edit is recorded.
    drag (*knob, { 120.0f });
    // Dragging 20 pixels down to 120 after the click is recorded, so the click left no gesture in
    // the way.
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (KnobGestures, DoubleClickResetsAsAGestureOfItsOwn)
{
    // Starts at 6 dB; the reset goes to 0 dB, the middle of this bipolar range.
    setPlainValue ("Master Gain (Pre)", 6.0f);
    auto knob = makeKnob ("Master Gain (Pre)", true);

    // The framework's order: both clicks, then the double-click after the second mouse-up.
    click (*knob, 1);
    // The second click carries a click count of 2, as the double-click's own clicks would.
    click (*knob, 2);
    knob->mouseDoubleClick (makeMouseEvent (*knob, { 30.0f, 30.0f }, {}, 2));

    EXPECT_FLOAT_EQ (plainValue ("Master Gain (Pre)"), 0.0f);
    // The clicks add nothing; the reset alone is one step, and undo brings back 6 dB.
    EXPECT_EQ (undoSteps(), 1u);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plainValue ("Master Gain (Pre)"), 6.0f, 1.0e-4f);
}

//==============================================================================
namespace
{
struct KeyCase
{
    const char* name;
    int keyCode;
    int modifiers;
    bool handled;
    float expectedDb; // from 0 dB on a -20..+20 dB range
};

std::ostream& operator<< (std::ostream& os, const KeyCase& c)
{
    return os << c.name;
}

class KnobKeys : public KnobTest, public ::testing::WithParamInterface<KeyCase>
{
};

// On the -20..+20 dB range a key step is 0.5 dB and a shift step 0.1 dB. Command with an arrow,
// other letters and return are not handled, so the knob returns false and the value stays at 0.
const KeyCase keyCases[] = {
    { "UpSteps", juce::KeyPress::upKey, 0, true, 0.5f },
    { "RightSteps", juce::KeyPress::rightKey, 0, true, 0.5f },
    { "DownSteps", juce::KeyPress::downKey, 0, true, -0.5f },
    { "LeftSteps", juce::KeyPress::leftKey, 0, true, -0.5f },
    { "ShiftUpStepsFinely", juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, true, 0.1f },
    { "ShiftLeftStepsFinely", juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, true, -0.1f },
    { "CommandUpPassesOn", juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, false, 0.0f },
    { "OtherKeysPassOn", 'z', 0, false, 0.0f },
    { "ReturnPassesOn", juce::KeyPress::returnKey, 0, false, 0.0f },
};
} // namespace

TEST_P (KnobKeys, StepOrPassOn)
{
    const auto& c = GetParam();
    auto knob = makeKnob ("Master Gain (Pre)", true);

    EXPECT_EQ (knob->keyPressed (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.modifiers), 0)), c.handled);
    EXPECT_NEAR (plainValue ("Master Gain (Pre)"), c.expectedDb, 1.0e-4f);
    // Only handled keys leave an undo step.
    EXPECT_EQ (undoSteps(), c.handled ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P (Table, KnobKeys, ::testing::ValuesIn (keyCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

// On a 0..1 range the fine step is 0.01: up gives 0.51, two downs give 0.49, three undo steps.
TEST_F (KnobKeys, FineStepOnAWholePercentRangeMovesOnePercent)
{
    setPlainValue ("Width 1", 0.5f);
    auto knob = makeKnob ("Width 1");

    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (plainValue ("Width 1"), 0.51f, 1.0e-5f);
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (plainValue ("Width 1"), 0.49f, 1.0e-5f);
    EXPECT_EQ (undoSteps(), 3u);
}

//==============================================================================
namespace
{
struct WheelCase
{
    const char* name;
    float deltaY;
    bool reversed;
    bool inertial;
    float expectedDb; // from 0 dB: one notch is 1/80 of 40 dB
};

std::ostream& operator<< (std::ostream& os, const WheelCase& c)
{
    return os << c.name;
}

class KnobWheel : public KnobTest, public ::testing::WithParamInterface<WheelCase>
{
};

// One notch is 40 / 80 = 0.5 dB. A zero delta lowers, reversed flips the direction, and inertial
// events change nothing and leave no step.
const WheelCase wheelCases[] = {
    { "UpRaises", 0.2f, false, false, 0.5f },
    { "DownLowers", -0.2f, false, false, -0.5f },
    { "NoVerticalMovementLowers", 0.0f, false, false, -0.5f },
    { "ReversedUpLowers", 0.2f, true, false, -0.5f },
    { "ReversedDownRaises", -0.2f, true, false, 0.5f },
    { "InertialIgnored", 0.2f, false, true, 0.0f },
};
} // namespace

TEST_P (KnobWheel, StepsOneEightiethAsOneUndoStep)
{
    const auto& c = GetParam();
    auto knob = makeKnob ("MasterGain (Post)", true);

    knob->mouseWheelMove (makeMouseEvent (*knob, { 30.0f, 30.0f }), makeWheel (c.deltaY, c.reversed, c.inertial));

    EXPECT_NEAR (plainValue ("MasterGain (Post)"), c.expectedDb, 1.0e-4f);
    // Non-inertial events each make one undo step.
    EXPECT_EQ (undoSteps(), c.inertial ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P (Table, KnobWheel, ::testing::ValuesIn (wheelCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (KnobReadOnly, TakesNoInputAndNeverLightsUp)
{
    setPlainValue ("Spread Amount", 0.5f);
    auto knob = makeKnob ("Spread Amount");
    // Set after construction; the cursor checks below show the knob follows the flag with no other
    // call.
    knob->readOnly = true;

    drag (*knob, { 0.0f });
    knob->mouseDoubleClick (makeMouseEvent (*knob, { 30.0f, 30.0f }, {}, 2));
    knob->mouseWheelMove (makeMouseEvent (*knob, { 30.0f, 30.0f }), makeWheel (0.5f));
    EXPECT_FALSE (knob->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // The highlight's own handlers are called directly; its press must stay at 0 while read-only.
    knob->highlight.mouseEnter (makeMouseEvent (*knob, { 30.0f, 30.0f }));
    knob->highlight.mouseDown (makeMouseEvent (*knob, { 30.0f, 30.0f }));

    EXPECT_NEAR (normalised ("Spread Amount"), 0.5f, 1.0e-6f);
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_FLOAT_EQ (knob->highlight.press, 0.0f);
    EXPECT_EQ (knob->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    knob->readOnly = false;
    // Clearing readOnly brings the up-down resize cursor back at once.
    EXPECT_EQ (knob->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

//==============================================================================
namespace
{
/** The point at `angle` (clockwise from the top) on the knob's track. */
juce::Point<int> pointOnTrack (float angle)
{
    const auto thickness = mw::ui::Knob::strokeThicknessFor (static_cast<float> (knobSize));
    // The track's centre line: half the size less half the stroke, less half a pixel.
    const auto radius = knobSize / 2.0f - thickness / 2.0f - 0.5f;
    const auto p = mw::ui::pointOnCircle (knobSize / 2.0f, knobSize / 2.0f, radius, angle);
    return { juce::roundToInt (p.x), juce::roundToInt (p.y) };
}

juce::Image render (mw::ui::Knob& knob)
{
    auto image = kittest::makeImage (knobSize, knobSize);
    juce::Graphics g (image);
    // The whole component, children included, is painted into a fresh knobSize image.
    knob.paintEntireComponent (g, false);
    return image;
}

// Angles count clockwise from the top, so -quarterTurn is 9 o'clock and +quarterTurn is 3 o'clock.
constexpr float quarterTurn = juce::MathConstants<float>::halfPi;
} // namespace

TEST_F (KnobPaint, ValueArcRunsFromTheStartOrFromTheTop)
{
    const auto band = mw::ui::Palette::bandColours[0];
    setPlainValue ("Spread Amount", 0.5f);

    auto unipolar = makeKnob ("Spread Amount");
    const auto unipolarImage = render (*unipolar);
    // A unipolar arc at 0.5 runs from the start angle to the top, so 9 o'clock is in the band
    // colour.
    const auto leftProbe = juce::Rectangle<int> (1, 1, 3, 3).withCentre (pointOnTrack (-quarterTurn));
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (unipolarImage, leftProbe), band, 40));

    // A bipolar knob at the middle of its range shows no arc at all: only the grey track.
    setPlainValue ("Master Gain (Pre)", 0.0f);
    // A bipolar arc starts at the top; at its midpoint it has no length, so 9 o'clock shows the
    // track.
    auto bipolar = makeKnob ("Master Gain (Pre)", true);
    const auto bipolarImage = render (*bipolar);
    const auto trackColour = kittest::inkColour (bipolarImage, leftProbe);
    EXPECT_TRUE (kittest::coloursNear (trackColour, mw::ui::Palette::controlTrack, 12));
}

TEST_F (KnobPaint, ReadOnlyIsDimmedAndShowsNoValue)
{
    // At 1 the arc covers the whole sweep, 3 o'clock included.
    setPlainValue ("Spread Amount", 1.0f);
    auto knob = makeKnob ("Spread Amount");
    const auto centre = juce::Rectangle<int> (knobSize / 2 - 2, knobSize / 2 - 2, 4, 4);
    const auto arcProbe = juce::Rectangle<int> (1, 1, 3, 3).withCentre (pointOnTrack (quarterTurn));

    const auto normal = render (*knob);
    knob->readOnly = true;
    const auto dimmed = render (*knob);

    EXPECT_EQ (kittest::maximumAlpha (normal, centre), 255);
    // Read-only paints at 0.35 alpha: 0.35 * 255 rounds to 89.
    EXPECT_NEAR (kittest::maximumAlpha (dimmed, centre), juce::roundToInt (0.35f * 255.0f), 3);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (normal, arcProbe), mw::ui::Palette::bandColours[0], 40));
    // Read-only shows the track where the full arc was.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (dimmed, arcProbe), mw::ui::Palette::controlTrack, 12));
}

TEST_F (KnobPaint, HoverLightsTheTrack)
{
    // At 0 there is no arc, so the 3 o'clock probe sees only the track.
    setPlainValue ("Spread Amount", 0.0f);
    auto knob = makeKnob ("Spread Amount");
    const auto probe = juce::Rectangle<int> (1, 1, 3, 3).withCentre (pointOnTrack (quarterTurn));

    const auto atRest = kittest::inkColour (render (*knob), probe);
    // Hover is set straight to full rather than through mouse events.
    knob->highlight.hover = 1.0f;
    const auto lit = kittest::inkColour (render (*knob), probe);

    // 0.28 of the highlight (0.55) of the band colour over the track.
    const auto expected = mw::ui::Palette::controlTrack.interpolatedWith (mw::ui::Palette::bandColours[0], 0.28f * 0.55f);
    EXPECT_TRUE (kittest::coloursNear (atRest, mw::ui::Palette::controlTrack, 12));
    EXPECT_TRUE (kittest::coloursNear (lit, expected, 12));
}
