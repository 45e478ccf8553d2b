/*
 * Checks the segmented choice control against a live parameter from the processor fixture. A press
 * maps its position along the control to a segment and sets the parameter inside one begin/end
 * gesture. Values outside the segment range show the nearest end segment, and read-only mode
 * ignores every input path and paints in greys. Images come from painting the whole component into
 * a fresh image and sampling pixels. The last case tests mutedShade on its own, with no fixture.
 */
#include "GestureCounter.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "Palette.h"
#include "Segmented.h"

#include <gtest/gtest.h>

using kittest::GestureCounter;
using kittest::makeMouseEvent;
namespace ids = qm::ParameterIds;

namespace
{
using mw::ui::Palette;

// Passed to every Segmented here, so the read-only check can compare the selected fill against it.
const juce::Colour choiceColour = Palette::cyan;

class SegmentedTest : public kittest::ProcessorFixture
{
protected:
    /** The crossover-quality choice as the control strip makes it: two segments, 150 by 20. */
    std::unique_ptr<mw::ui::Segmented> makeQualityChoice()
    {
        // Segment indices 0 and 1 become the plain values 0 and 1 of crossoverHQ, which the hit
        // cases compare directly.
        auto choice = std::make_unique<mw::ui::Segmented> (parameter (ids::crossoverHQ), juce::StringArray { "STD", "HQ" }, choiceColour, "Crossover quality");
        choice->setSize (150, 20);
        return choice;
    }

    // Paints the component and its children into an image of its own size so single pixels can be
    // sampled.
    juce::Image render (juce::Component& c)
    {
        auto image = kittest::makeImage (c.getWidth(), c.getHeight());
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
};

// One press position along the 150-pixel control and the segment it must select.
struct HitCase
{
    float x;
    int segment;
};

class SegmentedHitTest : public SegmentedTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P (SegmentedHitTest, ClickPicksTheSegmentUnderTheMouseAsOneGesture)
{
    const auto& c = GetParam();
    auto choice = makeQualityChoice();
    GestureCounter gestures (parameter (ids::crossoverHQ));

    // y 10 is the vertical middle of the 20-pixel strip, so only x decides the segment.
    choice->mouseDown (makeMouseEvent (*choice, { c.x, 10.0f }));

