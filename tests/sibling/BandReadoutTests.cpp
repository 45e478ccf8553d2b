/*
 * Tests a band readout that shows a touched entry and, as it goes idle, an idle view split into a
 * drive half and a level half. The fixture binds the drive and level entries to band 1 and the
 * touched entry to band 2's level, so each case can tell which parameter a click or commit
 * reached. A click or showTextEditor opens one text box on an entry. Return or focus loss commits
 * the text through a parameter gesture, and Escape discards it. The timer fades idleAmount toward
 * 1 once the readout has been quiet for a while, and an open box or a recent touch stops or resets
 * that fade.
 */
#include "SiblingTestSupport.h"
#include "sibling/BandReadout.h"

#include "Palette.h"
#include "ValueFormat.h"

using namespace siblingtest;
using mw::ui::BandReadout;

namespace
{
class ReadoutTest : public HostFixture
{
protected:
    ReadoutTest()
    {
        // Each entry holds a parameter pointer, a label, a value format and a fixed text. Later
        // cases build an entry with a null parameter and only a fixed text, and that entry opens
        // no box.
        readout.drive = { &parameter (ids::bandDrive (1)), "Drive", mw::ui::decibelFormat(), {} };
        readout.level = { &parameter (ids::bandLevel (1)), "Level", mw::ui::levelDecibelFormat(), {} };
        readout.touched = { &parameter (ids::bandLevel (2)), "Level 2", mw::ui::levelDecibelFormat(), {} };
        // The width of 120 puts the halves' border at x = 60. The 4 px inset on a 40 px height
        // gives the box frame (3, 4, 114, 32) checked below.
        readout.setSize (120, 40);
    }

    // The box is removed from the readout at once but deleted by a posted call, so the loop must
    // run before the readout goes out of scope.
    ~ReadoutTest() override
    {
        // The closed boxes are deleted by posted calls; let them run while the readout's test ends.
        testsupport::flushMessageLoop();
    }

    juce::String typedInto (int index)
    {
        readout.showTextEditor (index);
        auto* box = readout.getTextEditor();
        return box != nullptr ? box->getText() : juce::String ("<no box>");
    }

