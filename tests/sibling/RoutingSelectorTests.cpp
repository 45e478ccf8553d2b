/*
 * These cases drive RoutingSelector, a round control that reads one routing out of two parameters.
 * The switch chooses PRE when off, and otherwise the choice picks M, S or both. Points are placed
 * in units on a 35-unit grid, and partAt sorts them by distance into the centre, a dead ring, the
 * segments and the outside, then by angle into PRE, M and S. Clicks follow check-box rules, with
 * alt making a part exclusive. Each parameter a routing change touches is set in its own gesture,
 * in the order switch then choice. Arrow keys cycle the routings, and the centre forwards clicks,
 * space and return to the owner's action.
 */
#include "SiblingTestSupport.h"
#include "sibling/RoutingSelector.h"
#include "sibling/SiblingPalette.h"

#include "Palette.h"

#include <cmath>

using mw::ui::RoutingSelector;
using namespace siblingtest;

namespace
{
// 70 px: a unit of 2 px.
constexpr float selectorSize = 70.0f;
// 70 / 35 gives 2 px per unit, and the centre at 35 px is the middle of the square.
constexpr float unit = selectorSize / 35.0f;
const juce::Point<float> centre { 35.0f, 35.0f };

/** The point at a distance in units and an angle in degrees clockwise from 3 o'clock. */
juce::Point<float> at (float units, float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    // JUCE's y grows downward, so the angle turns clockwise. at (12, 90) is (35, 35 + 24), or (35,
    // 59), straight below the centre.
    return centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * (units * unit);
}

// PRE sits below, M above, and S on both the left and right sides, all 12 units out.
const auto onPre = at (12.0f, 90.0f);
const auto onM = at (12.0f, 270.0f);
const auto onLeftS = at (12.0f, 180.0f);
const auto onRightS = at (12.0f, 0.0f);

class RoutingSelectorTest : public HostFixture
{
protected:
    RoutingSelectorTest()
    {
        selector.setSize (static_cast<int> (selectorSize), static_cast<int> (selectorSize));
    }

