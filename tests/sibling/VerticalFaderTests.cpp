/*
 * Tests the vertical fader on the mix parameter: parameterised drags, arrow keys, key filtering,
 * double-click reset and the painted bar. Each test checks the normalised value, and checks that
 * the host saw exactly one gesture begin and end per drag, key step or reset. The fixture's
 * GestureCounter watches the same parameter the fader drives, so its counts start at zero in every
 * test.
 */
#include "SiblingTestSupport.h"
#include "sibling/VerticalFader.h"

#include "Palette.h"

using mw::ui::VerticalFader;
using namespace siblingtest;

namespace
{
class VerticalFaderTest : public HostFixture
{
protected:
    VerticalFaderTest()
    {
        // At 14 x 200, every drag starts at x 7, the middle of the width, and y 180, near the
        // bottom.
        fader.setSize (14, 200);
    }

    float normalised() { return parameter (ids::mix).getValue(); }
    bool keyOn (int keyCode, juce::ModifierKeys mods = {}) { return fader.keyPressed (juce::KeyPress (keyCode, mods, 0)); }

    VerticalFader fader { parameter (ids::mix), mw::ui::Palette::sky, "Mix" };
    GestureCounter gestures { parameter (ids::mix) };
};

struct DragCase
{
    const char* name;
    float from; // normalised at mouse-down
    // Vertical mouse travel in pixels; negative is upward.
    float dy;
    bool shift;
    float expected;
};

std::ostream& operator<< (std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class VerticalFaderDrag : public VerticalFaderTest, public ::testing::WithParamInterface<DragCase>
{
};

// Without shift, 160 px sweeps the whole 0 to 1 range, so -160 from 0 reaches 1. Shift makes
// dragging four times slower: 160 px gives 0.25 and 640 px the full range. From 0.5, 400 px down
// would pass 0, and the value stops at 0.
const DragCase dragCases[] = {
    { "HundredSixtyUpSweepTheRange", 0.0f, -160.0f, false, 1.0f },
    { "WithShiftAQuarter", 0.0f, -160.0f, true, 0.25f },
    { "WithShiftSixHundredFortySweepTheRange", 0.0f, -640.0f, true, 1.0f },
    { "DownwardLowersAndStopsAtZero", 0.5f, 400.0f, false, 0.0f },
};

TEST_P (VerticalFaderDrag, MovesByTheDragAsOneGesture)
{
    const auto& c = GetParam();
    parameter (ids::mix).setValueNotifyingHost (c.from);
    const juce::ModifierKeys mods = c.shift ? juce::ModifierKeys::shiftModifier : 0;

    drag (fader, { 7.0f, 180.0f }, { 7.0f, 180.0f + c.dy }, mods);

    EXPECT_NEAR (normalised(), c.expected, 1.0e-5f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P (Cases, VerticalFaderDrag, ::testing::ValuesIn (dragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (VerticalFaderTest, UpAndDownStepTheValueEachAsOneGesture)
{
    parameter (ids::mix).setValueNotifyingHost (0.5f);

    EXPECT_TRUE (keyOn (juce::KeyPress::upKey));
    // Each unshifted arrow moves 0.01 of the normalised range: 0.5 up to 0.51, then two downs to
    // 0.49. Three presses give three gestures.
    EXPECT_NEAR (normalised(), 0.51f, 1.0e-5f);
    EXPECT_TRUE (keyOn (juce::KeyPress::downKey));
    EXPECT_TRUE (keyOn (juce::KeyPress::downKey));
    EXPECT_NEAR (normalised(), 0.49f, 1.0e-5f);

    EXPECT_EQ (gestures.begins, 3);
    EXPECT_EQ (gestures.ends, 3);
}

TEST_F (VerticalFaderTest, ShiftMakesTheKeyStepFiveTimesFiner)
{
    auto& amount = parameter (ids::amount); // continuous, so the fine step survives snapping
    VerticalFader fine (amount, mw::ui::Palette::sky, "Amount");
    amount.setValueNotifyingHost (0.5f);

    EXPECT_TRUE (fine.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));

    // A shifted step is 0.01 / 5 = 0.002, so 0.5 becomes 0.502.
    EXPECT_NEAR (amount.getValue(), 0.502f, 1.0e-5f);
}

TEST_F (VerticalFaderTest, SidewaysCommandAndOtherKeysArePassedOn)
{
    // Returning false leaves these keys to the parent, and none of them starts a gesture.
    EXPECT_FALSE (keyOn (juce::KeyPress::leftKey));
    EXPECT_FALSE (keyOn (juce::KeyPress::rightKey));
    EXPECT_FALSE (keyOn (juce::KeyPress::upKey, juce::ModifierKeys::commandModifier));
    EXPECT_FALSE (keyOn ('z'));
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (VerticalFaderTest, DoubleClickResetsToTheDefaultAsOneGesture)
{
    parameter (ids::mix).setValueNotifyingHost (0.2f);

    fader.mouseDoubleClick (makeMouseEvent (fader, { 7.0f, 100.0f }, {}, 2));

    // Mix's default in plain units is 1.0. The reset is one gesture and one undo step.
    EXPECT_FLOAT_EQ (plainValue (ids::mix), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (VerticalFaderTest, TheBarRisesWithTheValueAndNeedsMoreThanHalfAPixel)
{
    const auto colour = mw::ui::Palette::sky;
    fader.setSize (14, 12);

    // 0.08 of the 6 px travel is 0.48 px: no bar.
    parameter (ids::mix).setValueNotifyingHost (0.08f);
    const auto tiny = paintAlone (fader);
    EXPECT_FALSE (kittest::coloursNear (tiny.getPixelAt (7, 8), colour, 60));

    // At 106 px the same 6 px stays outside the travel, which leaves 100 px.
    fader.setSize (14, 106);
    parameter (ids::mix).setValueNotifyingHost (0.5f);
    const auto half = paintAlone (fader);

    // The bar spans from 3 px above the bottom to half the 100 px travel.
    EXPECT_TRUE (kittest::coloursNear (half.getPixelAt (7, 90), colour, 8));
    // The bar's top is near 103 - 50 = 53, so row 56 is inside the bar and row 40 is above it.
    EXPECT_TRUE (kittest::coloursNear (half.getPixelAt (7, 56), colour, 8));
    EXPECT_FALSE (kittest::coloursNear (half.getPixelAt (7, 40), colour, 60));
}
} // namespace