    BandReadout readout;
};

TEST_F (ReadoutTest, AClickEditsTheHalfOfTheIdleViewOrTheTouchedControl)
{
    // idle is the idleAmount set before the click, x is the click's horizontal position at
    // mid-height, and expected is the parameter whose box must open.
    struct Case
    {
        const char* what;
        float idle;
        float x;
        juce::RangedAudioParameter* expected;
    };

    // Only idleAmount 1 counts as the idle view, so 0.9 in mid-fade still edits the touched
    // control. x = 60 on a 120 px readout falls into the right half, so the middle edits the
    // level.
    const Case cases[] = {
        { "idle, right half: the level", 1.0f, 90.0f, &parameter (ids::bandLevel (1)) },
        { "idle, exactly the middle: the level", 1.0f, 60.0f, &parameter (ids::bandLevel (1)) },
        { "idle, left half: the drive", 1.0f, 10.0f, &parameter (ids::bandDrive (1)) },
        { "touched view, right half: the touched control", 0.0f, 90.0f, &parameter (ids::bandLevel (2)) },
        { "still fading: the touched control", 0.9f, 90.0f, &parameter (ids::bandLevel (2)) },
    };

    // The three parameters get distinct values, so a box opened on the wrong entry shows a
    // different edit text.
    setPlainValue (ids::bandDrive (1), 3.0f);
    setPlainValue (ids::bandLevel (1), -6.0f);
    setPlainValue (ids::bandLevel (2), -12.5f);

    for (const auto& c : cases)
    {
        readout.idleAmount = c.idle;
        readout.mouseDown (makeMouseEvent (readout, { c.x, 20.0f }));
        ASSERT_NE (readout.getTextEditor(), nullptr) << c.what;

        const auto& entry = readout.getEntry (readout.getEditingIndex());
        EXPECT_EQ (entry.param, c.expected) << c.what;
        // The box starts with the edit text of the value, all selected, inside the frame.
        EXPECT_EQ (readout.getTextEditor()->getText(), entry.format.edit (kittest::plain (*c.expected))) << c.what;
        // The highlighted length equals the total length, so the first keystroke replaces the
        // whole value.
        EXPECT_EQ (readout.getTextEditor()->getHighlightedRegion().getLength(), readout.getTextEditor()->getTotalNumChars()) << c.what;
        EXPECT_EQ (readout.getTextEditor()->getBounds(), juce::Rectangle<int> (3, 4, 114, 32)) << c.what;

        // The box is closed without committing before the next case, because a click while a box
        // is open opens nothing.
        readout.hideTextEditor (false);
    }
}

TEST_F (ReadoutTest, OpensNothingWhileABoxIsOpenOrWithoutAParameter)
{
    readout.showTextEditor (0);
    auto* first = readout.getTextEditor();
    ASSERT_NE (first, nullptr);
    // A click while a box is open keeps that same box rather than replacing it.
    readout.mouseDown (makeMouseEvent (readout, { 10.0f, 10.0f }));
    EXPECT_EQ (readout.getTextEditor(), first);
    readout.hideTextEditor (false);

    // The touched entry has no parameter, only the fixed text "Stereo", so a click must leave no
    // box and an editing index of -1.
    readout.touched = { nullptr, "Mode", {}, "Stereo" };
    readout.mouseDown (makeMouseEvent (readout, { 10.0f, 10.0f }));
    EXPECT_EQ (readout.getTextEditor(), nullptr);
    EXPECT_EQ (readout.getEditingIndex(), -1);
}

// Each case types text into the drive box and closes it with Return or Escape. It then checks the
// resulting value, the number of gestures, and that the box and the editing state are gone.
TEST_F (ReadoutTest, ReturnCommitsEscapeDiscardsAndBothCloseTheBox)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool escape;
        float expected;
        int gestures;
    };

    // The drive parameter runs from -20 to +20 dB in steps of 0.1 dB.
    const Case cases[] = {
        { "a value", "6", false, 6.0f, 1 },
        { "a value with its unit, snapped", "-3.04 dB", false, -3.0f, 1 },
        { "beyond the range: the nearest end", "45", false, 20.0f, 1 },
        { "below the range: the nearest end", "-90", false, -20.0f, 1 },
        { "text without a number", "loud", false, 1.5f, 0 },
        { "Escape", "9", true, 1.5f, 0 },
    };

    // With the idle view fully shown, index 0 is the drive entry.
    readout.idleAmount = 1.0f;

    for (const auto& c : cases)
    {
        // The value is reset to 1.5 before the counter exists, so the reset isn't counted and
        // every case that commits nothing expects 1.5.
        setPlainValue (ids::bandDrive (1), 1.5f);
        GestureCounter gestures (parameter (ids::bandDrive (1)));

        readout.showTextEditor (0);
        auto* box = readout.getTextEditor();
        ASSERT_NE (box, nullptr) << c.what;
        box->setText (c.text, false);
        // Zeroing the touch time lets the later EXPECT_GT prove that closing the box restarted the
        // quiet time.
        readout.lastTouchTime = 0.0;

        if (c.escape)
            readout.textEditorEscapeKeyPressed (*box);
        else
            readout.textEditorReturnKeyPressed (*box);

        EXPECT_NEAR (plainValue (ids::bandDrive (1)), c.expected, 1.0e-4f) << c.what;
        // A commit is exactly one begin and end pair. "loud" has no number and Escape discards, so
        // both leave zero pairs.
        EXPECT_EQ (gestures.begins, c.gestures) << c.what;
        EXPECT_EQ (gestures.ends, c.gestures) << c.what;
        // Closed at once, deleted later; the quiet time starts again.
        EXPECT_EQ (readout.getTextEditor(), nullptr) << c.what;
        // No child remains even though the box object still waits for its posted deletion.
        EXPECT_EQ (readout.getNumChildComponents(), 0) << c.what;
        EXPECT_EQ (readout.getEditingIndex(), -1) << c.what;
        EXPECT_GT (readout.lastTouchTime, 0.0) << c.what;
        // This runs the posted deletion of this case's box before the next case opens another.
        testsupport::flushMessageLoop();
    }
}

TEST_F (ReadoutTest, ABoxLeftAsItOpenedChangesNothing)
{
    // The edit text is the level rounded to a tenth: committed, -6.23 dB would become -6.2 dB.
    setPlainValue (ids::bandLevel (1), -6.23f);
    // The normalised value is kept so that the check below is exact, not within a tolerance.
    const auto before = parameter (ids::bandLevel (1)).getValue();
    readout.idleAmount = 1.0f;

    for (const bool byFocusLoss : { false, true })
    {
        SCOPED_TRACE (byFocusLoss ? "focus lost" : "Return");
        GestureCounter gestures (parameter (ids::bandLevel (1)));
        readout.showTextEditor (1);
        auto* box = readout.getTextEditor();
        ASSERT_NE (box, nullptr);
        // The edit text shows one decimal, so -6.23 appears as "-6.2". Writing that back would
        // move the value, which is why an unchanged box must commit nothing.
        ASSERT_EQ (box->getText(), "-6.2");

        if (byFocusLoss)
            readout.textEditorFocusLost (*box);
        else
            readout.textEditorReturnKeyPressed (*box);

        EXPECT_EQ (readout.getTextEditor(), nullptr);
        // The value is equal to the bit and no gesture began, so text left as it opened is never
        // written back.
        EXPECT_EQ (parameter (ids::bandLevel (1)).getValue(), before);
        EXPECT_EQ (gestures.begins, 0);
        testsupport::flushMessageLoop();
    }
}

