/*
 * Tests the crossover strip's two frequency lines, each bound to a real processor parameter by the
 * fixture: a spread line that cannot be off, and a source line that also accepts off (0 Hz). Typed
 * text, arrow keys, axis positions, drags, clicks and double-clicks are each driven, and the
 * resulting plain value is checked; it is clamped to 20..500 Hz and snapped to whole hertz. The
 * tests also check that each edit opens and closes exactly one host gesture and leaves one undo
 * step, and that edits changing nothing leave none. The inline text box, the hit regions and the
 * painting are checked to line up with the frequency axis.
 */
#include "FrequencyAxis.h"
#include "MonoLine.h"
#include "Palette.h"
#include "StripTestSupport.h"
#include "kit/ImageTestHelpers.h"

#include <gtest/gtest.h>

using kittest::makeMouseEvent;
using striptest::key;

namespace
{
// Both lines and axisX use this width, so positions computed by axisX match the components' own
// mapping.
constexpr int lineWidth = 380;
// The tests press and probe at y 4, the vertical middle of this height.
constexpr int lineHeight = 8;

/** Both lines as the crossover strip builds them, on a real processor's parameters. */
class MonoLineTest : public kittest::ProcessorFixture
{
protected:
    // Sizing first matters: hit testing, the label box and the frequency-to-x mapping all depend
    // on the component's width.
    MonoLineTest()
    {
        spreadLine.setSize (lineWidth, lineHeight);
        sourceLine.setSize (lineWidth, lineHeight);
    }

    // Across 380 px the mapping is 20 * 1100^(x / 380), as the axis test below uses it. So 500 Hz
    // lands at 380 * ln 25 / ln 1100 = 174.7.
    float axisX (float hz) const { return qm::ui::FrequencyAxis::frequencyToX (hz, static_cast<float> (lineWidth)); }

    // This parameter resets to 120 Hz on a double-click, as DoubleClickResetsToTheDefault checks.
    qm::ui::MonoLine spreadLine { parameter ("Mono Below"), "SPREAD MONO", mw::ui::Palette::cyan, false, "Spread mono below" };
    // The source line is the one built with true, and it is the one that accepts off; its
    // double-click default is off.
    qm::ui::MonoLine sourceLine { parameter ("Source Mono Below"), "SOURCE MONO", mw::ui::Palette::softWhite, true, "Source mono below" };
};

/** A case for one of the two lines: the value beforehand, an input, the value afterwards. */
template <typename Input>
struct LineCase
{
    const char* name;
    // Selects both the line and the parameter name that is reset before the case.
    bool sourceLine;
    float start;
    Input input;
    float expected;
};
} // namespace

TEST_F (MonoLineTest, AppliesTypedTextToEitherLine)
{
    // 200 Hz beforehand, so that text that cannot be read shows as an unchanged 200.
    const LineCase<const char*> cases[] = {
        { "spread: plain number", false, 200.0f, "150", 150.0f },
        { "spread: as displayed", false, 200.0f, "< 150 Hz", 150.0f },
        { "spread: unit in any case", false, 200.0f, "150hz", 150.0f },
        { "spread: upper-case unit", false, 200.0f, "150 HZ", 150.0f },
        { "spread: k is not a multiplier here", false, 200.0f, "1.2k", 20.0f },
        { "spread: above the range", false, 200.0f, "900", 500.0f },
        { "spread: below 20 Hz", false, 200.0f, "10", 20.0f },
        { "spread: below 1 Hz is not off", false, 200.0f, "0.4", 20.0f },
        { "spread: off is not a value", false, 200.0f, "off", 200.0f },
        { "spread: no digits", false, 200.0f, "abc", 200.0f },
        { "spread: empty", false, 200.0f, "", 200.0f },
        { "source: off", true, 200.0f, "off", 0.0f },
        { "source: OFF in any case", true, 200.0f, " OFF ", 0.0f },
        { "source: below 1 Hz is off", true, 200.0f, "0.5", 0.0f },
        { "source: zero is off", true, 200.0f, "0", 0.0f },
        { "source: negative is off", true, 200.0f, "-50", 0.0f },
        { "source: between 1 and 20 Hz", true, 200.0f, "10", 20.0f },
        { "source: as displayed", true, 0.0f, "< 150 Hz", 150.0f },
        { "source: above the range", true, 200.0f, "900", 500.0f },
        { "source: no digits", true, 200.0f, "abc", 200.0f },
    };

    // Worked cases: "1.2k" reads as 1.2 Hz and is clamped to 20 on the spread line. On the source
    // line, anything below 1 Hz, zero or negative turns the line off, while 1 to 20 Hz is clamped
    // up to 20. "off" on the spread line and text with no digits are rejected, so 200 stays.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& line = c.sourceLine ? sourceLine : spreadLine;
        // Reset for each case, since both lines and their parameters persist across the loop.
        setPlainValue (c.sourceLine ? "Source Mono Below" : "Mono Below", c.start);

        // Parses, clamps and snaps the text, then sets the parameter.
        line.applyText (c.input);
        EXPECT_FLOAT_EQ (line.getValue(), c.expected);
    }
}