    EXPECT_EQ (plainValue (ids::crossoverHQ), static_cast<float> (c.segment));
    EXPECT_EQ (choice->getSelectedIndex(), c.segment);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The parameter starts at 0, so choosing segment 0 changes nothing and leaves no undo step,
    // while segment 1 leaves exactly one.
    EXPECT_EQ (undoSteps(), c.segment == 0 ? 0u : 1u);
}

// Two segments of 75 pixels: the boundary belongs to the right one; clicks outside clamp.
INSTANTIATE_TEST_SUITE_P (TwoLabels150Wide,
                          SegmentedHitTest,
                          ::testing::Values (HitCase { 0.0f, 0 },
                                             HitCase { 74.9f, 0 },
                                             HitCase { 75.0f, 1 },
                                             HitCase { 149.9f, 1 },
                                             HitCase { -8.0f, 0 },
                                             HitCase { 400.0f, 1 }));

TEST_F (SegmentedTest, ClickOnTheSelectedSegmentStillSendsACompleteGesture)
{
    auto choice = makeQualityChoice();
    // Set before the counter exists, so only the click's own gesture is counted.
    setPlainValue (ids::crossoverHQ, 1.0f);
    ASSERT_EQ (choice->getSelectedIndex(), 1);
    GestureCounter gestures (parameter (ids::crossoverHQ));

    choice->mouseDown (makeMouseEvent (*choice, { 120.0f, 10.0f }));

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The counter still sees one value change although the value stays at 1.
    EXPECT_EQ (gestures.valueChanges, 1);
    EXPECT_EQ (plainValue (ids::crossoverHQ), 1.0f);
}

TEST_F (SegmentedTest, ValuesBeyondEitherEndShowTheNearestSegment)
{
    // Three segments for the values 2, 3 and 4 of a parameter that runs from 0 to 500.
    mw::ui::Segmented choice (parameter (ids::sourceMonoBelow), { "A", "B", "C" }, choiceColour, "Choice");
    // With offset 2, index 0 stands for plain value 2, so the three segments cover 2, 3 and 4.
    choice.indexOffset = 2;
    // Vertical stacks the segments in the 90-pixel column, 30 pixels each.
    choice.vertical = true;
    choice.setSize (30, 90);

    const struct
    {
        float value;
        int shown;
    } cases[] { { 0.0f, 0 }, { 2.0f, 0 }, { 3.0f, 1 }, { 4.0f, 2 }, { 5.0f, 2 }, { 500.0f, 2 } };

    for (const auto& c : cases)
    {
        setPlainValue (ids::sourceMonoBelow, c.value);
        EXPECT_EQ (choice.getSelectedIndex(), c.shown) << "value " << c.value;
    }

    // A click and setSelectedIndex add the offset; a column is hit along its height.
    choice.mouseDown (makeMouseEvent (choice, { 15.0f, 31.0f }));
    // y 31 falls in the second 30-pixel row: index 1 plus offset 2 gives 3.
    EXPECT_EQ (plainValue (ids::sourceMonoBelow), 3.0f);
    // Index 7 clamps to the last segment, 2, giving 4; below, -3 clamps to 0, giving 2.
    choice.setSelectedIndex (7);
    EXPECT_EQ (plainValue (ids::sourceMonoBelow), 4.0f);
    choice.setSelectedIndex (-3);
    EXPECT_EQ (plainValue (ids::sourceMonoBelow), 2.0f);
}

TEST_F (SegmentedTest, ReadOnlyIgnoresClicksNeverLightsAndDrawsInGrey)
{
    auto choice = makeQualityChoice();
    // Rendered before readOnly is set, as the baseline for the pixel comparisons.
    const auto normal = render (*choice);

    choice->readOnly = true;
    GestureCounter gestures (parameter (ids::crossoverHQ));
    const auto click = makeMouseEvent (*choice, { 120.0f, 10.0f });
    // The highlight is driven directly, so a zero highlight amount shows that read-only also
    // blocks the hover and press paths.
    choice->highlight.mouseEnter (click);
    choice->highlight.mouseDown (click);
    choice->mouseDown (click);
    choice->setSelectedIndex (1);

    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (plainValue (ids::crossoverHQ), 0.0f);
    EXPECT_EQ (choice->highlight.getHighlightAmount(), 0.0f);

    const auto readOnly = render (*choice);

    // The selected segment's fill, left of its centred label.
    EXPECT_TRUE (kittest::coloursNear (normal.getPixelAt (6, 10), choiceColour, 2));
    // Pixel (6, 10) lies in the left segment, which is selected because the value is still 0.
    EXPECT_TRUE (kittest::coloursNear (readOnly.getPixelAt (6, 10), Palette::unlitFill, 2));

    // The other segment's label: bright grey normally, dark grey when read-only.
    const juce::Rectangle<int> otherLabel (76, 2, 73, 16);
    // Largest green channel in the area, used as a brightness measure for the grey label text.
    const auto brightest = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int level = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                level = std::max (level, static_cast<int> (image.getPixelAt (x, y).getGreen()));
        return level;
    };
    EXPECT_GT (brightest (normal, otherLabel), 0x80);
    EXPECT_LE (brightest (readOnly, otherLabel), Palette::readOnlyText.getGreen());
}

TEST (MutedShade, LowersSaturationThenBrightnessAndKeepsAlpha)
{
    const auto source = Palette::bandColours[3].withAlpha (0.5f);
    const auto muted = mw::ui::mutedShade (source);

    // Expected: saturation times 0.7 and brightness times 0.62, with the hue kept, each within
    // 0.01.
    EXPECT_NEAR (muted.getSaturation(), source.getSaturation() * 0.7f, 0.01f);
    EXPECT_NEAR (muted.getBrightness(), source.getBrightness() * 0.62f, 0.01f);
    EXPECT_NEAR (muted.getHue(), source.getHue(), 0.01f);
    EXPECT_EQ (muted.getAlpha(), source.getAlpha());
}
} // namespace