    // Band 1's routing switch and choice parameters drive the selector, and the member is built
    // before the constructor sizes it.
    RoutingSelector selector { parameter (ids::routing (1)), parameter (ids::routingChoice (1)), mw::ui::Palette::pink, "Routing" };
};

TEST_F (RoutingSelectorTest, RoutingIsReadFromTheSwitchAndTheChoice)
{
    struct Case
    {
        float switchOn, choice;
        int routing;
    };

    // With the switch off the routing is PRE whatever the choice. With it on, choice 0, 1 and 2
    // give M, S and both.
    const Case cases[] = { { 0.0f, 2.0f, RoutingSelector::pre }, { 1.0f, 0.0f, RoutingSelector::mOnly }, { 1.0f, 1.0f, RoutingSelector::sOnly }, { 1.0f, 2.0f, RoutingSelector::mAndS } };

    for (const auto& c : cases)
    {
        setPlainValue (ids::routing (1), c.switchOn);
        setPlainValue (ids::routingChoice (1), c.choice);
        EXPECT_EQ (selector.getRouting(), c.routing) << c.switchOn << " " << c.choice;
    }
}

TEST_F (RoutingSelectorTest, PartsByDistanceAndAngle)
{
    struct Case
    {
        juce::Point<float> point;
        int part;
    };

    // The centre reaches at least 7 units, the dead ring lies at 7.5, and 18.5 is outside. The
    // cases at 46°, 136° and 314° sit one degree past the diagonals, fixing which segment each
    // diagonal borders.
    const Case cases[] = {
        { centre, RoutingSelector::centrePart },
        { at (7.0f, 30.0f), RoutingSelector::centrePart },
        { at (7.5f, 90.0f), RoutingSelector::noPart }, // the dead ring between centre and segments
        { at (18.5f, 270.0f), RoutingSelector::noPart }, // beyond the ring
        { onPre, RoutingSelector::prePart },
        { at (10.0f, 46.0f), RoutingSelector::prePart },
        { onM, RoutingSelector::mPart },
        { at (10.0f, 314.0f), RoutingSelector::mPart },
        { onLeftS, RoutingSelector::sPart },
        { onRightS, RoutingSelector::sPart },
        { at (10.0f, 136.0f), RoutingSelector::sPart },
    };

    for (const auto& c : cases)
        EXPECT_EQ (selector.partAt (c.point), c.part) << c.point.toString();
}

struct ClickCase
{
    const char* name;
    int from;
    juce::Point<float> where;
    bool alt;
    int expected;
};

// This lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<< (std::ostream& os, const ClickCase& c)
{
    return os << c.name;
}

class RoutingSelectorClick : public RoutingSelectorTest, public ::testing::WithParamInterface<ClickCase>
{
};

// M and S toggle like check boxes, but the last lit one stays on. From both, a click removes only
// the clicked one. From PRE, either gives itself alone. Alt gives the clicked part alone, and PRE
// clears both.
const ClickCase clickCases[] = {
    { "MKeepsMAloneOn", RoutingSelector::mOnly, onM, false, RoutingSelector::mOnly },
    { "SAddsToM", RoutingSelector::mOnly, onRightS, false, RoutingSelector::mAndS },
    { "AltSGivesSAlone", RoutingSelector::mOnly, onLeftS, true, RoutingSelector::sOnly },
    { "AltMGivesMAlone", RoutingSelector::mAndS, onM, true, RoutingSelector::mOnly },
    { "MFromBothLeavesS", RoutingSelector::mAndS, onM, false, RoutingSelector::sOnly },
    { "SFromBothLeavesM", RoutingSelector::mAndS, onLeftS, false, RoutingSelector::mOnly },
    { "MAddsToS", RoutingSelector::sOnly, onM, false, RoutingSelector::mAndS },
    { "MFromPreGivesMAlone", RoutingSelector::pre, onM, false, RoutingSelector::mOnly },
    { "SFromPreGivesSAlone", RoutingSelector::pre, onRightS, false, RoutingSelector::sOnly },
    { "PreExcludesBoth", RoutingSelector::mAndS, onPre, false, RoutingSelector::pre },
    { "AltPreIsPre", RoutingSelector::sOnly, onPre, true, RoutingSelector::pre },
    { "TheDeadRingDoesNothing", RoutingSelector::sOnly, at (7.5f, 270.0f), false, RoutingSelector::sOnly },
    { "BeyondTheRingDoesNothing", RoutingSelector::sOnly, { 1.0f, 1.0f }, false, RoutingSelector::sOnly },
};

TEST_P (RoutingSelectorClick, FollowsTheCheckBoxRules)
{
    const auto& c = GetParam();
    selector.setRouting (c.from);

    // The alt modifier is passed only when the case asks for it.
    click (selector, c.where, c.alt ? juce::ModifierKeys::altModifier : 0);

    EXPECT_EQ (selector.getRouting(), c.expected);
}

// Each instance is named after its case, for example
// Cases/RoutingSelectorClick.FollowsTheCheckBoxRules/SAddsToM.
INSTANTIATE_TEST_SUITE_P (Cases, RoutingSelectorClick, ::testing::ValuesIn (clickCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (RoutingSelectorTest, ArrowsCycleThroughTheFourRoutings)
{
    selector.setRouting (RoutingSelector::pre);
    // Right steps forward through M, S, both, and then wraps to PRE. Left and down step back, and
    // up steps forward. Other keys are reported as unhandled.
    const int forward[] = { RoutingSelector::mOnly, RoutingSelector::sOnly, RoutingSelector::mAndS, RoutingSelector::pre };

    for (const auto expected : forward)
    {
        EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_EQ (selector.getRouting(), expected);
    }

    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (selector.getRouting(), RoutingSelector::mAndS);
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selector.getRouting(), RoutingSelector::sOnly);
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (selector.getRouting(), RoutingSelector::mAndS);
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress ('x')));
}

TEST_F (RoutingSelectorTest, ARoutingChangeIsAGestureOnTheSwitchThenOneOnTheChoice)
{
    selector.setRouting (RoutingSelector::pre);
    const auto before = undoSteps();
    GestureCounter switchGestures (parameter (ids::routing (1)));
    GestureCounter choiceGestures (parameter (ids::routingChoice (1)));

    // PRE to S turns the switch on and sets the choice, each in its own gesture. One click
    // therefore adds two undo steps.
    click (selector, onRightS); // PRE to S: both parameters change

    EXPECT_EQ (switchGestures.begins, 1);
    EXPECT_EQ (switchGestures.ends, 1);
    EXPECT_EQ (choiceGestures.begins, 1);
    EXPECT_EQ (choiceGestures.ends, 1);
    // Two gestures, so two undo steps for one click.
    EXPECT_EQ (undoSteps(), before + 2);

    click (selector, onPre); // to PRE: the switch alone
    EXPECT_EQ (switchGestures.begins, 2);
    EXPECT_EQ (choiceGestures.begins, 1);
    // Returning to PRE touches only the switch, so the choice still holds S, which is 1.
    EXPECT_FLOAT_EQ (plainValue (ids::routingChoice (1)), 1.0f); // the choice is kept for the way back
}

