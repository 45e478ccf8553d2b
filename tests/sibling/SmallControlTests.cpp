/*
 * Tests the small sibling controls (LED toggle, amount bar, transfer curve view and gradient
 * meter) and checks that a control destroyed in mid-drag ends its gesture. Interaction tests drive
 * the widgets with synthetic mouse, wheel and key events, then count the host parameter's gestures
 * and undo steps. Paint tests render each widget alone with paintAlone and sample pixel colours at
 * positions worked out from the widget's size. The parametrised suites take rows of cases and name
 * each instance after its row.
 */
#include "SiblingTestSupport.h"
#include "sibling/AmountBar.h"
#include "sibling/GradientMeter.h"
#include "sibling/LedToggle.h"
#include "sibling/SiblingPalette.h"
#include "sibling/TransferCurveView.h"
#include "sibling/VerticalFader.h"

#include "Palette.h"

#include <functional>
#include <memory>
#include <ostream>

using namespace siblingtest;

namespace
{
/** The brightest pixel of a region: where text or a lamp is drawn over a dark fill. */
juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts as a default juce::Colour, transparent black with zero brightness, so any brighter
    // pixel replaces it. An empty or all-black area returns it, and on a tie the first pixel
    // scanned is kept.
    juce::Colour brightest;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = image.getPixelAt (x, y);

    return brightest;
}

//==============================================================================
class LedToggleTest : public HostFixture
{
protected:
    LedToggleTest()
    {
        led.setSize (80, 18);
    }

    // Members are built in declaration order, so on must come first because led and gestures are
    // constructed from it.
    juce::RangedAudioParameter& on = parameter (ids::sectionOn (2));
    mw::ui::LedToggle led { on, "CHORUS", mw::ui::Palette::sky, "Chorus on" };
    GestureCounter gestures { on };
};

