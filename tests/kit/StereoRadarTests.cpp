/*
 * Checks band 2's stereo radar against its width and spread parameters from the processor fixture.
 * The parameterised suites pin the pivot and radius for each size, and the angular reach of the
 * width fan's hit area. The drag, double-click and teardown cases follow which parameter a press
 * picks, how far a drag moves it, and the gestures and undo steps it leaves. The rendering cases
 * paint into images and read 3 by 3 patches through Probe: brightness for the white fan, red minus
 * blue for the band tint.
 */
#include "DrawingHelpers.h"
#include "GestureCounter.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "StereoRadar.h"

#include <gtest/gtest.h>

using kittest::GestureCounter;
using kittest::makeMouseEvent;
namespace ids = qm::ParameterIds;

namespace
{
// Slack for values built from pixel deltas, such as 0.5 plus 40/200.
constexpr float valueTolerance = 1.0e-4f;

class StereoRadarTest : public kittest::ProcessorFixture
{
protected:
    /** Band 2's radar as a band card makes it: compact, 120 by 70, pivot at (60, 61). */
    std::unique_ptr<mw::ui::StereoRadar> makeRadar (bool compact = true, int width = 120, int height = 70)
    {
        // Index 1 is band 2: the title check reads "Band 2", and the parameters are ids::width[1]
        // and ids::spread[1].
        auto radar = std::make_unique<mw::ui::StereoRadar> (parameter (ids::width[1]), parameter (ids::spread[1]), 1);
        radar->compact = compact;
        radar->setSize (width, height);
        return radar;
    }

    /** A point at `degrees` clockwise from straight up and `distance` pixels from the pivot. */
    static juce::Point<float> at (const mw::ui::StereoRadar& radar, float degrees, float distance)
    {
        // Angles run clockwise from straight up around the pivot the radar reports, so probe
        // points follow any size change.
        const auto pivot = radar.getGeometry().pivot;
        return mw::ui::pointOnCircle (pivot.x, pivot.y, distance, juce::degreesToRadians (degrees));
    }