TEST_F (MonoLineTest, ATypedValueIsOneGesture)
{
    // Counts begin and end gesture calls on the parameter, so a typed value can be checked to be
    // one whole gesture.
    striptest::GestureCounter gestures (parameter ("Mono Below"));

    spreadLine.applyText ("300");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_FALSE (gestures.isOpen());
    // One completed gesture gives exactly one undo step.
    EXPECT_EQ (undoSteps(), 1u);

    // Text that cannot be read opens no gesture.
    spreadLine.applyText ("x");
    EXPECT_EQ (gestures.begun, 1);
}

TEST_F (MonoLineTest, ArrowKeysStepByAFactorAndAtLeastOneHertz)
{
    struct KeyCase
    {
        const char* name;
        bool sourceLine;
        float start;
        int keyCode;
        bool shift;
        float expected;
    };

    // Right and up raise the value; left and down lower it.
    const auto up = juce::KeyPress::rightKey;
    const auto down = juce::KeyPress::leftKey;
    const KeyCase cases[] = {
        { "spread: up x1.06", false, 120.0f, up, false, 127.0f },
        { "spread: down /1.06", false, 120.0f, down, false, 113.0f },
        { "spread: up arrow like right", false, 120.0f, juce::KeyPress::upKey, false, 127.0f },
        { "spread: down arrow like left", false, 120.0f, juce::KeyPress::downKey, false, 113.0f },
        { "spread: Shift x1.01", false, 300.0f, up, true, 303.0f },
        { "spread: at least 1 Hz up", false, 30.0f, up, true, 31.0f },
        { "spread: stops at 20 Hz", false, 20.0f, down, false, 20.0f },
        { "spread: stops at the range end", false, 490.0f, up, false, 500.0f },
        { "source: below 20 Hz turns off", true, 20.0f, down, false, 0.0f },
        { "source: up from off gives 20 Hz", true, 0.0f, up, false, 20.0f },
        { "source: down from off stays off", true, 0.0f, down, false, 0.0f },
        { "source: at least 1 Hz up", true, 20.0f, up, true, 21.0f },
        { "source: at least 1 Hz down", true, 22.0f, down, true, 21.0f },
    };

    // Worked cases: 120 * 1.06 = 127.2 and 120 / 1.06 = 113.2 snap to 127 and 113. With Shift, 30
    // * 1.01 = 30.3 is forced up to 31 by the one-hertz minimum, and 22 / 1.01 = 21.78, which
    // would round back to 22, goes to 21. 490 * 1.06 = 519.4 clamps to 500. On the source line, 20
    // / 1.06 = 18.9 falls below the range and turns the line off, and stepping up from off starts
    // at 20.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& line = c.sourceLine ? sourceLine : spreadLine;
        setPlainValue (c.sourceLine ? "Source Mono Below" : "Mono Below", c.start);

        // keyPressed returns true for a handled arrow key, so the key is consumed here.
        EXPECT_TRUE (line.keyPressed (key (c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0)));
        EXPECT_FLOAT_EQ (line.getValue(), c.expected);
    }
}

