/*
 * Runs a CrossoverStrip on a processor fixture at its defaults and checks it by parameter values,
 * component bounds, undo steps, gesture counts and rendered pixels. Crossovers are set by plain
 * value through the fixture, and update() stands in for the strip's timer tick. Split lines get
 * synthesized mouse and key events, and render() paints the whole strip into an image for pixel
 * probes. Handle positions and the field fade move only on a tick, so tests call tick() before
 * reading them.
 */
#include "CrossoverStrip.h"
#include "EditorTestSupport.h"
#include "FrequencyAxis.h"
#include "Palette.h"
#include "StripTestSupport.h"
#include "kit/ImageTestHelpers.h"

#include <gtest/gtest.h>

using kittest::makeMouseEvent;
using striptest::key;

namespace
{
// Expected positions below depend on this width: the defaults of 200 Hz, 1 kHz and 5 kHz land at x
// 125, 212 and 300.
constexpr int stripWidth = 380;
constexpr int stripHeight = 58;

// Index k here matches the index of getSplitLine (k) and getFreqField (k).
const char* const crossoverIds[] { "Freq 2", "Freq 3", "Freq 4" };

/** The strip as the control strip holds it, on a real processor at its defaults. */
class CrossoverStripTest : public kittest::ProcessorFixture
{
protected:
    // Sized at construction so the strip's children are laid out before any test reads their
    // bounds.
    CrossoverStripTest() { strip.setSize (stripWidth, stripHeight); }

    // Sets each crossover on its own, with no order enforced, so cases can set up reversed or
    // overlapping crossovers.
    void setCrossovers (float f0, float f1, float f2)
    {
        setPlainValue (crossoverIds[0], f0);
        setPlainValue (crossoverIds[1], f1);
        setPlainValue (crossoverIds[2], f2);
    }

    float crossover (int k) { return plainValue (crossoverIds[k]); }

    // Frequency to x over the full strip width, in strip coordinates; subtract a child's getX() to
    // get that child's coordinates.
    static float axisX (float hz) { return qm::ui::FrequencyAxis::frequencyToX (hz, static_cast<float> (stripWidth)); }

    /** A press on split line k at its line, a drag to `toX` (strip coordinates) and a release. */
    void dragSplitLine (int k, float toX)
    {
        auto& line = strip.getSplitLine (k);
        const auto lineX = static_cast<float> (line.getX());
        // The press lands on the line's frequency, not its centre, so the drag starts with no grab
        // offset and the crossover follows the pointer exactly.
        const juce::Point<float> down (axisX (crossover (k)) - lineX, 10.0f);
        const juce::Point<float> to (toX - lineX, 10.0f);

        // Down, drag, up in that order: the press opens the gesture the drag edits and the release
        // closes it.
        line.mouseDown (makeMouseEvent (line, down));
        line.mouseDrag (makeMouseEvent (line, to, {}, 1, down, true));
        line.mouseUp (makeMouseEvent (line, to, {}, 1, down, true));
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            strip.update();
    }

    // Paints into a fresh image of the strip's size, so pixel probes see only what the strip and
    // its children draw.
    juce::Image render()
    {
        auto image = kittest::makeImage (stripWidth, stripHeight);
        juce::Graphics g (image);
        strip.paintEntireComponent (g, false);
        return image;
    }

    qm::ui::CrossoverStrip strip { processor, processor.getValueTreeState() };
};
} // namespace