    // Press, one move and release with the same modifiers, so every gesture the press opens must
    // also close within this call.
    void drag (mw::ui::StereoRadar& radar, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        radar.mouseDown (makeMouseEvent (radar, from, mods));
        radar.mouseDrag (makeMouseEvent (radar, to, mods, 1, from, true));
        radar.mouseUp (makeMouseEvent (radar, to, mods, 1, from, true));
    }
};

//==============================================================================
struct GeometryCase
{
    // name becomes the generated test name; the three floats are the expected pivot and radius in
    // pixels.
    const char* name;
    bool compact;
    int width, height;
    float pivotX, pivotY, radius;
};

class RadarGeometryTest : public StereoRadarTest, public ::testing::WithParamInterface<GeometryCase>
{
};

TEST_P (RadarGeometryTest, PivotAndRadiusFollowTheSize)
{
    const auto& c = GetParam();
    auto radar = makeRadar (c.compact, c.width, c.height);
    const auto geometry = radar->getGeometry();

    EXPECT_FLOAT_EQ (geometry.pivot.x, c.pivotX);
    EXPECT_FLOAT_EQ (geometry.pivot.y, c.pivotY);
    EXPECT_FLOAT_EQ (geometry.radius, c.radius);
}

// In every case the pivot x is half the width, and each compact pivot sits 9 pixels above the
// bottom. A wide or tall box keeps the size the other side allows: 300 by 62 keeps the design's
// 44-pixel radius. The compact radius never drops below 8, as the 30 by 20 case shows.
INSTANTIATE_TEST_SUITE_P (
    Sizes,
    RadarGeometryTest,
    ::testing::Values (GeometryCase { "NormalAtDesignSize", false, 96, 62, 48.0f, 53.0f, 44.0f },
                       GeometryCase { "NormalTwiceTheDesign", false, 188, 118, 94.0f, 103.0f, 88.0f },
                       GeometryCase { "NormalWideScalesByHeight", false, 300, 62, 150.0f, 53.0f, 44.0f },
                       GeometryCase { "NormalTallScalesByWidth", false, 50, 200, 25.0f, 28.0f, 22.0f },
                       GeometryCase { "CompactLimitedByWidth", true, 120, 70, 60.0f, 61.0f, 46.5f },
                       GeometryCase { "CompactLimitedByHeight", true, 200, 50, 100.0f, 41.0f, 34.0f },
                       GeometryCase { "CompactNeverBelowEight", true, 30, 20, 15.0f, 11.0f, 8.0f }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

//==============================================================================
struct HitCase
{
    const char* name;
    // width is the plain width value; degrees and distance place the press around the pivot;
    // overFan is the expected hit result.
    float width;
    float degrees;
    float distance;
    bool overFan;
};

class RadarHitTest : public StereoRadarTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P (RadarHitTest, TheFanTakesPressesSixDegreesBeyondItsEdge)
{
    const auto& c = GetParam();
    auto radar = makeRadar();
    setPlainValue (ids::width[1], c.width);

    // Cases sit 0.1 degree either side of a limit of 45 degrees times the width plus 6, mirrored
    // left and right: 6 at width 0, 28.5 at width 0.5, 51 at width 1. Distance beyond the radius
    // does not cancel a hit, but points 90 degrees out or straight below miss.
    EXPECT_EQ (radar->isOverWidthFan (at (*radar, c.degrees, c.distance)), c.overFan);
}

INSTANTIATE_TEST_SUITE_P (
    Angles,
    RadarHitTest,
    ::testing::Values (HitCase { "NarrowFanInside", 0.0f, 5.9f, 30.0f, true },
                       HitCase { "NarrowFanOutside", 0.0f, -6.1f, 30.0f, false },
                       HitCase { "HalfFanInside", 0.5f, -28.4f, 30.0f, true },
                       HitCase { "HalfFanOutside", 0.5f, 28.6f, 30.0f, false },
                       HitCase { "FullFanInside", 1.0f, 50.9f, 30.0f, true },
                       HitCase { "FullFanOutside", 1.0f, -51.1f, 30.0f, false },
                       HitCase { "FarBeyondTheRadius", 0.0f, 3.0f, 200.0f, true },
                       HitCase { "BelowThePivot", 1.0f, 180.0f, 5.0f, false },
                       HitCase { "BesideThePivotLine", 1.0f, 90.0f, 20.0f, false }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (StereoRadarTest, ADragKeepsTheParameterItStartedOn)
{
    auto radar = makeRadar();
    // Both values start away from their range ends, so the drags below can move either way.
    setPlainValue (ids::width[1], 0.5f);
    setPlainValue (ids::spread[1], 0.2f);
    GestureCounter widthGestures (parameter (ids::width[1]));
    GestureCounter spreadGestures (parameter (ids::spread[1]));

    // Up 40 pixels from the fan, ending far out over the wedges: the width rises by 40/200.
    const auto start = at (*radar, 0.0f, 20.0f);
    radar->mouseDown (makeMouseEvent (*radar, start));
    // Only the vertical move counts. 40 pixels up at 200 pixels per full range lifts width from
    // 0.5 to 0.7, and the 55 pixels sideways over the wedges do not switch to spread.
    radar->mouseDrag (makeMouseEvent (*radar, start + juce::Point<float> (55.0f, -40.0f), {}, 1, start, true));
    EXPECT_NEAR (plainValue (ids::width[1]), 0.7f, valueTolerance);
    radar->mouseUp (makeMouseEvent (*radar, start + juce::Point<float> (55.0f, -40.0f)));

    EXPECT_NEAR (plainValue (ids::spread[1]), 0.2f, valueTolerance);
    EXPECT_EQ (widthGestures.begins, 1);
    EXPECT_EQ (widthGestures.open(), 0);
    EXPECT_EQ (spreadGestures.begins, 0);
    // Only the width changed, so there is exactly one undo step.
    EXPECT_EQ (undoSteps(), 1u);

    // Beside the fan the spread moves, here down, four times finer with Shift.
    const auto beside = at (*radar, 70.0f, 30.0f);
    // 80 pixels down is 0.4 of the range; Shift quarters it to 0.1, taking spread from 0.2 to 0.1.
    drag (*radar, beside, beside + juce::Point<float> (-40.0f, 80.0f), juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (plainValue (ids::spread[1]), 0.1f, valueTolerance);
    EXPECT_NEAR (plainValue (ids::width[1]), 0.7f, valueTolerance);
    EXPECT_EQ (spreadGestures.begins, 1);
    EXPECT_EQ (spreadGestures.open(), 0);

    // A press below the pivot (the label strip) drags the spread; drags stop at the range ends.
    drag (*radar, { 60.0f, 66.0f }, { 60.0f, -400.0f });
    // y 66 is 5 pixels below the pivot at 61, and the drag far upwards clamps spread at 1.
    EXPECT_FLOAT_EQ (plainValue (ids::spread[1]), 1.0f);
    EXPECT_NEAR (plainValue (ids::width[1]), 0.7f, valueTolerance);

    // A click without movement opens and closes a gesture and records nothing.
    const auto steps = undoSteps();
    // A press and release at one point opens and closes a width gesture but changes nothing, so
    // the undo count stays.
    drag (*radar, start, start);
    EXPECT_EQ (widthGestures.begins, 2);
    EXPECT_EQ (widthGestures.open(), 0);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (StereoRadarTest, DoubleClickResetsOnlyTheParameterUnderTheMouse)
{
    auto radar = makeRadar();
    setPlainValue (ids::width[1], 0.3f);
    setPlainValue (ids::spread[1], 0.6f);
    GestureCounter widthGestures (parameter (ids::width[1]));
    GestureCounter spreadGestures (parameter (ids::spread[1]));

    // At width 0.3 the fan's hit area reaches 45 * 0.3 + 6 = 19.5 degrees, so 60 degrees is over
    // the wedges and resets spread, to 0.
    radar->mouseDoubleClick (makeMouseEvent (*radar, at (*radar, 60.0f, 25.0f), {}, 2));
    EXPECT_FLOAT_EQ (plainValue (ids::spread[1]), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (ids::width[1]), 0.3f);
    EXPECT_EQ (spreadGestures.begins, 1);
    EXPECT_EQ (spreadGestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);

    // 2 degrees is inside the fan, so width resets, here to 1; each reset is one gesture and one
    // undo step.
    radar->mouseDoubleClick (makeMouseEvent (*radar, at (*radar, 2.0f, 25.0f), {}, 2));
    EXPECT_FLOAT_EQ (plainValue (ids::width[1]), 1.0f);
    EXPECT_EQ (widthGestures.begins, 1);
    EXPECT_EQ (widthGestures.ends, 1);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (StereoRadarTest, DestroyedDuringADragItEndsTheGesture)
{
    auto radar = makeRadar();
    GestureCounter spreadGestures (parameter (ids::spread[1]));

    // -75 degrees is beyond even the widest fan's 51 degrees, so the press takes the spread.
    const auto beside = at (*radar, -75.0f, 30.0f);
    radar->mouseDown (makeMouseEvent (*radar, beside));
    radar->mouseDrag (makeMouseEvent (*radar, beside - juce::Point<float> (0.0f, 50.0f), {}, 1, beside, true));
    // Destroying the radar mid-drag must close the open gesture and leave the change as one
    // undoable step.
    radar.reset();

    EXPECT_EQ (spreadGestures.open(), 0);
    EXPECT_EQ (undoSteps(), 1u);
    ASSERT_TRUE (history.undo());
    // Undo returns spread to its value before the drag, 0.
    EXPECT_FLOAT_EQ (plainValue (ids::spread[1]), 0.0f);
}

TEST_F (StereoRadarTest, TakesNoKeyboardFocusAndReportsTheWidth)
{
    auto radar = makeRadar();
    setPlainValue (ids::width[1], 0.25f);

    EXPECT_EQ (radar->getTitle(), "Band 2 width and spread");
    EXPECT_FALSE (radar->getWantsKeyboardFocus());
    EXPECT_EQ (radar->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    const auto handler = radar->createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    // The accessible slider's value is the plain width, 0.25.
    EXPECT_NEAR (handler->getValueInterface()->getCurrentValue(), 0.25, 1.0e-6);
}

//==============================================================================
/** How strongly a region shows the band colour or the white fan over the dark box. */
struct Probe
{
    static juce::Image render (mw::ui::StereoRadar& radar)
    {
        auto image = kittest::makeImage (radar.getWidth(), radar.getHeight());
        juce::Graphics g (image);
        radar.paintEntireComponent (g, false);
        return image;
    }

    /** Mean brightness of a 3 by 3 patch. */
    static float brightness (const juce::Image& image, juce::Point<float> centre)
    {
        float sum = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += image.getPixelAt (juce::roundToInt (centre.x) + dx, juce::roundToInt (centre.y) + dy).getBrightness();
        return sum / 9.0f;
    }

    /** Mean red minus blue: the orange-yellow band colour of band 2 shows, grey and white do not. */
    static float bandTint (const juce::Image& image, juce::Point<float> centre)
    {
        float sum = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto pixel = image.getPixelAt (juce::roundToInt (centre.x) + dx, juce::roundToInt (centre.y) + dy);
                // Grey and white have equal red and blue, so only the band colour gives a positive
                // sum.
                sum += pixel.getFloatRed() - pixel.getFloatBlue();
            }
        return sum / 9.0f;
    }
};

TEST_F (StereoRadarTest, FanAndWedgesOpenWithWidthAndSpread)
{
    // The 188 by 118 normal radar has radius 88, leaving room to probe inside the wedges.
    auto radar = makeRadar (false, 188, 118);
    const auto radius = radar->getGeometry().radius;

    // Spread 0 at width 0: only the 1.5-degree minimum shows; spread 1 reaches the horizontal.
    setPlainValue (ids::width[1], 0.0f);
    setPlainValue (ids::spread[1], 0.0f);
    auto closed = Probe::render (*radar);
    setPlainValue (ids::spread[1], 1.0f);
    auto open = Probe::render (*radar);

    // 80 degrees at 0.6 of the radius is near the horizontal, outside the closed wedge at spread
    // 0.
    const auto nearHorizontal = at (*radar, 80.0f, 0.6f * radius);
    EXPECT_LT (Probe::bandTint (closed, nearHorizontal), 0.02f);
    EXPECT_GT (Probe::bandTint (open, nearHorizontal), 0.1f);

    // Full width fills the fan to 45 degrees with a white tint; at width 0 that area stays dark.
    setPlainValue (ids::spread[1], 0.0f);
    // 30 degrees is inside the 45-degree fan at full width but outside the narrow fan at width 0.
    const auto inFan = at (*radar, 30.0f, 0.6f * radius);
    const auto narrow = Probe::brightness (Probe::render (*radar), inFan);
    setPlainValue (ids::width[1], 1.0f);
    const auto wide = Probe::brightness (Probe::render (*radar), inFan);
    EXPECT_GT (wide, narrow + 0.05f);

    // At full width a full spread still reaches the horizontal.
    setPlainValue (ids::spread[1], 1.0f);
    EXPECT_GT (Probe::bandTint (Probe::render (*radar), nearHorizontal), 0.1f);
}

TEST_F (StereoRadarTest, HoverBrightensTheSideUnderTheMouse)
{
    auto radar = makeRadar (false, 188, 118);
    setPlainValue (ids::width[1], 0.5f);
    setPlainValue (ids::spread[1], 0.5f);
    const auto radius = radar->getGeometry().radius;
    const auto inFan = at (*radar, 0.0f, 0.5f * radius);
    const auto inWedge = at (*radar, 45.0f, 0.5f * radius);

    const auto still = Probe::render (*radar);

    // Hover and mouse position are set directly on the highlight, so each render reflects them at
    // once.
    radar->highlight.hover = 1.0f;
    radar->highlight.lastMousePosition = inFan;
    const auto overFan = Probe::render (*radar);
    radar->highlight.lastMousePosition = inWedge;
    const auto overWedge = Probe::render (*radar);

    EXPECT_GT (Probe::brightness (overFan, inFan), Probe::brightness (still, inFan) + 0.03f);
    // Over the fan, the wedge pixels must stay exactly as before, and over the wedge the fan must
    // stay the same, so only one side brightens.
    EXPECT_FLOAT_EQ (Probe::bandTint (overFan, inWedge), Probe::bandTint (still, inWedge));
    EXPECT_GT (Probe::bandTint (overWedge, inWedge), Probe::bandTint (still, inWedge) + 0.03f);
    EXPECT_FLOAT_EQ (Probe::brightness (overWedge, inFan), Probe::brightness (still, inFan));
}
} // namespace