TEST_F (RoutingSelectorTest, TheCentreCallsTheOwnersActionByClickSpaceAndReturn)
{
    int calls = 0;
    selector.centreAction = [&calls]
    { ++calls; };

    click (selector, centre);
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // With shift or command held, space and return are refused, so the count stays at the click
    // plus two keys.
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (calls, 3);

    selector.centreAction = nullptr;
    click (selector, centre); // without an action: nothing
    // Even with no action set, space is still reported as handled.
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

TEST_F (RoutingSelectorTest, ADragIsNoClick)
{
    selector.setRouting (RoutingSelector::mOnly);

    // The release is built as the end of a drag. No routing change follows, even though both ends
    // lie on S.
    selector.mouseDown (makeMouseEvent (selector, onRightS, {}, 1, onRightS));
    selector.mouseUp (makeMouseEvent (selector, onRightS, {}, 1, onLeftS, true));

    EXPECT_EQ (selector.getRouting(), RoutingSelector::mOnly);
}

TEST_F (RoutingSelectorTest, HoverFollowsThePointerAndLeavesWithIt)
{
    selector.mouseMove (makeMouseEvent (selector, onM));
    // hoveredPart follows partAt of the pointer, and an exit resets it to noPart.
    EXPECT_EQ (selector.hoveredPart, RoutingSelector::mPart);
    selector.mouseMove (makeMouseEvent (selector, centre));
    EXPECT_EQ (selector.hoveredPart, RoutingSelector::centrePart);
    selector.mouseExit (makeMouseEvent (selector, { -5.0f, -5.0f }));
    EXPECT_EQ (selector.hoveredPart, RoutingSelector::noPart);
}

TEST_F (RoutingSelectorTest, LitSegmentsShowTheRoutingAndAlertTurnsSOrange)
{
    // A lit segment is fieldFill blended 55% toward the accent, and an unlit one takes the
    // palette's fixed unlit colour.
    const auto litFill = mw::ui::Palette::fieldFill.interpolatedWith (mw::ui::Palette::pink, 0.55f);
    const auto unlitFill = mw::ui::SiblingPalette::unlitSegment;
    // Inside each segment, away from its label and outline.
    const auto probe = [] (juce::Point<float> p)
    { return juce::Rectangle<int> (juce::roundToInt (p.x) - 1, juce::roundToInt (p.y) - 1, 3, 3); };
    // The probes are 3 by 3 pixel patches 10 units out and 20° off each segment's middle, so they
    // miss the labels and outlines.
    const auto mProbe = probe (at (10.0f, 250.0f));
    const auto sProbe = probe (at (10.0f, 20.0f));
    const auto preProbe = probe (at (10.0f, 70.0f));

    selector.setRouting (RoutingSelector::mOnly);
    auto image = paintAlone (selector);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, mProbe), litFill, 6));
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, sProbe), unlitFill, 6));
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, preProbe), unlitFill, 6));

    selector.setRouting (RoutingSelector::sOnly);
    selector.alert = true;
    image = paintAlone (selector);
    // With alert set, the lit S segment blends toward warning orange instead of pink.
    const auto alertFill = mw::ui::Palette::fieldFill.interpolatedWith (mw::ui::Palette::warningOrange, 0.55f);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, sProbe), alertFill, 6));

    // PRE lit: the other segments take the dim tint of the accent.
    selector.setRouting (RoutingSelector::pre);
    image = paintAlone (selector);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, preProbe), litFill, 6));
    // With PRE lit, M is not given the plain unlit colour but a 14% blend toward the accent.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, mProbe), mw::ui::Palette::fieldFill.interpolatedWith (mw::ui::Palette::pink, 0.14f), 6));
}
} // namespace
