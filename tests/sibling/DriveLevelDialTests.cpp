/*
 * Tests a round dial that drives two parameters. Its rim sets the drive and a central cap, within
 * a third of the size from the centre, sets the level. The level's position follows a dB curve
 * whose top comes from levelRangeProvider, here the host's level view, or 12 dB when no provider
 * is set. Drags, wheel steps, arrow keys and double clicks each form one gesture and one undo
 * step. Input on the part being dragged joins the drag's open gesture rather than nesting a new
 * one, and destroying the dial mid-drag still ends it.
 */
#include "SiblingTestSupport.h"
#include "sibling/DriveLevelDial.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "ValueFormat.h"

using mw::ui::DriveLevelDial;
using namespace siblingtest;

namespace
{
// The dial is 96 px square. The cap radius is therefore 32, and onRim, 4 px from the left edge at
// mid-height, lies 44 px from the centre and so outside the cap.
constexpr float dialSize = 96.0f;
const juce::Point<float> centre { 48.0f, 48.0f };
const juce::Point<float> onRim { 4.0f, 48.0f };

class DriveLevelDialTest : public HostFixture
{
protected:
    DriveLevelDialTest()
    {
        // The dial is held by a unique_ptr so that one test can destroy it in the middle of a
        // drag.
        dial = std::make_unique<DriveLevelDial> (parameter (ids::drive (1)), parameter (ids::level (1)), 0, "Band 1");
        // The provider reads the host each time, so host.setLevelViewDb reshapes the dial's curve
        // without rebuilding the dial.
        dial->levelRangeProvider = [this]
        { return host.getLevelViewDb(); };
        dial->setSize (static_cast<int> (dialSize), static_cast<int> (dialSize));
    }

    float driveNormalised() { return parameter (ids::drive (1)).getValue(); }

    // The return value tells whether the dial took the key, which lets other handlers see the keys
    // it leaves.
    bool keyOn (int keyCode, juce::ModifierKeys mods = {}) { return dial->keyPressed (juce::KeyPress (keyCode, mods, 0)); }