TEST_F (ReadoutTest, LosingTheFocusCommitsAndCommitTextAloneSetsTheEntry)
{
    readout.idleAmount = 1.0f;
    readout.showTextEditor (1);
    auto* box = readout.getTextEditor();
    ASSERT_NE (box, nullptr);
    // "-inf" is accepted by the level format and lands on the bottom of its range, -120 dB.
    box->setText ("-inf", false);
    readout.textEditorFocusLost (*box);
    EXPECT_FLOAT_EQ (plainValue (ids::bandLevel (1)), -120.0f);

    GestureCounter gestures (parameter (ids::bandLevel (1)));
    // commitText writes an entry directly without any box. It takes one gesture, and with the
    // earlier focus-loss commit that makes two undo steps.
    readout.commitText ("-4.5", 1);
    EXPECT_FLOAT_EQ (plainValue (ids::bandLevel (1)), -4.5f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (undoSteps(), 2u);
}

// 3.5 s of quiet is past the three-second wait, so each later tick advances the fade.
TEST_F (ReadoutTest, IdleViewFadesInOverTwelveTicksAfterThreeQuietSeconds)
{
    readout.lastTouchTime = BandReadout::now();
    readout.timerCallback();
    EXPECT_FLOAT_EQ (readout.idleAmount, 0.0f);

    readout.lastTouchTime = BandReadout::now() - 3.5;

    // Ticks 1 to 11 stay below 1 and the twelfth reaches it, so the fade takes exactly twelve
    // timer calls.
    for (int tick = 1; tick < 12; ++tick)
    {
        readout.timerCallback();
        EXPECT_LT (readout.idleAmount, 1.0f) << tick;
    }

    readout.timerCallback();
    EXPECT_FLOAT_EQ (readout.idleAmount, 1.0f);

    // A box stops the fade where it stands.
    readout.lastTouchTime = BandReadout::now() - 3.5;
    readout.idleAmount = 0.25f;
    readout.showTextEditor (0);
    // The touch time is set again after the box opens, so only the open box can explain idleAmount
    // holding at 0.25.
    readout.lastTouchTime = BandReadout::now() - 3.5;
    readout.timerCallback();
    EXPECT_FLOAT_EQ (readout.idleAmount, 0.25f);
    readout.hideTextEditor (false);

    // A touch brings the touched view back at once.
    readout.idleAmount = 1.0f;
    // A touch at the current time drops idleAmount from 1 to 0 in a single tick rather than
    // fading.
    readout.lastTouchTime = BandReadout::now();
    readout.timerCallback();
    EXPECT_FLOAT_EQ (readout.idleAmount, 0.0f);
}

TEST_F (ReadoutTest, IdleHalvesShowTheNumberWithoutItsUnit)
{
    setPlainValue (ids::bandDrive (1), 3.5f);
    // The number keeps its sign but drops the unit. A non-empty override text replaces the value,
    // and an entry without a parameter shows its fixed text.
    EXPECT_EQ (BandReadout::idleValueText (readout.drive, {}), "+3.5");
    EXPECT_EQ (BandReadout::idleValueText (readout.drive, "Auto"), "Auto");
    EXPECT_EQ (BandReadout::idleValueText ({ nullptr, "Mode", {}, "Wide" }, {}), "Wide");
}

// This counts the pixels of area within tolerance of colour. The area's right and bottom edges are
// excluded.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (kittest::coloursNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

TEST_F (ReadoutTest, PaintsTheTouchedViewInTheAccentAndOnlyTheBoxWhileEditing)
{
    const auto accent = mw::ui::Palette::bandColours[2];
    // The row covers the top 12 px inside the 4 px inset, where the labels are drawn.
    const juce::Rectangle<int> labelRow { 4, 4, 112, 12 };
    readout.accentColour = accent;
    // More than five pixels near the accent means the touched view drew its labels in that colour.
    EXPECT_GT (pixelsNear (paintAlone (readout), labelRow, accent, 60), 5);

    // Fully idle: the labels turn muted, the accent leaves them.
    readout.idleAmount = 1.0f;
    EXPECT_EQ (pixelsNear (paintAlone (readout), labelRow, accent, 60), 0);
    EXPECT_GT (pixelsNear (paintAlone (readout), labelRow, mw::ui::Palette::mutedText, 60), 5);

    readout.idleAmount = 0.0f;
    readout.showTextEditor (0);
    // The box is hidden so that its own drawing can't add pixels. An accent-free label row then
    // shows that the readout paints no labels while a box is open.
    readout.getTextEditor()->setVisible (false);
    EXPECT_EQ (pixelsNear (paintAlone (readout), labelRow, accent, 60), 0);
    readout.hideTextEditor (false);
}
} // namespace
