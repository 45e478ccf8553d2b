/*
 * Tests for ParamToggle, each built on a real processor's parameter, plus the free function
 * drawLinkGlyph. Clicks go through clickButton, and each test then checks the toggle state, the
 * stored value, the begin and end counts from a GestureCounter listener, and the undo steps in the
 * fixture's history. The pixel tests paint the control alone through render and read single
 * channels or pixels, so they depend on the layout sizes each test sets first.
 */
#include "GestureCounter.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "Palette.h"
#include "ParamToggle.h"

#include <gtest/gtest.h>

using kittest::GestureCounter;
namespace ids = qm::ParameterIds;

namespace
{
using mw::ui::Palette;

// The one accent colour passed to every toggle here, the limiter ones included; the lamp colours
// checked below come from the palette, not from this value.
const juce::Colour soloColour = Palette::amber;

using testsupport::clickButton;

// Every image test in this file paints through this helper, so they all share the same paintAlone
// options.
juce::Image render (juce::Component& c)
{
    return kittest::paintAlone (c, false);
}

using ParamToggleTest = kittest::ProcessorFixture;

TEST_F (ParamToggleTest, EveryClickIsOneGestureAndOneUndoStep)
{
    mw::ui::ParamToggle toggle (parameter (ids::solo[0]), "S", "Solo band 1", 0, soloColour);
    toggle.setSize (24, 18);
    GestureCounter gestures (parameter (ids::solo[0]));

    EXPECT_FALSE (toggle.getWantsKeyboardFocus());
    EXPECT_EQ (toggle.getTitle(), "Solo band 1");

    // Each click must make exactly one begin and end pair and one undo step, so after the second
    // click every count stands at 2.
    clickButton (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (plainValue (ids::solo[0]), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);

    clickButton (toggle);
    EXPECT_EQ (plainValue (ids::solo[0]), 0.0f);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (undoSteps(), 2u);

    // Changes made elsewhere reach the button without a gesture of its own.
    ASSERT_TRUE (history.undo());
    // Undoing the second click brings the value back to 1, and the button shows it as on while
    // begins stays at 2.
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (gestures.begins, 2);
}

TEST_F (ParamToggleTest, HalfwayShowsAsOnAndAClickTurnsItOff)
{
    mw::ui::ParamToggle toggle (parameter (ids::limiter), "LIMIT", "Output limiter", 2, soloColour);
    // A normalised 0.5, set without a gesture, already shows as on; the click then writes 0 rather
    // than 1.
    parameter (ids::limiter).setValueNotifyingHost (0.5f);
    EXPECT_TRUE (toggle.getToggleState());

    clickButton (toggle);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (parameter (ids::limiter).getValue(), 0.0f);
}

TEST_F (ParamToggleTest, DisabledTextIsDrawnAtHalfAlpha)
{
    // The green channel of this fill is taken off each pixel, so only text brighter than the
    // background counts.
    const auto offFill = Palette::fieldFill;

    // The brightest text pixel over the fill, as a share of the full text colour.
    const auto textStrength = [&] (const juce::Image& image)
    {
        int level = 0;
        // The scan leaves out 3 rows and 4 columns at each border and measures only the interior.
        for (int y = 3; y < image.getHeight() - 3; ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                level = std::max (level, image.getPixelAt (x, y).getGreen() - offFill.getGreen());
        return static_cast<float> (level);
    };

    // Each of the six styles, 0 to 5, must pass both checks, with the second text set in every
    // one.
    for (int style = 0; style <= 5; ++style)
    {
        mw::ui::ParamToggle toggle (parameter (ids::mute[1]), "MUTE", "Mute band 2", style, soloColour);
        toggle.secondText = "2";
        toggle.setSize (70, 22);

        const auto enabled = textStrength (render (toggle));
        toggle.setEnabled (false);
        const auto disabled = textStrength (render (toggle));

        // Text must rise more than 100 green levels above the fill for the ratio to mean anything;
        // the disabled text must then fall between 0.46 and 0.54 of it.
        ASSERT_GT (enabled, 100.0f) << "style " << style;
        EXPECT_NEAR (disabled / enabled, 0.5f, 0.04f) << "style " << style;
    }
}

struct LampCase
{
    bool on;
    bool alert;
    juce::Colour lamp;
};

class LimiterLampTest : public kittest::ProcessorFixture, public ::testing::WithParamInterface<LampCase>
{
};

TEST_P (LimiterLampTest, LampShowsTheStateAndTheAlert)
{
    const auto& c = GetParam();
    mw::ui::ParamToggle toggle (parameter (ids::limiter), "LIMIT", "Output limiter", 2, soloColour);
    toggle.setSize (70, 24);
    setPlainValue (ids::limiter, c.on ? 1.0f : 0.0f);
    toggle.alert = c.alert;

    // The 6-pixel lamp disc lies at (7.5, 9) in a 24-pixel pill.
    EXPECT_TRUE (kittest::coloursNear (render (toggle).getPixelAt (10, 11), c.lamp, 1));
}

// Green when on, red when on with the alert, and lampOff whenever the parameter is off, whether or
// not the alert is set.
INSTANTIATE_TEST_SUITE_P (Pill,
                          LimiterLampTest,
                          ::testing::Values (LampCase { true, false, Palette::ledGreen },
                                             LampCase { true, true, Palette::meterRed },
                                             LampCase { false, false, Palette::lampOff },
                                             LampCase { false, true, Palette::lampOff }));

TEST (LinkGlyph, TwoOpenBowsJoinedByABar)
{
    auto image = kittest::makeImage (60, 30);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // Draws the glyph centred at (30, 15) at scale 2 in white, so any nonzero alpha is glyph.
        mw::ui::drawLinkGlyph (g, 30.0f, 15.0f, 2.0f);
    }

    // 12 by 6 units at scale 2: x from 18 to 42, y from 9 to 21, plus the stroke.
    EXPECT_GT (kittest::maximumAlpha (image, { 29, 14, 2, 2 }), 200); // the bar
    EXPECT_GT (kittest::maximumAlpha (image, { 17, 14, 2, 2 }), 200); // the far side of the left bow
    EXPECT_GT (kittest::maximumAlpha (image, { 41, 14, 2, 2 }), 200); // the far side of the right bow
    // The strip above the bar, between the two bows, stays empty.
    EXPECT_EQ (kittest::maximumAlpha (image, { 29, 7, 2, 4 }), 0); // the gap between the bows
    // Nothing is drawn left of x 15 or right of x 45, which bounds the glyph's width on both
    // sides.
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 0, 15, 30 }), 0);
    EXPECT_EQ (kittest::maximumAlpha (image, { 45, 0, 15, 30 }), 0);
}
} // namespace