    std::unique_ptr<DriveLevelDial> dial;
    // Member order starts both counters before the constructor body runs, so they see every
    // gesture the dial makes.
    GestureCounter driveGestures { parameter (ids::drive (1)) };
    GestureCounter levelGestures { parameter (ids::level (1)) };
};

TEST_F (DriveLevelDialTest, TheCapIsTheOpenDiscOfAThirdOfTheSize)
{
    // The cap is an open disc of radius m / 3 = 32: a point at distance 31.99 hits it and one at
    // exactly 32 belongs to the rim.
    const auto third = dialSize / 3.0f;

    EXPECT_TRUE (dial->hitsLevelCap (centre));
    EXPECT_TRUE (dial->hitsLevelCap (centre + juce::Point<float> (third - 0.01f, 0.0f)));
    EXPECT_FALSE (dial->hitsLevelCap (centre + juce::Point<float> (third, 0.0f))); // exactly m / 3: the drive
    EXPECT_FALSE (dial->hitsLevelCap (onRim));
}

TEST_F (DriveLevelDialTest, TheLevelSitsOnTheViewsCurveWithUnityAtTheTop)
{
    // With a 12 dB top, 0 dB sits at 0.5 and +12 at 1.0, while +18 is above range. Raising the
    // view to 24 brings +18 back in range, and clearing the provider falls back to 12.
    EXPECT_FLOAT_EQ (dial->getLevelPosition(), 0.5f); // 0 dB with top 12

    setPlainValue (ids::level (1), 12.0f);
    EXPECT_NEAR (dial->getLevelPosition(), 1.0f, 1.0e-4f);
    EXPECT_FALSE (dial->isLevelAboveRange());

    setPlainValue (ids::level (1), 18.0f);
    EXPECT_TRUE (dial->isLevelAboveRange());

    host.setLevelViewDb (24);
    EXPECT_FALSE (dial->isLevelAboveRange());

    dial->levelRangeProvider = nullptr; // 12 without a provider
    EXPECT_TRUE (dial->isLevelAboveRange());
}

struct DragCase
{
    const char* name;
    bool onCap;
    float dy; // pointer movement, downward positive
    bool shift;
    float expected; // drive normalised, or level dB
};

std::ostream& operator<< (std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class DriveLevelDialDrag : public DriveLevelDialTest, public ::testing::WithParamInterface<DragCase>
{
};

// The drive starts at 0.5. A 100 px rise reaching 1.0 means 200 px span the whole range, and with
// shift the 0.5 rise shrinks to 0.125, giving 0.625. On the cap, 50 px up moves the position from
// 0.5 to 0.75.
const DragCase dragCases[] = {
    { "RimHundredUpFromTheMiddleReachesTheTop", false, -100.0f, false, 1.0f },
    { "RimWithShiftAQuarterAsFar", false, -100.0f, true, 0.625f },
    { "RimPastTheBottomStopsAtZero", false, 400.0f, false, 0.0f },
    { "CapPastTheBottomIsSilence", true, 400.0f, false, -120.0f },
    // Position 0.5 + 2 is far past the top of a 12 dB view: the level caps at +24 dB.
    { "CapPastTheTopCapsAt24Db", true, -400.0f, false, 24.0f },
    { "CapFiftyUpGoesHalfwayToTheTop", true, -50.0f, false, mw::ui::levelPositionToDb (0.75f, 12, 0.5f) },
};

TEST_P (DriveLevelDialDrag, MovesItsPartAsOneGesture)
{
    const auto& c = GetParam();
    const auto start = c.onCap ? centre : onRim;
    const juce::ModifierKeys mods = c.shift ? juce::ModifierKeys::shiftModifier : 0;

    // The helper presses at start, moves by dy and releases, so each case makes exactly one drag.
    drag (*dial, start, start + juce::Point<float> (0.0f, c.dy), mods);

    if (c.onCap)
    {
        // The level is checked in dB within 0.05 dB, because the position passes through the dB
        // curve.
        EXPECT_NEAR (plainValue (ids::level (1)), c.expected, 0.05f);
        EXPECT_EQ (levelGestures.begins, 1);
        EXPECT_EQ (levelGestures.ends, 1);
        EXPECT_EQ (driveGestures.begins, 0);
    }
    else
    {
        EXPECT_NEAR (driveNormalised(), c.expected, 1.0e-4f);
        EXPECT_EQ (driveGestures.begins, 1);
        EXPECT_EQ (driveGestures.ends, 1);
        EXPECT_EQ (levelGestures.begins, 0);
    }

    // A whole drag, however far it goes, leaves a single undo step.
    EXPECT_EQ (undoSteps(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Cases, DriveLevelDialDrag, ::testing::ValuesIn (dragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (DriveLevelDialTest, WheelStepsAreOneGestureEachAndAFlatMovementLowers)
{
    // Each wheel notch here moves the drive by 1/80 of its normalised range.
    const auto start = driveNormalised();

    dial->mouseWheelMove (makeMouseEvent (*dial, onRim), makeWheel (0.5f));
    EXPECT_NEAR (driveNormalised(), start + 1.0f / 80.0f, 1.0e-5f);

    dial->mouseWheelMove (makeMouseEvent (*dial, onRim), makeWheel (0.0f)); // purely horizontal
    dial->mouseWheelMove (makeMouseEvent (*dial, onRim), makeWheel (0.5f, true)); // reversed: down
    // The flat movement and the reversed one each step down by 1/80. From start + 1/80 that lands
    // on start - 1/80.
    EXPECT_NEAR (driveNormalised(), start - 1.0f / 80.0f, 1.0e-5f);

    dial->mouseWheelMove (makeMouseEvent (*dial, onRim), makeWheel (0.5f, false, true)); // inertial: ignored
    // The three begins come from the up, flat and reversed steps. The inertial event makes none.
    EXPECT_EQ (driveGestures.begins, 3);
    EXPECT_EQ (driveGestures.ends, 3);

    dial->mouseWheelMove (makeMouseEvent (*dial, centre), makeWheel (0.5f));
    // A wheel over the cap moves the level position by the same 1/80 step, from 0.5.
    EXPECT_NEAR (dial->getLevelPosition(), 0.5f + 1.0f / 80.0f, 1.0e-4f);
    EXPECT_EQ (levelGestures.begins, 1);
    EXPECT_EQ (levelGestures.ends, 1);
}

TEST_F (DriveLevelDialTest, ArrowsStepTheDriveOrWithAltTheLevel)
{
    const auto start = driveNormalised();

    EXPECT_TRUE (keyOn (juce::KeyPress::rightKey));
    // The right arrow raises the drive by 0.0125, which is 1/80. Shift-down then lowers it by
    // 0.0025, a fifth of that step, leaving +0.01.
    EXPECT_NEAR (driveNormalised(), start + 0.0125f, 1.0e-5f);
    EXPECT_TRUE (keyOn (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (driveNormalised(), start + 0.01f, 1.0e-5f);

    EXPECT_TRUE (keyOn (juce::KeyPress::upKey, juce::ModifierKeys::altModifier));
    // Alt sends the arrow to the level, whose position moves by the same 0.0125.
    EXPECT_NEAR (dial->getLevelPosition(), 0.5125f, 1.0e-4f);

    EXPECT_EQ (driveGestures.begins, 2);
    EXPECT_EQ (driveGestures.ends, 2);
    EXPECT_EQ (levelGestures.begins, 1);
    EXPECT_EQ (levelGestures.ends, 1);
}

TEST_F (DriveLevelDialTest, CommandArrowsAndOtherKeysAreLeftToOthers)
{
    // Keys with command, even together with alt, as well as letters and Home, are reported
    // unhandled and change nothing.
    EXPECT_FALSE (keyOn (juce::KeyPress::upKey, juce::ModifierKeys::commandModifier));
    EXPECT_FALSE (keyOn (juce::KeyPress::upKey, juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (keyOn ('a'));
    EXPECT_FALSE (keyOn (juce::KeyPress::homeKey));

    EXPECT_EQ (driveGestures.begins + levelGestures.begins, 0);
    EXPECT_EQ (driveGestures.valueChanges + levelGestures.valueChanges, 0);
}

TEST_F (DriveLevelDialTest, ClampsAtTheEndsOfTheDriveAndTheBottomOfTheLevel)
{
    parameter (ids::drive (1)).setValueNotifyingHost (1.0f);
    // With the drive already at its top, a wheel step up keeps it at 1.
    dial->mouseWheelMove (makeMouseEvent (*dial, onRim), makeWheel (1.0f));
    EXPECT_FLOAT_EQ (driveNormalised(), 1.0f);

    setPlainValue (ids::level (1), -120.0f);
    // At -120 dB the level is at its bottom, so alt-down leaves both the dB value and position 0.
    keyOn (juce::KeyPress::downKey, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (plainValue (ids::level (1)), -120.0f);
    EXPECT_FLOAT_EQ (dial->getLevelPosition(), 0.0f);
}

TEST_F (DriveLevelDialTest, DoubleClickResetsThePartUnderThePointerAsOneGesture)
{
    setPlainValue (ids::drive (1), 7.0f);
    setPlainValue (ids::level (1), -9.0f);

    // The double click resets only the part under the pointer: the rim sets drive to 0 dB, and the
    // cap afterwards sets level to 0 dB.
    dial->mouseDoubleClick (makeMouseEvent (*dial, onRim, {}, 2));
    EXPECT_FLOAT_EQ (plainValue (ids::drive (1)), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (ids::level (1)), -9.0f);

    dial->mouseDoubleClick (makeMouseEvent (*dial, centre, {}, 2));
    EXPECT_FLOAT_EQ (plainValue (ids::level (1)), 0.0f);

    EXPECT_EQ (driveGestures.begins, 1);
    EXPECT_EQ (driveGestures.ends, 1);
    EXPECT_EQ (levelGestures.begins, 1);
    EXPECT_EQ (levelGestures.ends, 1);
    // Each reset is its own gesture, so two resets give two undo steps.
    EXPECT_EQ (undoSteps(), 2u);
}

// A wheel step or key on the part being dragged joins the drag's gesture: the host sees one begin
// and one end, not a nested pair whose end would close the drag's gesture early.
struct JoinCase
{
    const char* name;
    bool dragCap;
    std::function<void (DriveLevelDial&)> input;
    // The input runs while the drag is still held, between its drag and its release.
    int otherBegins; // gestures of the other parameter
};

std::ostream& operator<< (std::ostream& os, const JoinCase& c)
{
    return os << c.name;
}

class DriveLevelDialJoin : public DriveLevelDialTest, public ::testing::WithParamInterface<JoinCase>
{
};

const JoinCase joinCases[] = {
    { "WheelOnTheDraggedRim", false, [] (DriveLevelDial& d)
      { d.mouseWheelMove (makeMouseEvent (d, onRim), makeWheel (1.0f)); },
      0 },
    { "KeyOnTheDraggedDrive", false, [] (DriveLevelDial& d)
      { d.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
      0 },
    { "DoubleClickOnTheDraggedRim", false, [] (DriveLevelDial& d)
      { d.mouseDoubleClick (makeMouseEvent (d, onRim, {}, 2)); },
      0 },
    { "WheelOnTheDraggedCap", true, [] (DriveLevelDial& d)
      { d.mouseWheelMove (makeMouseEvent (d, centre), makeWheel (1.0f)); },
      0 },
    { "AltKeyOnTheDraggedLevel", true, [] (DriveLevelDial& d)
      { d.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0)); },
      0 },
    // The other parameter is not held by the drag: its step is a gesture of its own.
    { "WheelOnTheCapWhileTheRimIsDragged", false, [] (DriveLevelDial& d)
      { d.mouseWheelMove (makeMouseEvent (d, centre), makeWheel (1.0f)); },
      1 },
    { "KeyOnTheDriveWhileTheCapIsDragged", true, [] (DriveLevelDial& d)
      { d.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
      1 },
};

TEST_P (DriveLevelDialJoin, NeverBeginsTheDraggedParametersGestureTwice)
{
    const auto& c = GetParam();
    const auto start = c.dragCap ? centre : onRim;
    auto& dragged = c.dragCap ? levelGestures : driveGestures;
    auto& other = c.dragCap ? driveGestures : levelGestures;

    // The mouse-down position is passed as start, so the 10 px upward drag is measured from the
    // press.
    dial->mouseDown (makeMouseEvent (*dial, start, {}, 1, start));
    dial->mouseDrag (makeMouseEvent (*dial, start + juce::Point<float> (0.0f, -10.0f), {}, 1, start, true));
    c.input (*dial);

    EXPECT_EQ (dragged.begins, 1);
    // The input has landed, but the drag's single gesture must still be open.
    EXPECT_EQ (dragged.open(), 1) << "the drag's gesture must stay open until mouse-up";

    dial->mouseUp (makeMouseEvent (*dial, start, {}, 1, start, true));

    EXPECT_EQ (dragged.begins, 1);
    EXPECT_EQ (dragged.ends, 1);
    EXPECT_EQ (other.begins, c.otherBegins);
    // Every gesture on the other parameter is closed by the end, whether it was zero or one pair.
    EXPECT_EQ (other.open(), 0);
}

INSTANTIATE_TEST_SUITE_P (Cases, DriveLevelDialJoin, ::testing::ValuesIn (joinCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (DriveLevelDialTest, ADialDestroyedMidDragLeavesNoGestureOpen)
{
    dial->mouseDown (makeMouseEvent (*dial, centre, {}, 1, centre));
    dial->mouseDrag (makeMouseEvent (*dial, centre + juce::Point<float> (0.0f, -20.0f), {}, 1, centre, true));
    EXPECT_EQ (levelGestures.open(), 1);

    // Destruction alone has to end the level gesture begun by the drag, since no mouse-up arrives.
    dial.reset();

    EXPECT_EQ (levelGestures.open(), 0);
    EXPECT_EQ (driveGestures.open(), 0);
    // The unfinished drag still leaves exactly one undo step.
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (DriveLevelDialTest, AboveTheRangeTheLevelArcIsFullAndTheMarkShows)
{
    // The sizes scale with the dial, so u is 1 at 96 px.
    const auto u = dialSize / 96.0f;
    // The end of the level arc, 135 degrees clockwise from 12 o'clock at radius 27 units.
    const auto mark = mw::ui::pointOnCircle (centre.x, centre.y, 27.0f * u, juce::degreesToRadians (135.0f));
    // The 3 x 3 probe is centred on the rounded end point of the arc.
    const auto probe = juce::Rectangle<int> (juce::roundToInt (mark.x) - 1, juce::roundToInt (mark.y) - 1, 3, 3);
    const auto bandColour = mw::ui::Palette::bandColours[0];

    // +6 dB lies inside the 12 dB view and +18 lies above it, giving one image of each state.
    setPlainValue (ids::level (1), 6.0f);
    const auto inRange = paintAlone (*dial);
    setPlainValue (ids::level (1), 18.0f);
    const auto above = paintAlone (*dial);

    // The mark's core is the band colour a quarter of the way to white; in range the end of the
    // track is the dark track colour.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (above, probe), bandColour.interpolatedWith (juce::Colours::white, 0.25f), 24));
    // In range, the probe shows only the dark track, with brightness below 0.3.
    EXPECT_LT (kittest::inkColour (inRange, probe).getBrightness(), 0.3f);
}
} // namespace