TEST_F (CrossoverStripTest, KeepsCrossoversApartFromTheirNeighboursAndTheEdges)
{
    struct Case
    {
        const char* name;
        std::array<float, 3> crossovers;
        int k;
        float wish;
        float expected;
    };

    const std::array<float, 3> defaults { 200.0f, 1000.0f, 5000.0f };
    const std::array<float, 3> reversed { 2000.0f, 1000.0f, 5000.0f };

    // Neighbours and edges keep a factor of 0.71 apart: wish 10 on the lowest gives 25 / 0.71,
    // about 35.2 Hz. When the neighbours are out of order (3000 below, 1500 above for k = 1), only
    // the plain edges of 25 and 22000 Hz apply, without the factor.
    const Case cases[] = {
        { "defaults: lowest above 25 / 0.71", defaults, 0, 10.0f, 25.0f / 0.71f },
        { "defaults: lowest below its neighbour", defaults, 0, 1000.0f, 1000.0f * 0.71f },
        { "defaults: free inside the window", defaults, 0, 300.0f, 300.0f },
        { "defaults: middle above its lower neighbour", defaults, 1, 100.0f, 200.0f / 0.71f },
        { "defaults: middle below its upper neighbour", defaults, 1, 5000.0f, 5000.0f * 0.71f },
        { "defaults: highest below 22000 x 0.71", defaults, 2, 20000.0f, 22000.0f * 0.71f },
        { "defaults: highest above its neighbour", defaults, 2, 1000.0f, 1000.0f / 0.71f },
        { "reversed: first held below the second", reversed, 0, 1500.0f, 710.0f },
        { "reversed: second held above the first, low", reversed, 1, 1000.0f, 2000.0f / 0.71f },
        { "reversed: second held below the third, high", reversed, 1, 4000.0f, 3550.0f },
        { "reversed: third above the second", reversed, 2, 1000.0f, 1000.0f / 0.71f },
        { "no window: only the edges, low", { 3000.0f, 1000.0f, 1500.0f }, 1, 10.0f, 25.0f },
        { "no window: only the edges, high", { 3000.0f, 1000.0f, 1500.0f }, 1, 30000.0f, 22000.0f },
        { "no window: free between the edges", { 3000.0f, 1000.0f, 1500.0f }, 1, 2000.0f, 2000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCrossovers (c.crossovers[0], c.crossovers[1], c.crossovers[2]);
        // constrainCrossover only reports the held value; the parameter stays as the case set it.
        EXPECT_FLOAT_EQ (strip.constrainCrossover (c.k, c.wish), c.expected);
    }
}

TEST_F (CrossoverStripTest, LaysOutLinesAndFieldsAtTheCrossovers)
{
    // The two mono lines take 8-pixel rows along the top and bottom of the 58-pixel strip.
    EXPECT_EQ (strip.getSpreadMonoLine().getBounds(), juce::Rectangle<int> (0, 0, stripWidth, 8));
    EXPECT_EQ (strip.getSourceMonoLine().getBounds(), juce::Rectangle<int> (0, 50, stripWidth, 8));

    // Defaults 200 Hz, 1 kHz and 5 kHz lie at x 125, 212 and 300.
    const int centres[] { 125, 212, 300 };

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        // Each split line is 9 pixels wide, centred on its crossover, and runs from y 10 to y 48.
        EXPECT_EQ (strip.getSplitLine (k).getBounds(), juce::Rectangle<int> (centres[k] - 4, 10, 9, 38));

        auto& field = strip.getFreqField (k);
        const auto width = field.getPreferredWidth();
        // Fields centre over their line and stay hidden until the fade brings them in.
        EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (centres[k] - width / 2, 13, width, 17));
        EXPECT_FALSE (field.isVisible());
    }

    // Near the edges the handles stay inside the strip; the line is still drawn at its frequency.
    setCrossovers (25.0f, 1000.0f, 15600.0f);
    tick();

    EXPECT_EQ (strip.getFreqField (0).getX(), 0);
    EXPECT_EQ (strip.getFreqField (2).getRight(), stripWidth);
    EXPECT_EQ (strip.getSplitLine (2).getBounds(), juce::Rectangle<int> (juce::roundToInt (axisX (15600.0f)) - 4, 10, 9, 38));

    setCrossovers (200.0f, 1000.0f, 22000.0f);
    tick();
    // At 22 kHz a centred 9-pixel line would overhang, so its right edge is held at the strip's
    // width.
    EXPECT_EQ (strip.getSplitLine (2).getRight(), stripWidth);
}