TEST_F (MonoLineTest, EachKeyIsOneGestureAndShortcutsPassOn)
{
    striptest::GestureCounter gestures (parameter ("Mono Below"));

    // Two presses are two separate gestures and two undo steps, not one merged edit.
    EXPECT_TRUE (spreadLine.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_TRUE (spreadLine.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_FALSE (gestures.isOpen());
    EXPECT_EQ (undoSteps(), 2u);

    const auto before = spreadLine.getValue();
    // With the command modifier the arrow is not handled and returns false, leaving it to
    // shortcuts elsewhere. A plain letter is not handled either, and neither key changes the
    // value.
    EXPECT_FALSE (spreadLine.keyPressed (key (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier)));
    EXPECT_FALSE (spreadLine.keyPressed (key ('a')));
    EXPECT_FLOAT_EQ (spreadLine.getValue(), before);
}

TEST_F (MonoLineTest, ValueTextAndMarkerPosition)
{
    setPlainValue ("Mono Below", 120.0f);
    EXPECT_EQ (spreadLine.getValueText(), "< 120 Hz");
    // The marker sits where the shared axis puts the current frequency.
    EXPECT_FLOAT_EQ (spreadLine.getValueX(), axisX (120.0f));

    setPlainValue ("Source Mono Below", 0.0f);
    EXPECT_TRUE (sourceLine.isOff());
    EXPECT_EQ (sourceLine.getValueText(), "off");
    // An off line has no marker position on the axis, so x reads -1.
    EXPECT_FLOAT_EQ (sourceLine.getValueX(), -1.0f);

    setPlainValue ("Source Mono Below", 250.0f);
    EXPECT_FALSE (sourceLine.isOff());
    EXPECT_EQ (sourceLine.getValueText(), "< 250 Hz");

    // The spread line cannot be off: its lowest value sits on the left edge.
    setPlainValue ("Mono Below", 20.0f);
    EXPECT_FALSE (spreadLine.isOff());
    EXPECT_FLOAT_EQ (spreadLine.getValueX(), 0.0f);
}

TEST_F (MonoLineTest, HitsTheTrackAndTheValueTextButNotTheGapBetween)
{
    // The track ends at the 500 Hz range end, about 174.7 px in.
    const auto trackEnd = axisX (500.0f);
    EXPECT_NEAR (spreadLine.getMaxX(), trackEnd, 1.0e-3f);
    EXPECT_NEAR (trackEnd, 174.7f, 0.1f);

    const auto box = spreadLine.getLabelBounds();
    EXPECT_FLOAT_EQ (box.getRight(), static_cast<float> (lineWidth));
    EXPECT_FLOAT_EQ (box.getHeight(), static_cast<float> (lineHeight));
    // The label box is right-aligned at full height and starts more than 20 px past the track's
    // end, leaving a dead gap.
    ASSERT_GT (box.getX(), trackEnd + 20.0f);

    const auto boxLeft = static_cast<int> (std::ceil (box.getX()));
    struct Case
    {
        int x;
        bool hit;
    };

    // The casts truncate, so trackEnd + 8 is pixel 182 (a hit) and trackEnd + 9 is pixel 183 (a
    // miss). The track takes about 8 px of slack past its end, then nothing is hit until boxLeft,
    // the first whole pixel inside the label box.
    for (const auto& c : { Case { 0, true },
                           Case { static_cast<int> (trackEnd + 8.0f), true },
                           Case { static_cast<int> (trackEnd + 9.0f), false },
                           Case { boxLeft - 1, false },
                           Case { boxLeft, true },
                           Case { lineWidth - 1, true } })
        EXPECT_EQ (spreadLine.hitTest (c.x, 4), c.hit) << "x " << c.x;
}

TEST_F (MonoLineTest, SetsTheValueForAnAxisPosition)
{
    // Positions below 4 px form an edge zone: the spread line gets its 20 Hz minimum and the
    // source line goes off. Positions past the 500 Hz point clamp to 500.
    const LineCase<float> cases[] = {
        { "spread: left edge", false, 200.0f, 0.0f, 20.0f },
        { "spread: inside the edge zone", false, 200.0f, 3.9f, 20.0f },
        { "spread: past the range end", false, 200.0f, 300.0f, 500.0f },
        { "spread: beyond the axis", false, 200.0f, 1000.0f, 500.0f },
        { "source: left edge is off", true, 200.0f, 0.0f, 0.0f },
        { "source: inside the edge zone is off", true, 200.0f, 3.9f, 0.0f },
        { "source: negative is off", true, 200.0f, -10.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& line = c.sourceLine ? sourceLine : spreadLine;
        setPlainValue (c.sourceLine ? "Source Mono Below" : "Mono Below", c.start);
        line.setValueFromX (c.input);
        EXPECT_FLOAT_EQ (line.getValue(), c.expected);
    }

    // Just past the edge zone both lines read the axis, 20 * 1100^(4 / 380) = 21.5 Hz, snapped.
    for (auto* line : { &spreadLine, &sourceLine })
    {
        line->setValueFromX (4.0f);
        EXPECT_FLOAT_EQ (line->getValue(), 22.0f);
        // axisX (150) reads back as exactly 150 after snapping, so the mapping and its inverse
        // agree.
        line->setValueFromX (axisX (150.0f));
        EXPECT_FLOAT_EQ (line->getValue(), 150.0f);
    }
}

TEST_F (MonoLineTest, ADragIsOneGestureAndReachesOffAtTheLeftEdge)
{
    setPlainValue ("Source Mono Below", 150.0f);
    striptest::GestureCounter gestures (parameter ("Source Mono Below"));
    const auto handle = axisX (150.0f);

    // A press near the handle keeps the handle's offset to the pointer.
    sourceLine.mouseDown (makeMouseEvent (sourceLine, { handle + 5.0f, 4.0f }));
    EXPECT_FLOAT_EQ (sourceLine.getValue(), 150.0f);

    // The pointer at axisX (300) + 5 minus the kept 5 px offset gives exactly 300. Each drag event
    // also carries the original press position.
    sourceLine.mouseDrag (makeMouseEvent (sourceLine, { axisX (300.0f) + 5.0f, 4.0f }, {}, 1, { handle + 5.0f, 4.0f }, true));
    EXPECT_FLOAT_EQ (sourceLine.getValue(), 300.0f);

    // 6 - 5 = 1 px lies inside the edge zone, so the source line goes off while the gesture is
    // still open mid-drag.
    sourceLine.mouseDrag (makeMouseEvent (sourceLine, { 6.0f, 4.0f }, {}, 1, { handle + 5.0f, 4.0f }, true));
    EXPECT_TRUE (sourceLine.isOff());
    EXPECT_TRUE (gestures.isOpen());

    // The release closes the one gesture the press opened. The drag leaves one undo step and,
    // because it moved, opens no text box.
    sourceLine.mouseUp (makeMouseEvent (sourceLine, { 6.0f, 4.0f }, {}, 1, { handle + 5.0f, 4.0f }, true));
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_FALSE (gestures.isOpen());
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_FALSE (sourceLine.isTextEditorOpen());
}

TEST_F (MonoLineTest, APressAwayFromTheHandleJumpsThere)
{
    setPlainValue ("Mono Below", 120.0f);
    // A press away from the handle sets the value under the pointer at once, with no offset kept.
    spreadLine.mouseDown (makeMouseEvent (spreadLine, { axisX (300.0f), 4.0f }));
    EXPECT_FLOAT_EQ (spreadLine.getValue(), 300.0f);
    spreadLine.mouseUp (makeMouseEvent (spreadLine, { axisX (300.0f), 4.0f }));
    // Press and release together form one gesture and one undo step.
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (MonoLineTest, DoubleClickResetsToTheDefault)
{
    setPlainValue ("Mono Below", 300.0f);
    setPlainValue ("Source Mono Below", 300.0f);

    // x 50 lies on the track, not on the label.
    spreadLine.mouseDoubleClick (makeMouseEvent (spreadLine, { 50.0f, 4.0f }, {}, 2));
    sourceLine.mouseDoubleClick (makeMouseEvent (sourceLine, { 50.0f, 4.0f }, {}, 2));
    EXPECT_FLOAT_EQ (spreadLine.getValue(), 120.0f);
    EXPECT_TRUE (sourceLine.isOff());
    // Each reset is its own undo step.
    EXPECT_EQ (undoSteps(), 2u);

    // On the value text a double-click does nothing.
    setPlainValue ("Mono Below", 300.0f);
    // x 375 lies in the right-aligned label box, where a double-click is ignored.
    spreadLine.mouseDoubleClick (makeMouseEvent (spreadLine, { lineWidth - 5.0f, 4.0f }, {}, 2));
    EXPECT_FLOAT_EQ (spreadLine.getValue(), 300.0f);
}

TEST_F (MonoLineTest, AClickOnTheValueTextOpensATextBoxThatReturnApplies)
{
    setPlainValue ("Source Mono Below", 0.0f);
    const juce::Point<float> onText (lineWidth - 10.0f, 4.0f);

    // A press on the text followed by a drag opens nothing and changes nothing.
    sourceLine.mouseDown (makeMouseEvent (sourceLine, onText));
    // A release 20 px away from a press on the text counts as a drag, so no box opens and the
    // value stays off.
    sourceLine.mouseUp (makeMouseEvent (sourceLine, onText.translated (-20.0f, 0.0f), {}, 1, onText, true));
    EXPECT_FALSE (sourceLine.isTextEditorOpen());
    EXPECT_TRUE (sourceLine.isOff());

    sourceLine.mouseDown (makeMouseEvent (sourceLine, onText));
    // Press and release at the same spot on the text count as a click.
    sourceLine.mouseUp (makeMouseEvent (sourceLine, onText, {}, 1, onText));
    ASSERT_TRUE (sourceLine.isTextEditorOpen());

    auto* editor = sourceLine.getTextEditor();
    // The box shows the value text fully selected, so typing replaces it.
    EXPECT_EQ (editor->getText(), "off");
    EXPECT_EQ (editor->getHighlightedText(), "off");
    EXPECT_EQ (editor->getParentComponent(), &sourceLine);

    // The box covers the value text, 3 pixels taller above and below.
    const auto box = sourceLine.getLabelBounds().toNearestInt();
    EXPECT_EQ (editor->getBounds(), box.expanded (0, 3));

    // The displayed form, with "<" and "Hz", is accepted as input.
    editor->setText ("< 180 Hz");
    editor->keyPressed (key (juce::KeyPress::returnKey));
    // Return is handled through a posted message, so the test runs the message loop until the box
    // closes, then pumps anything left.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return ! sourceLine.isTextEditorOpen(); }));
    striptest::pumpMessages();

    EXPECT_FALSE (sourceLine.isTextEditorOpen());
    // The box is removed from the line, not just hidden.
    EXPECT_EQ (sourceLine.getNumChildComponents(), 0);
    EXPECT_FLOAT_EQ (sourceLine.getValue(), 180.0f);
    // The typed value is one gesture and one undo step.
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (MonoLineTest, ATextBoxLeftAsItOpenedAppliesNothing)
{
    const LineCase<const char*> cases[] = {
        { "spread at 120 Hz", false, 120.0f, "120", 120.0f },
        { "source off", true, 0.0f, "off", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& line = c.sourceLine ? sourceLine : spreadLine;
        setPlainValue (c.sourceLine ? "Source Mono Below" : "Mono Below", c.start);
        striptest::GestureCounter gestures (line.getParameter());

        line.showTextEditor();
        ASSERT_TRUE (line.isTextEditorOpen());
        // The box shows the bare value ("120", not "< 120 Hz") or "off".
        ASSERT_EQ (line.getTextEditor()->getText(), c.input);
        line.getTextEditor()->keyPressed (key (juce::KeyPress::returnKey));
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&line]
                                                       { return ! line.isTextEditorOpen(); }));
        striptest::pumpMessages();

        EXPECT_FLOAT_EQ (line.getValue(), c.expected);
        EXPECT_EQ (gestures.begun, 0) << "a typed value that changes nothing is no gesture";
    }
}

TEST_F (MonoLineTest, EscapeClosesTheTextBoxWithoutAChange)
{
    setPlainValue ("Mono Below", 120.0f);
    spreadLine.showTextEditor();
    ASSERT_TRUE (spreadLine.isTextEditorOpen());
    // The box opens with the bare current value.
    EXPECT_EQ (spreadLine.getTextEditor()->getText(), "120");

    spreadLine.getTextEditor()->setText ("300");
    // Escape discards the typed 300.
    spreadLine.getTextEditor()->keyPressed (key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return ! spreadLine.isTextEditorOpen(); }));
    striptest::pumpMessages();

    EXPECT_FALSE (spreadLine.isTextEditorOpen());
    EXPECT_FLOAT_EQ (spreadLine.getValue(), 120.0f);
    // A cancelled edit leaves no undo step.
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (MonoLineTest, ALineDestroyedWithItsTextBoxOpenOrMidDragLeavesNothingBehind)
{
    // The counter outlives both lines, so it can check what their destruction leaves open.
    striptest::GestureCounter gestures (parameter ("Mono Below"));

    {
        qm::ui::MonoLine line (parameter ("Mono Below"), "SPREAD MONO", mw::ui::Palette::cyan, false, "Spread mono below");
        line.setSize (lineWidth, lineHeight);
        line.showTextEditor();
        line.getTextEditor()->setText ("300");
        // The Return message is posted, but the line and its box are destroyed at the closing
        // brace before it runs.
        line.getTextEditor()->keyPressed (key (juce::KeyPress::returnKey));
    }

    // The Return message was posted to a box that died with the line.
    striptest::pumpMessages();
    // The parameter keeps its default of 120; the typed 300 is never applied.
    EXPECT_FLOAT_EQ (plainValue ("Mono Below"), 120.0f);

    {
        qm::ui::MonoLine line (parameter ("Mono Below"), "SPREAD MONO", mw::ui::Palette::cyan, false, "Spread mono below");
        line.setSize (lineWidth, lineHeight);
        // A press on the track opens a gesture that only the line's destruction can close here.
        line.mouseDown (makeMouseEvent (line, { 100.0f, 4.0f }));
        EXPECT_TRUE (gestures.isOpen());
    }

    // Destroying the line mid-drag ended the gesture it had begun.
    EXPECT_FALSE (gestures.isOpen());
}

TEST_F (MonoLineTest, PaintsTheOffHandleGreyAtTheLeftEdgeAndALiveHandleInTheLineColour)
{
    setPlainValue ("Source Mono Below", 0.0f);
    setPlainValue ("Mono Below", 150.0f);

    auto offImage = kittest::makeImage (lineWidth, lineHeight);
    {
        juce::Graphics g (offImage);
        sourceLine.paintEntireComponent (g, false);
    }
    // With the source line off, its handle is drawn at the left edge, at x 3, in the outline
    // colour.
    EXPECT_TRUE (kittest::coloursNear (offImage.getPixelAt (3, 4), mw::ui::Palette::outline, 8));

    auto onImage = kittest::makeImage (lineWidth, lineHeight);
    {
        juce::Graphics g (onImage);
        spreadLine.paintEntireComponent (g, false);
    }
    // Rounded to the nearest pixel, so the sample lands on the handle's centre.
    const auto handle = juce::roundToInt (axisX (150.0f));
    EXPECT_TRUE (kittest::coloursNear (onImage.getPixelAt (handle, 4), mw::ui::Palette::cyan, 8));

    // Below the frequency the track is drawn in full, above it faint.
    EXPECT_GT (onImage.getPixelAt (handle / 2, 4).getAlpha(), 200);
    EXPECT_LT (onImage.getPixelAt (handle + 12, 4).getAlpha(), 80);
}
