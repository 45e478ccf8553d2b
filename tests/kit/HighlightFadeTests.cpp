#include "HighlightFade.h"
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::makeMouseEvent;

namespace
{
/** A component with a fade, and the fade stepped by hand: the test decides how much time passes. */
class HighlightFadeTest : public ::testing::Test
{
protected:
    HighlightFadeTest() { owner.setSize (50, 30); }

    void advance (double milliseconds) { fade.advanceTo (fade.getLastStepTime() + milliseconds); }

    juce::MouseEvent at (float x, float y) { return makeMouseEvent (owner, { x, y }); }

    juce::Component owner;
    mw::ui::HighlightFade fade { owner };
};

// Levels move at constant rates; a step may be off by the share of one 16 ms timer tick that the
// wall clock adds between the event and the first hand-made step.
constexpr float levelTolerance = 0.02f;

using HighlightFadeTimes = HighlightFadeTest;
using HighlightFadeEvents = HighlightFadeTest;
} // namespace

TEST_F (HighlightFadeTimes, HoverRisesOver120MillisecondsAndFallsOver200)
{
    fade.mouseEnter (at (10, 10));
    EXPECT_TRUE (fade.isFading());

    advance (60.0);
    EXPECT_NEAR (fade.hover, 0.5f, levelTolerance);
    advance (60.0);
    EXPECT_NEAR (fade.hover, 1.0f, levelTolerance);

    fade.mouseExit (at (60, 10));
    advance (100.0);
    EXPECT_NEAR (fade.hover, 0.5f, levelTolerance);
    advance (100.0);
    EXPECT_NEAR (fade.hover, 0.0f, levelTolerance);
}

TEST_F (HighlightFadeTimes, PressShowsAtOnceAndFadesOver180Milliseconds)
{
    fade.mouseDown (at (10, 10));
    EXPECT_FLOAT_EQ (fade.press, 1.0f);
    EXPECT_FLOAT_EQ (fade.getHighlightAmount(), 1.0f);

    fade.mouseUp (at (10, 10));
    advance (90.0);
    EXPECT_NEAR (fade.press, 0.5f, levelTolerance);
    advance (90.0);
    EXPECT_NEAR (fade.press, 0.0f, levelTolerance);
}

TEST_F (HighlightFadeTimes, AStallIsTakenAsATenthOfASecond)
{
    fade.mouseEnter (at (10, 10));
    advance (60.0);
    advance (60.0);
    ASSERT_FLOAT_EQ (fade.hover, 1.0f);

    fade.mouseExit (at (60, 10));
    advance (5000.0);

    // 100 ms of a 200 ms fade-out.
    EXPECT_NEAR (fade.hover, 0.5f, levelTolerance);
}

TEST_F (HighlightFadeTimes, StopsAfterAStepWithoutChange)
{
    fade.mouseEnter (at (10, 10));
    advance (100.0);
    advance (100.0);
    EXPECT_FLOAT_EQ (fade.hover, 1.0f);
    EXPECT_TRUE (fade.isFading());

    advance (16.0);
    EXPECT_FALSE (fade.isFading());
}

TEST_F (HighlightFadeEvents, MouseUpOutsideLetsTheHoverFall)
{
    fade.mouseEnter (at (10, 10));
    advance (60.0);
    fade.mouseDown (at (10, 10));

    fade.mouseUp (at (50, 10)); // x equal to the width lies outside
    const auto atRelease = fade.hover;
    advance (20.0);
    EXPECT_LT (fade.hover, atRelease);

    fade.mouseDown (at (10, 10));
    fade.mouseUp (at (49, 29));
    const auto atSecondRelease = fade.hover;
    advance (20.0);
    EXPECT_GT (fade.hover, atSecondRelease);
}

TEST_F (HighlightFadeEvents, ARejectingFilterNeverLightsTheOwner)
{
    fade.filter = [] (const juce::MouseEvent&)
    { return false; };

    fade.mouseEnter (at (10, 10));
    fade.mouseMove (at (12, 11));
    fade.mouseDown (at (14, 12));
    advance (100.0);

    EXPECT_FLOAT_EQ (fade.hover, 0.0f);
    EXPECT_FLOAT_EQ (fade.press, 0.0f);
    // The position is still tracked: painters read it whatever the filter says.
    EXPECT_EQ (fade.lastMousePosition, juce::Point<float> (14.0f, 12.0f));
}

//==============================================================================
namespace
{
struct AmountCase
{
    float hover, press, expected;
};

class HighlightAmount : public ::testing::TestWithParam<AmountCase>
{
};

const AmountCase amountCases[] = {
    { 0.0f, 0.0f, 0.0f },
    { 1.0f, 0.0f, 0.55f }, // a hover alone tops out at 0.55
    { 0.5f, 0.0f, 0.275f }, // s(0.5) = 0.5
    { 0.25f, 0.0f, 0.55f * 0.15625f }, // s(0.25) = 2.5 / 16
    { 0.0f, 1.0f, 1.0f },
    { 1.0f, 0.5f, 0.55f },
    { 0.5f, 0.75f, 0.84375f }, // s(0.75) = 1.5 * 9 / 16
};
} // namespace

TEST_P (HighlightAmount, IsTheLargerOfTheWeightedHoverAndThePress)
{
    const auto& c = GetParam();
    EXPECT_NEAR (mw::ui::highlightAmount (c.hover, c.press), c.expected, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, HighlightAmount, ::testing::ValuesIn (amountCases));