TEST_F (CrossoverStripTest, SplitLineDragsStopAtTheEdgesAndTheNeighboursAsOneGesture)
{
    striptest::GestureCounter gestures (parameter (crossoverIds[0]));

    dragSplitLine (0, -100.0f);
    // A drag far past the left edge stops at the lowest allowed value, and one press-drag-release
    // adds one undo step.
    EXPECT_FLOAT_EQ (crossover (0), 35.0f); // 25 / 0.71, snapped to whole hertz
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_FALSE (gestures.isOpen());
    EXPECT_EQ (undoSteps(), 1u);

    dragSplitLine (0, axisX (5000.0f));
    // Dragging toward 5 kHz is held at 1000 x 0.71 = 710 Hz, below the next crossover.
    EXPECT_FLOAT_EQ (crossover (0), 710.0f);

    dragSplitLine (2, stripWidth + 100.0f);
    // 22000 x 0.71 = 15620 Hz is the ceiling of the highest crossover.
    EXPECT_FLOAT_EQ (crossover (2), 15620.0f);

    dragSplitLine (1, axisX (2000.0f));
    EXPECT_FLOAT_EQ (crossover (1), 2000.0f);
    EXPECT_EQ (undoSteps(), 4u);
}

TEST_F (CrossoverStripTest, ADragFollowsThePointerFromWhereItGrabbedTheLine)
{
    // A press 3 pixels right of the line keeps that offset through the drag.
    auto& line = strip.getSplitLine (1);
    const auto lineX = static_cast<float> (line.getX());
    // Both press and target are 3 pixels right of the frequency's x, so a crossover near 2000 Hz
    // shows that the grab offset is kept through the drag.
    const juce::Point<float> down (axisX (1000.0f) + 3.0f - lineX, 20.0f);
    const juce::Point<float> to (axisX (2000.0f) + 3.0f - lineX, 20.0f);

    line.mouseDown (makeMouseEvent (line, down));
    EXPECT_FLOAT_EQ (crossover (1), 1000.0f);
    line.mouseDrag (makeMouseEvent (line, to, {}, 1, down, true));
    EXPECT_NEAR (crossover (1), 2000.0f, 1.0f);
    line.mouseUp (makeMouseEvent (line, to, {}, 1, down, true));
}

TEST_F (CrossoverStripTest, ArrowKeysStepASplitLineByAFactorAndAtLeastOneHertz)
{
    struct Case
    {
        const char* name;
        float start;
        int keyCode;
        bool shift;
        float expected;
    };

    // Values snap to whole hertz: 200 / 1.03 is about 194.17 and reads 194. With Shift, 50 x 1.005
    // = 50.25 would round back to 50, so the one-hertz minimum step gives 51.
    const Case cases[] = {
        { "right x1.03", 200.0f, juce::KeyPress::rightKey, false, 206.0f },
        { "up like right", 200.0f, juce::KeyPress::upKey, false, 206.0f },
        { "left /1.03", 200.0f, juce::KeyPress::leftKey, false, 194.0f },
        { "down like left", 200.0f, juce::KeyPress::downKey, false, 194.0f },
        { "Shift x1.005", 400.0f, juce::KeyPress::rightKey, true, 402.0f },
        { "Shift: at least 1 Hz up", 50.0f, juce::KeyPress::rightKey, true, 51.0f },
        { "Shift: at least 1 Hz down", 50.0f, juce::KeyPress::leftKey, true, 49.0f },
        { "held at the lowest crossover", 35.0f, juce::KeyPress::leftKey, false, 35.0f },
        { "held below the next crossover", 710.0f, juce::KeyPress::rightKey, false, 710.0f },
    };

    // Every press counts as one gesture, including those where the value is already held at a
    // limit.
    striptest::GestureCounter gestures (parameter (crossoverIds[0]));
    auto& line = strip.getSplitLine (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlainValue (crossoverIds[0], c.start);
        EXPECT_TRUE (line.keyPressed (key (c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0)));
        EXPECT_FLOAT_EQ (crossover (0), c.expected);
    }

    EXPECT_EQ (gestures.begun, static_cast<int> (std::size (cases)));
    EXPECT_FALSE (gestures.isOpen());

    // Shortcuts and other keys pass on.
    EXPECT_FALSE (line.keyPressed (key (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier)));
    EXPECT_FALSE (line.keyPressed (key ('x')));
}