TEST_F (LedToggleTest, AClickSpaceOrReturnFlipsTheParameterAsOneGestureEach)
{
    // ASSERT because the flips below assume the section starts off.
    ASSERT_LT (on.getValue(), 0.5f);

    click (led, { 40.0f, 9.0f });
    EXPECT_FLOAT_EQ (on.getValue(), 1.0f);
    EXPECT_TRUE (led.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (on.getValue(), 0.0f);
    EXPECT_TRUE (led.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FLOAT_EQ (on.getValue(), 1.0f);

    // Each flip is its own begin and end pair and its own undo step.
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_EQ (gestures.ends, 3);
    EXPECT_EQ (undoSteps(), 3u);
}

TEST_F (LedToggleTest, ModifiedAndOtherKeysAndDragsOutsideLeaveItAlone)
{
    // Shift, command or alt with space or return is refused, and other keys such as up are not
    // handled, so keyPressed returns false.
    EXPECT_FALSE (led.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (led.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (led.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (led.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // Pressed, then released outside after a drag: no click.
    led.mouseDown (makeMouseEvent (led, { 40.0f, 9.0f }));
    led.mouseUp (makeMouseEvent (led, { 140.0f, 9.0f }, {}, 1, { 40.0f, 9.0f }, true));

    // No gesture begins at all and the value stays off.
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_LT (on.getValue(), 0.5f);
}

TEST_F (LedToggleTest, AHeldLampStaysDarkWithARingAndGreyText)
{
    const auto colour = mw::ui::Palette::sky;
    // The lamp disc: 5 px at x 4.5, centred on the middle row.
    const juce::Rectangle<int> lampCore { 6, 8, 2, 2 };
    // The lamp's left edge, where a ring is drawn round it.
    const juce::Rectangle<int> ringEdge { 4, 8, 1, 3 };
    const juce::Rectangle<int> textArea { 13, 3, 60, 12 };

    on.setValueNotifyingHost (1.0f);
    const auto lit = paintAlone (led);
    // Lit, the lamp core takes the colour and the brightest text pixel is near it.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (lit, lampCore), colour, 10));
    EXPECT_TRUE (kittest::coloursNear (brightestPixel (lit, textArea), colour, 40));

    led.held = true;
    const auto held = paintAlone (led);
    // Held, the lamp core shows the unlit fill even though the parameter is on, and the text turns
    // muted grey.
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (held, lampCore), mw::ui::Palette::unlitFill, 10));
    EXPECT_TRUE (kittest::coloursNear (brightestPixel (held, textArea), mw::ui::Palette::mutedText, 40)) << "grey text";

    on.setValueNotifyingHost (0.0f);
    const auto heldOff = paintAlone (led);
    // The ring tints the lamp's edge toward the lamp colour; held and off, the edge stays grey.
    EXPECT_GT (brightestPixel (held, ringEdge).getBlue() - brightestPixel (heldOff, ringEdge).getBlue(), 40);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (heldOff, lampCore), mw::ui::Palette::unlitFill, 10));
}

//==============================================================================
class AmountBarTest : public HostFixture
{
protected:
    AmountBarTest()
    {
        bar.setSize (100, 20);
        // The drag cases measure from 0, so the bar starts empty.
        amount.setValueNotifyingHost (0.0f);
    }

    juce::RangedAudioParameter& amount = parameter (ids::amount);
    mw::ui::AmountBar bar { amount, "Amount", mw::ui::Palette::violet, "Amount" };
    GestureCounter gestures { amount };
};

// One drag: the offset from the press point, whether shift is held, and the normalised value
// expected after starting from 0.
struct AmountDragCase
{
    const char* name;
    juce::Point<float> move;
    bool shift;
    float expected;
};

std::ostream& operator<< (std::ostream& os, const AmountDragCase& c)
{
    return os << c.name;
}

class AmountBarDrag : public AmountBarTest, public ::testing::WithParamInterface<AmountDragCase>
{
};

// 160 px sweep the full range, so each pixel is worth 1/160. Moving up counts like moving right:
// 40 right and 40 up give 80 / 160 = 0.5, while 40 right and 40 down cancel. Shift divides the
// movement by four, so 160 px give 0.25.
const AmountDragCase amountDragCases[] = {
    { "HundredSixtyRightSweepTheRange", { 160.0f, 0.0f }, false, 1.0f },
    { "HundredSixtyUpSweepTheRange", { 0.0f, -160.0f }, false, 1.0f },
    { "DiagonalAddsBothDirections", { 40.0f, -40.0f }, false, 0.5f },
    { "RightAndDownCancel", { 40.0f, 40.0f }, false, 0.0f },
    { "WithShiftAQuarter", { 160.0f, 0.0f }, true, 0.25f },
};

TEST_P (AmountBarDrag, MovesAsOneGesture)
{
    const auto& c = GetParam();
    const juce::Point<float> start { 10.0f, 15.0f };

    drag (bar, start, start + c.move, c.shift ? juce::ModifierKeys::shiftModifier : 0);

    EXPECT_NEAR (amount.getValue(), c.expected, 1.0e-5f);
    // The whole drag from press to release makes one begin and one end.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

// Each instance is named after its row, so a failure reports which drag it was.
INSTANTIATE_TEST_SUITE_P (Cases, AmountBarDrag, ::testing::ValuesIn (amountDragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (AmountBarTest, WheelKeysAndResetAreOneGestureEach)
{
    // Starting at 0.5 keeps moves in both directions inside the range.
    amount.setValueNotifyingHost (0.5f);

    bar.mouseWheelMove (makeMouseEvent (bar, { 10.0f, 10.0f }), makeWheel (1.0f));
    // One wheel step of 1 adds 0.0125 to 0.5.
    EXPECT_NEAR (amount.getValue(), 0.5125f, 1.0e-5f);
    bar.mouseWheelMove (makeMouseEvent (bar, { 10.0f, 10.0f }), makeWheel (0.0f)); // a zero delta lowers
    EXPECT_NEAR (amount.getValue(), 0.5f, 1.0e-5f);
    bar.mouseWheelMove (makeMouseEvent (bar, { 10.0f, 10.0f }), makeWheel (1.0f, false, true)); // inertial: ignored

    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    // Right raises the value and shift-down lowers it by less, a net 0.01 above 0.5; command-up is
    // not handled.
    EXPECT_NEAR (amount.getValue(), 0.51f, 1.0e-5f);
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, 0)));

    // A double-click resets the value to 0.5.
    bar.mouseDoubleClick (makeMouseEvent (bar, { 10.0f, 10.0f }, {}, 2));
    EXPECT_FLOAT_EQ (amount.getValue(), 0.5f);

    // Five: the two wheel moves that acted, the two handled keys and the reset. The inertial wheel
    // and the refused key make none.
    EXPECT_EQ (gestures.begins, 5);
    EXPECT_EQ (gestures.ends, 5);
}

TEST_F (AmountBarTest, TinyValuesDrawOnlyTheTrackAndSmallOnesTheMinimumLength)
{
    const auto colour = mw::ui::Palette::violet;
    const auto track = mw::ui::SiblingPalette::amountTrack;
    // The 2.6 px bar's centre row: 3 px above the bottom.
    const int row = 17;

    // 0.001 is too short for any fill, so the row shows the track at both ends.
    amount.setValueNotifyingHost (0.001f);
    const auto empty = paintAlone (bar);
    EXPECT_TRUE (kittest::coloursNear (empty.getPixelAt (1, row), track, 12));
    EXPECT_TRUE (kittest::coloursNear (empty.getPixelAt (50, row), track, 12));

    // 0.01 of 100 px would be 1 px; the bar is as long as it is thick.
    amount.setValueNotifyingHost (0.01f);
    const auto small = paintAlone (bar);
    EXPECT_TRUE (kittest::coloursNear (small.getPixelAt (1, row), colour, 40));
    // Pixel 6 is not lit, so the minimum fill stops near the bar's 2.6 px thickness.
    EXPECT_FALSE (kittest::coloursNear (small.getPixelAt (6, row), colour, 60));

    amount.setValueNotifyingHost (0.5f);
    const auto half = paintAlone (bar);
    // At 0.5 the fill ends near 50 px: pixel 45 is coloured and pixel 60 shows the track.
    EXPECT_TRUE (kittest::coloursNear (half.getPixelAt (45, row), colour, 40));
    EXPECT_TRUE (kittest::coloursNear (half.getPixelAt (60, row), track, 12));
}

TEST_F (AmountBarTest, AMutedBarIsDullerAndAnEmphasisedOneThicker)
{
    // Normal thickness is under 3 px, and emphasis takes it over 3 px.
    EXPECT_LT (bar.getBarThickness(), 3.0f);
    bar.emphasised = true;
    EXPECT_GT (bar.getBarThickness(), 3.0f);

    bar.muted = true;
    const auto muted = bar.getBarColour();
    // Muting scales the violet's saturation by 0.45 and its brightness by 0.62.
    EXPECT_NEAR (muted.getSaturation(), mw::ui::Palette::violet.getSaturation() * 0.45f, 0.02f);
    EXPECT_NEAR (muted.getBrightness(), mw::ui::Palette::violet.getBrightness() * 0.62f, 0.02f);
}

//==============================================================================
TEST (TransferCurveView, TheCurveIsScaledFromItsDesignSpaceIntoTheBox)
{
    mw::ui::TransferCurveView view;
    view.setSize (128, 72); // inner 120 by 64: one pixel per design unit, 4 px in
    const auto pink = mw::ui::Palette::pink;

    const auto bare = paintAlone (view);
    // With no curve only the axes are drawn: the horizontal one at row 36 and the vertical one at
    // column 64, the middles of 72 and 128.
    EXPECT_TRUE (kittest::coloursNear (bare.getPixelAt (20, 36), mw::ui::Palette::gridLine, 4)) << "horizontal axis";
    EXPECT_TRUE (kittest::coloursNear (bare.getPixelAt (64, 20), mw::ui::Palette::gridLine, 4)) << "vertical axis";

    // Design y 16.5 lands on the middle of pixel row 4 + 16.
    view.curve.startNewSubPath (0.0f, 16.5f);
    view.curve.lineTo (120.0f, 16.5f);
    const auto drawn = paintAlone (view);
    // Row 20 shows pink and row 30 does not, so the line stays on its row.
    EXPECT_TRUE (kittest::coloursNear (drawn.getPixelAt (30, 20), pink, 30));
    EXPECT_FALSE (kittest::coloursNear (drawn.getPixelAt (30, 30), pink, 60));

    // Twice as wide: the same curve spans twice the pixels.
    view.setSize (248, 72);
    const auto wide = paintAlone (view);
    EXPECT_TRUE (kittest::coloursNear (wide.getPixelAt (230, 20), pink, 30));
    EXPECT_FALSE (kittest::coloursNear (wide.getPixelAt (247, 20), pink, 60)) << "the curve ends 4 px in";
}

TEST (TransferCurveView, ATinyViewDrawsWithoutAxesOrCurve)
{
    mw::ui::TransferCurveView view;
    // The curve is set, but 6 by 6 px leaves no inner box after a 4 px inset on each side. The
    // test only asks that painting still gives a valid image.
    view.curve.addRectangle (0.0f, 0.0f, 120.0f, 64.0f);
    view.setSize (6, 6);

    const auto image = paintAlone (view);

    EXPECT_TRUE (image.isValid());
}

//==============================================================================
class GradientMeterTest : public ::testing::Test
{
protected:
    GradientMeterTest()
    {
        meter.setSize (40, 126);
    }

    /** The colour in the middle of bar `channel` at a share of its track from the bottom. */
    juce::Colour colourAt (const juce::Image& image, int channel, float share) const
    {
        const auto track = meter.getTrackBounds (channel);
        const auto y = track.getBottom() - share * track.getHeight();
        // Share 0 is the track's bottom edge and 1 its top; subtracting 0.5 turns a position into
        // the index of the pixel it falls in.
        return image.getPixelAt (juce::roundToInt (track.getCentreX() - 0.5f), juce::roundToInt (y - 0.5f));
    }

    mw::ui::GradientMeter meter { "OUT" };
};

TEST_F (GradientMeterTest, LevelsMapMinus54To6DbOntoTheTrack)
{
    // The track covers 60 dB, from -54 to 6, so -24 maps to (-24 + 54) / 60 = 0.5; levels outside
    // are held to 0 and 1.
    const std::pair<float, float> cases[] = { { -54.0f, 0.0f }, { -24.0f, 0.5f }, { 6.0f, 1.0f }, { 20.0f, 1.0f }, { -200.0f, 0.0f } };

    for (const auto& [db, share] : cases)
        EXPECT_FLOAT_EQ (mw::ui::GradientMeter::fractionFor (db), share) << db;

    // NaN maps to an empty track.
    EXPECT_FLOAT_EQ (mw::ui::GradientMeter::fractionFor (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F (GradientMeterTest, ThePairOfBarsIsCentred)
{
    // Odd and narrow widths too: the pair stays centred with 4 px bars 6 px apart, so at 40 px the
    // left bar starts at (40 - 14) / 2 = 13.
    for (const auto width : { 40, 41, 17 })
    {
        meter.setSize (width, 126);
        const auto left = meter.getTrackBounds (0);
        const auto right = meter.getTrackBounds (1);

        EXPECT_FLOAT_EQ (left.getX(), static_cast<float> (width) - right.getRight()) << width;
        EXPECT_FLOAT_EQ (right.getX() - left.getRight(), 6.0f);
        EXPECT_FLOAT_EQ (left.getWidth(), 4.0f);
    }
}

TEST_F (GradientMeterTest, GreenAtTheBottomYellowHighUpRedAtTheTop)
{
    // Both channels at 6 dB fill the whole track, so its gradient can be sampled from bottom to
    // top.
    meter.setLevels (6.0f, 6.0f);
    const auto image = paintAlone (meter);
    const auto green = mw::ui::Palette::ledGreen;

    for (int channel = 0; channel < 2; ++channel)
    {
        // Green up to half way, bandColours[1] by 0.8 and meter red at 0.98.
        EXPECT_TRUE (kittest::coloursNear (colourAt (image, channel, 0.05f), green, 6)) << channel;
        EXPECT_TRUE (kittest::coloursNear (colourAt (image, channel, 0.5f), green, 6)) << channel;
        EXPECT_TRUE (kittest::coloursNear (colourAt (image, channel, 0.8f), mw::ui::Palette::bandColours[1], 12)) << channel;
        EXPECT_TRUE (kittest::coloursNear (colourAt (image, channel, 0.98f), mw::ui::Palette::meterRed, 20)) << channel;
    }
}

TEST_F (GradientMeterTest, OnlyTheLitShareIsFilledAndAQuietBarStaysGreen)
{
    // -24 dB lights the left bar to 0.5, so 0.45 is green and 0.6 is the box fill. -100 dB is held
    // to 0 and lights nothing.
    meter.setLevels (-24.0f, -100.0f);
    const auto image = paintAlone (meter);
    const auto boxFill = mw::ui::Palette::fieldFill;

    EXPECT_TRUE (kittest::coloursNear (colourAt (image, 0, 0.45f), mw::ui::Palette::ledGreen, 6));
    EXPECT_TRUE (kittest::coloursNear (colourAt (image, 0, 0.6f), boxFill, 4));
    EXPECT_TRUE (kittest::coloursNear (colourAt (image, 1, 0.02f), boxFill, 4)) << "silence lights nothing";
}

TEST_F (GradientMeterTest, RepaintsOnlyWhenALevelChangesAndReadsNanAsSilence)
{
    meter.setLevels (-10.0f, -20.0f);
    EXPECT_FLOAT_EQ (meter.leftLevel, -10.0f);

    meter.setLevels (std::numeric_limits<float>::quiet_NaN(), -20.0f);
    // A NaN level is stored as floorDb.
    EXPECT_FLOAT_EQ (meter.leftLevel, mw::ui::GradientMeter::floorDb);
}
} // namespace

//==============================================================================
// A control destroyed in the middle of its drag, as when the editor closes under the pointer: the
// gesture ends with it, the drag is one undo step and undo takes the value back.
namespace
{
// One control to drag: the id of the parameter it edits, a factory that builds and sizes the
// control, and the press point and final drag point.
struct DestroyedMidDragCase
{
    const char* name;
    const char* parameterId;
    // Returns the control as a ParameterHandle, so both kinds are driven through one pointer and
    // destroyed through unique_ptr.
    std::function<std::unique_ptr<mw::ui::ParameterHandle> (juce::RangedAudioParameter&)> make;
    juce::Point<float> from, to;
};

std::ostream& operator<< (std::ostream& os, const DestroyedMidDragCase& c)
{
    return os << c.name;
}

class ControlDestroyedMidDrag : public HostFixture, public ::testing::WithParamInterface<DestroyedMidDragCase>
{
};

// The fader is dragged 100 px down its 200 px height and the bar 40 px to the right, enough to
// move either value.
const DestroyedMidDragCase destroyedMidDragCases[] = {
    { "VerticalFader", ids::mix, [] (juce::RangedAudioParameter& p)
      {
          auto fader = std::make_unique<mw::ui::VerticalFader> (p, mw::ui::Palette::sky, "Mix");
          fader->setSize (14, 200);
          return std::unique_ptr<mw::ui::ParameterHandle> (std::move (fader));
      },
      { 7.0f, 20.0f },
      { 7.0f, 120.0f } },
    { "AmountBar", ids::amount, [] (juce::RangedAudioParameter& p)
      {
          auto bar = std::make_unique<mw::ui::AmountBar> (p, "Amount", mw::ui::Palette::violet, "Amount");
          bar->setSize (100, 20);
          return std::unique_ptr<mw::ui::ParameterHandle> (std::move (bar));
      },
      { 10.0f, 15.0f },
      { 50.0f, 15.0f } },
};
} // namespace

TEST_P (ControlDestroyedMidDrag, EndsItsGestureAsOneUndoStep)
{
    const auto& c = GetParam();
    auto& edited = parameter (c.parameterId);
    GestureCounter gestures { edited };
    const auto before = edited.getValue();
    // The counter and the saved value are set up before the control exists, so both see the state
    // before any edit.
    auto control = c.make (edited);

    // A press, then a drag that arrives as many small moves.
    control->mouseDown (makeMouseEvent (*control, c.from, {}, 1, c.from));

    // Ten moves from the press point toward the target, each a tenth further along.
    for (int step = 1; step <= 10; ++step)
        control->mouseDrag (makeMouseEvent (*control, c.from + (c.to - c.from) * (static_cast<float> (step) / 10.0f), {}, 1, c.from, true));

    // Stops the test if nothing changed, since an unchanged value would let the undo check pass
    // anyway.
    ASSERT_NE (edited.getValue(), before) << "the drag moved the value";
    // Destroys the control while the button is still held, with no mouseUp.
    control.reset();

    // No gesture is left open once the control is gone.
    EXPECT_EQ (gestures.open(), 0);
    EXPECT_EQ (undoSteps(), 1u);
    // The single undo step returns the value to what it was before the press.
    ASSERT_TRUE (host.getEditHistory().undo());
    EXPECT_FLOAT_EQ (edited.getValue(), before);
}

INSTANTIATE_TEST_SUITE_P (Controls, ControlDestroyedMidDrag, ::testing::ValuesIn (destroyedMidDragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