TEST_F (CrossoverStripTest, DoubleClickResetsASplitLineAsOneStep)
{
    setCrossovers (200.0f, 3000.0f, 5000.0f);
    auto& line = strip.getSplitLine (1);

    // Freq 3 returns from 3000 Hz to 1 kHz, its default position in the layout above.
    line.mouseDoubleClick (makeMouseEvent (line, { 4.0f, 10.0f }, {}, 2));
    EXPECT_FLOAT_EQ (crossover (1), 1000.0f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (CrossoverStripTest, TheFieldsFadeInOverFourTicksAndOutOverSeven)
{
    auto& field = strip.getFreqField (1);
    // With no pointer over the strip and no text box open, the alpha stays at zero.
    tick();
    ASSERT_FLOAT_EQ (strip.getFieldAlpha(), 0.0f);

    // An open text box keeps the fields shown.
    field.showTextEditor();

    // The alpha rises by 0.25 per tick and holds at 1 while the text box is open.
    const float fadeIn[] { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };

    for (auto expected : fadeIn)
    {
        tick();
        EXPECT_FLOAT_EQ (strip.getFieldAlpha(), expected);

        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE (strip.getFreqField (k).isVisible());
            EXPECT_NEAR (strip.getFreqField (k).getAlpha(), expected, 1.0f / 255.0f); // stored as a byte

            // A half-faded field cannot be clicked.
            bool clicks = false, childClicks = false;
            strip.getFreqField (k).getInterceptsMouseClicks (clicks, childClicks);
            // Fields take clicks only at full alpha, so a click during the fade cannot reach them.
            EXPECT_EQ (clicks, expected >= 1.0f);
        }
    }

    field.hideTextEditor (false);

    for (int t = 1; t <= 7; ++t)
    {
        tick();
        // Fading out, the alpha reaches zero on the seventh tick, which is also when the fields
        // are hidden.
        EXPECT_EQ (strip.getFreqField (0).isVisible(), t < 7) << "tick " << t;
    }

    EXPECT_FLOAT_EQ (strip.getFieldAlpha(), 0.0f);
}

TEST_F (CrossoverStripTest, HandlesFollowCrossoversMovedElsewhereOnTheNextTick)
{
    setPlainValue (crossoverIds[1], 2000.0f);
    // A parameter change made elsewhere leaves the line at its old place (212 - 4) until the next
    // tick.
    EXPECT_EQ (strip.getSplitLine (1).getX(), 212 - 4);

    tick();
    EXPECT_EQ (strip.getSplitLine (1).getX(), juce::roundToInt (axisX (2000.0f)) - 4);
}

TEST_F (CrossoverStripTest, RestsAtTheFloorBeforeAnyAudio)
{
    tick (3);

    // With no audio processed, every analyser bin reads exactly the floor value.
    for (auto level : strip.getAnalyser().getLevels())
        EXPECT_EQ (level, mw::ui::SpectrumAnalyser::floorDb);
}

TEST_F (CrossoverStripTest, PaintsBandsAndTheMarkerOfEachLiveMonoLine)
{
    // Only the spread mono line is live; a source value of 0 turns that marker off.
    setPlainValue ("Mono Below", 150.0f);
    setPlainValue ("Source Mono Below", 0.0f);
    tick();
    const auto image = render();

    // Each band's tint over the inner fill, at the middle of its region.
    const float edges[] { 0.0f, axisX (200.0f), axisX (1000.0f), axisX (5000.0f), static_cast<float> (stripWidth) };

    for (size_t band = 0; band < 4; ++band)
    {
        SCOPED_TRACE (band);
        const auto x = juce::roundToInt ((edges[band] + edges[band + 1]) / 2.0f);
        // The expected tint is the band colour at alpha 0x4c over the recess fill, with a
        // tolerance of 6 per channel.
        const auto expected = mw::ui::Palette::recessFill.overlaidWith (mw::ui::Palette::bandColours[band].withAlpha (static_cast<juce::uint8> (0x4c)));
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (x, 40), expected, 6));
    }

    // The spread line's dashes at 150 Hz: 3 pixels drawn, 2 left out.
    const auto marker = static_cast<int> (std::floor (axisX (150.0f)));
    // At y 20 the marker pixel differs from the background 6 pixels to its left; at y 23 the two
    // pixels match, as in a gap between dashes.
    EXPECT_NE (image.getPixelAt (marker, 20), image.getPixelAt (marker - 6, 20));
    EXPECT_EQ (image.getPixelAt (marker, 23), image.getPixelAt (marker - 6, 23));

    // The source line is off: no marker anywhere near the left edge.
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ (image.getPixelAt (x, 20), image.getPixelAt (x + 10, 20)) << "x " << x;
}
