/*
 * Drives a ValueField, a control that shows a parameter's value as text, through synthesised mouse
 * and key events, then checks the parameter, the undo history and the painted pixels. Each test
 * builds a field with makeField against a processor parameter and acts on it with click, drag or
 * direct calls on its text editor. It then flushes the message queue, because committing typed
 * text can be queued rather than run at once. setPlainValue, plainValue and undoSteps read and set
 * the fixture's processor state, which gtest rebuilds for each test, so undo counts are taken
 * relative to a fresh history.
 */
#include "FieldTestSupport.h"
#include "GestureCounter.h"
#include "GlyphRecorder.h"
#include "ImageTestHelpers.h"
#include "KeyEvents.h"
#include "KitTestSupport.h"
#include "Palette.h"
#include "ValueField.h"

#include <gtest/gtest.h>

#include <limits>

using fieldtest::flushMessages;
using kittest::makeMouseEvent;

namespace
{
// Per the typed rows below, this parameter holds 0 to 1: typing 150 % stores 1.0 and -20 % stores
// 0.0.
const juce::String widthId { "Width 1" };
// Per the typed rows below, this parameter spans -20 to +20 dB: -30 stores -20 and 1e39 stores 20.
const juce::String gainId { "Master Gain (Pre)" };

class ValueFieldTest : public kittest::ProcessorFixture
{
protected:
    // Builds a field bound to the named parameter; the first test shows that the id passed last
    // becomes the text editor's title. The 64 by 20 size is what that test's bounds check relies
    // on: the box is inset 4 pixels left and right and 2 top and bottom, giving 56 by 16.
    std::unique_ptr<mw::ui::ValueField> makeField (const juce::String& id, mw::ui::ValueFormat format, const juce::String& label = {})
    {
        auto field = std::make_unique<mw::ui::ValueField> (parameter (id), std::move (format), label, juce::Colours::orange, id);
        field->setSize (64, 20);
        return field;
    }

    // A press and a release at one point with no drag event between them; the field answers such a
    // click by opening its editor, which most tests rely on to reach the box.
    static void click (mw::ui::ValueField& field)
    {
        const juce::Point<float> at { 30.0f, 10.0f };
        field.mouseDown (makeMouseEvent (field, at));
        field.mouseUp (makeMouseEvent (field, at, {}, 1, at));
    }

    // One press, one drag event to start plus offset, and the release at that same point, with the
    // same modifiers on all three so that a held shift counts for the whole movement.
    static void drag (mw::ui::ValueField& field, juce::Point<float> offset, juce::ModifierKeys mods = {})
    {
        const juce::Point<float> start { 30.0f, 10.0f };
        field.mouseDown (makeMouseEvent (field, start, mods));
        field.mouseDrag (makeMouseEvent (field, start + offset, mods, 1, start, true));
        field.mouseUp (makeMouseEvent (field, start + offset, mods, 1, start, true));
    }
};

TEST_F (ValueFieldTest, AClickOpensTheEditorWithTheEditTextSelected)
{
    setPlainValue (widthId, 0.37f);
    auto field = makeField (widthId, mw::ui::percentFormat());

    click (*field);

    ASSERT_TRUE (field->isTextEditorOpen());
    // A value of 0.37 edits as 37, the bare percentage without its unit, and the whole text starts
    // selected so that typing replaces it.
    EXPECT_EQ (field->getTextEditor()->getText(), "37");
    EXPECT_EQ (field->getTextEditor()->getHighlightedText(), "37");
    EXPECT_EQ (field->getTextEditor()->getBounds(), juce::Rectangle<int> (4, 2, 56, 16));
    EXPECT_EQ (field->getTextEditor()->getTitle(), widthId);
    // Opening the box alone records nothing in the undo history.
    EXPECT_EQ (undoSteps(), 0u);

    // The second click of a double-click lands on the open box; the field adds nothing.
    field->mouseDoubleClick (makeMouseEvent (*field, { 30.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (field->isTextEditorOpen());
    EXPECT_FLOAT_EQ (plainValue (widthId), 0.37f);
}

// One typed entry: the parameter, the text placed in the box, the key that ends the edit, and the
// plain value expected afterwards.
struct TypedCase
{
    const char* id;
    const char* text;
    int keyCode;
    float expected;
};

TEST_F (ValueFieldTest, ReturnCommitsEscapeDiscardsAndValuesAreLimitedToTheRange)
{
    // Width starts each row at 0.8 and gain at 0, so rows whose expected value equals the start
    // show that nothing was stored: an unreadable word, an empty box and Escape. The 1e39 row
    // reaches 20 because the number reader gives the largest float for it, which the field then
    // limits to the range end.
    for (const auto& row : { TypedCase { "Width 1", "50", juce::KeyPress::returnKey, 0.5f },
                             TypedCase { "Width 1", "150", juce::KeyPress::returnKey, 1.0f },
                             TypedCase { "Width 1", "-20 %", juce::KeyPress::returnKey, 0.0f },
                             TypedCase { "Width 1", "wide", juce::KeyPress::returnKey, 0.8f },
                             TypedCase { "Width 1", "", juce::KeyPress::returnKey, 0.8f },
                             TypedCase { "Width 1", "50", juce::KeyPress::escapeKey, 0.8f },
                             TypedCase { "Master Gain (Pre)", "-6.5 dB", juce::KeyPress::returnKey, -6.5f },
                             TypedCase { "Master Gain (Pre)", "-30", juce::KeyPress::returnKey, -20.0f },
                             TypedCase { "Master Gain (Pre)", "1e39", juce::KeyPress::returnKey, 20.0f } })
    {
        // Names the row in any failure message, since one test walks all of them.
        SCOPED_TRACE (juce::String (row.id) + " \"" + row.text + "\"");
        const bool isWidth = juce::String (row.id) == widthId;
        setPlainValue (row.id, isWidth ? 0.8f : 0.0f);
        const auto before = plainValue (row.id);
        const auto stepsBefore = undoSteps();
        auto field = makeField (row.id, isWidth ? mw::ui::percentFormat() : mw::ui::decibelFormat());
        click (*field);
        ASSERT_TRUE (field->isTextEditorOpen());

        // Replaces the box's text without sending a change message, standing in for typing.
        field->getTextEditor()->setText (row.text, false);
        field->getTextEditor()->keyPressed (juce::KeyPress (row.keyCode));
        // Runs any commit the key press queued, so the checks below see its result.
        flushMessages();

        EXPECT_FALSE (field->isTextEditorOpen());
        // The box is removed from the field, not just hidden.
        EXPECT_EQ (field->getNumChildComponents(), 0);
        EXPECT_NEAR (plainValue (row.id), row.expected, 1.0e-5f);
        EXPECT_NEAR (field->getCachedValue(), row.expected, 1.0e-5f);
        // An undo step is expected only when the stored value moved; rows left at their start
        // value must not grow the count.
        EXPECT_EQ (undoSteps(), stepsBefore + (std::abs (row.expected - before) > 1.0e-5f ? 1u : 0u));
    }
}

TEST_F (ValueFieldTest, LosingTheFocusCommits)
{
    auto field = makeField (gainId, mw::ui::decibelFormat());
    click (*field);
    field->getTextEditor()->setText ("3", false);

    // Losing focus by a click elsewhere commits like Return: the typed 3 is stored as 3 dB with
    // one undo step.
    field->getTextEditor()->focusLost (juce::Component::focusChangedByMouseClick);
    flushMessages();

    EXPECT_FALSE (field->isTextEditorOpen());
    EXPECT_FLOAT_EQ (plainValue (gainId), 3.0f);
    EXPECT_EQ (undoSteps(), 1u);
}

// The field must notice that the box still holds the text it opened with and leave the parameter
// alone, instead of storing the rounded text, which would turn 0.505 into 0.50 or -119.97 into
// -120.0.
TEST_F (ValueFieldTest, ABoxLeftAsItOpenedChangesNothing)
{
    struct LookCase
    {
        const char* id;
        // A factory rather than a format, so each pass builds its own.
        mw::ui::ValueFormat (*format)();
        float value;
        // The edit text: the value rounded, which committed would move the value.
        const char* shown;
    };

    for (const auto& row : { LookCase { "Spread 1", mw::ui::percentOrMonoFormat, 0.505f, "50" },
                             LookCase { "Band Gain (Post) 1", mw::ui::levelDecibelFormat, -6.23f, "-6.2" },
                             LookCase { "Band Gain (Post) 1", mw::ui::levelDecibelFormat, -119.97f, "-120.0" } })
    {
        // Both ways of closing the box are tried, since each is a commit path.
        for (const bool byFocusLoss : { false, true })
        {
            SCOPED_TRACE (juce::String (row.id) + " at " + juce::String (row.value) + (byFocusLoss ? ", focus lost" : ", Return"));
            setPlainValue (row.id, row.value);
            // Read as the normalised value and compared exactly, so even a move smaller than the
            // display rounding fails the check.
            const auto before = parameter (row.id).getValue();
            // Counts gesture begins on the parameter; an untouched value must not even open a
            // gesture.
            kittest::GestureCounter gestures (parameter (row.id));
            auto field = makeField (row.id, row.format());
            click (*field);
            ASSERT_TRUE (field->isTextEditorOpen());
            ASSERT_EQ (field->getTextEditor()->getText(), row.shown);

            if (byFocusLoss)
                field->getTextEditor()->focusLost (juce::Component::focusChangedByMouseClick);
            else
                field->getTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

            flushMessages();

            EXPECT_FALSE (field->isTextEditorOpen());
            EXPECT_EQ (parameter (row.id).getValue(), before);
            EXPECT_EQ (gestures.begins, 0);
            EXPECT_EQ (undoSteps(), 0u);
        }
    }
}

TEST_F (ValueFieldTest, APasteLongerThanAnyValueIsCutToTheBoxAndReadAtOnce)
{
    // A million nines, far more than any value needs.
    const auto digits = juce::String::repeatedString ("9", 1000000);
    juce::SystemClipboard::copyTextToClipboard (digits);

    // When the copied text does not come back, there is no clipboard to paste from, so the test is
    // skipped rather than failed.
    if (juce::SystemClipboard::getTextFromClipboard() != digits)
        GTEST_SKIP() << "no clipboard (scripts/test.sh provides an X display)";

    setPlainValue (widthId, 0.5f);
    auto field = makeField (widthId, mw::ui::percentFormat());
    click (*field);
    ASSERT_TRUE (field->isTextEditorOpen());
    auto* box = field->getTextEditor();

    // keyPressed returning true means the box took the paste shortcut.
    EXPECT_TRUE (box->keyPressed (testsupport::commandKeyOnWindows ('v')));
    // Empties the clipboard again so the megabyte does not stay behind after the test.
    juce::SystemClipboard::copyTextToClipboard ({});
    // Compared by length and content, so that a failure does not print a megabyte.
    EXPECT_EQ (box->getTotalNumChars(), mw::ui::CmdPassingTextEditor::maximumTextLength);
    EXPECT_TRUE (box->getText().containsOnly ("9"));

    box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    flushMessages();

    // 64 nines are far past the range: its end.
    EXPECT_FALSE (field->isTextEditorOpen());
    EXPECT_FLOAT_EQ (plainValue (widthId), 1.0f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (ValueFieldTest, AReaderThatReturnsNotANumberChangesNothing)
{
    auto format = mw::ui::decibelFormat();
    // The reader returns a value, not an empty optional, so an empty result cannot be what rejects
    // it; the parameter must still keep its 0 dB and no undo step may be recorded.
    format.parse = [] (const juce::String&) -> std::optional<float>
    { return std::numeric_limits<float>::quiet_NaN(); };
    auto field = makeField (gainId, format);
    click (*field);

    // Closes the box directly, without a key or a focus change.
    field->hideTextEditor (true);
    flushMessages();

    EXPECT_FLOAT_EQ (plainValue (gainId), 0.0f);
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (ValueFieldTest, OverrideTextAndDisabledFieldsOpenNoEditor)
{
    auto overridden = makeField (gainId, mw::ui::decibelFormat());
    // Draggable, so the drag below would move a plain field: 60 pixels up over the 40 dB range
    // covered in 240 pixels would be +10 dB. The final checks show the gain stayed at 0 dB.
    overridden->setDraggable (true);
    overridden->setOverrideText ("LINKED");
    click (*overridden);
    drag (*overridden, { 0.0f, -60.0f });
    EXPECT_FALSE (overridden->isTextEditorOpen());

    auto disabled = makeField (gainId, mw::ui::decibelFormat());
    disabled->setEnabled (false);
    click (*disabled);
    // Even a direct request to open the box is refused while the field is disabled.
    disabled->showTextEditor();
    EXPECT_FALSE (disabled->isTextEditorOpen());

    // A parent that is disabled disables the field too.
    juce::Component parent;
    // Only the parent is disabled here; the field's own enabled flag stays true.
    auto child = makeField (gainId, mw::ui::decibelFormat());
    parent.addChildComponent (*child);
    parent.setEnabled (false);
    click (*child);
    EXPECT_FALSE (child->isTextEditorOpen());

    // None of the attempts above, the clicks, the drag or showTextEditor, changed the gain or
    // added an undo step.
    EXPECT_FLOAT_EQ (plainValue (gainId), 0.0f);
    EXPECT_EQ (undoSteps(), 0u);
}

// One drag: the movement from the press point, whether shift is held, the width expected after it,
// and whether the field should report a drag at all.
struct DragCase
{
    const char* name;
    juce::Point<float> offset;
    bool shift;
    float expected;
    bool drags;
};

TEST_F (ValueFieldTest, DraggableFieldsCoverTheRangeInTwoHundredFortyPixels)
{
    // With the 0 to 1 width range over 240 pixels, one pixel is 1/240: 24 pixels up moves 0.5 to
    // 0.6 and 48 down moves it to 0.3. Shift makes movement four times finer, so 96 pixels up also
    // gives 0.6. 500 pixels up would add more than 2 and stops at 1.0. Three pixels down are
    // 0.0125, and the row expects 0.49 rather than 0.4875. Three vertical pixels already count as
    // a drag, while the sideways row's two do not.
    for (const auto& row : { DragCase { "up", { 0.0f, -24.0f }, false, 0.6f, true },
                             DragCase { "down", { 0.0f, 48.0f }, false, 0.3f, true },
                             DragCase { "fine", { 0.0f, -96.0f }, true, 0.6f, true },
                             DragCase { "past the top", { 0.0f, -500.0f }, false, 1.0f, true },
                             DragCase { "three pixels", { 0.0f, 3.0f }, false, 0.49f, true },
                             // Only vertical movement counts toward the threshold.
                             DragCase { "sideways", { 40.0f, 2.0f }, false, 0.5f, false } })
    {
        SCOPED_TRACE (row.name);
        setPlainValue (widthId, 0.5f);
        const auto stepsBefore = undoSteps();
        auto field = makeField (widthId, mw::ui::percentFormat());
        field->setDraggable (true);
        // Records each reported drag state, so the test can check that a drag reports exactly a
        // start and then an end.
        std::vector<bool> dragStates;
        field->onDragStateChanged = [&dragStates] (bool dragging)
        { dragStates.push_back (dragging); };

        drag (*field, row.offset, row.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys {});

        EXPECT_NEAR (plainValue (widthId), row.expected, 1.0e-5f);
        const auto expectedStates = row.drags ? std::vector<bool> { true, false } : std::vector<bool> {};
        EXPECT_EQ (dragStates, expectedStates);
        // A whole drag is one undo step, however many values it passed through.
        EXPECT_EQ (undoSteps(), stepsBefore + (row.drags ? 1u : 0u));
        // A drag is no click: only a press without a drag opens the box.
        EXPECT_EQ (field->isTextEditorOpen(), ! row.drags);
    }
}

TEST_F (ValueFieldTest, ANonDraggableFieldIgnoresDrags)
{
    auto field = makeField (widthId, mw::ui::percentFormat());
    int dragCalls = 0;
    field->onDragStateChanged = [&dragCalls] (bool)
    { ++dragCalls; };

    drag (*field, { 0.0f, -100.0f });

    // Width is never set in this test, so 1.0 is the value the fixture starts with; the drag left
    // it there.
    EXPECT_FLOAT_EQ (plainValue (widthId), 1.0f);
    EXPECT_EQ (dragCalls, 0);
    // A field that cannot be dragged shows the text cursor, since pressing it only opens the box.
    EXPECT_EQ (field->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::IBeamCursor));
}

TEST_F (ValueFieldTest, DestroyedMidDragLeavesNoGestureOpen)
{
    setPlainValue (widthId, 0.5f);
    auto field = makeField (widthId, mw::ui::percentFormat());
    field->setDraggable (true);
    const juce::Point<float> start { 30.0f, 10.0f };
    field->mouseDown (makeMouseEvent (*field, start));
    // The drag moves the width from 0.5 to 0.6, and the release never comes.
    field->mouseDrag (makeMouseEvent (*field, start + juce::Point<float> { 0.0f, -24.0f }, {}, 1, start, true));

    // Destroying the field mid-drag must end the open gesture, so the history holds a step that
    // undo can revert.
    field.reset();

    EXPECT_EQ (undoSteps(), 1u) << "the drag's gesture was closed and recorded";
    history.undo();
    // Undoing that step returns the width to 0.5, so the step covered the drag's change.
    EXPECT_FLOAT_EQ (plainValue (widthId), 0.5f);
}

TEST_F (ValueFieldTest, FollowsChangesMadeElsewhereWhileTheEditorKeepsItsText)
{
    auto field = makeField (gainId, mw::ui::decibelFormat());
    click (*field);
    field->getTextEditor()->setText ("4", false);

    // Changed from outside the field while the box is open.
    setPlainValue (gainId, -3.0f);

    // The cached value follows the parameter, but the box keeps the typed text so the edit is not
    // overwritten.
    EXPECT_FLOAT_EQ (field->getCachedValue(), -3.0f);
    EXPECT_EQ (field->getTextEditor()->getText(), "4");
}

TEST_F (ValueFieldTest, DestroyedWithAQueuedCommit)
{
    auto field = makeField (gainId, mw::ui::decibelFormat());
    click (*field);
    field->getTextEditor()->setText ("4", false);
    // Return queues the commit instead of running it now.
    field->getTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The field is destroyed before the queue runs, so the queued commit must do nothing: the gain
    // keeps its 0 dB instead of taking the typed 4.
    field.reset();
    flushMessages();

    EXPECT_FLOAT_EQ (plainValue (gainId), 0.0f);
}

//==============================================================================
juce::Image render (juce::Component& component)
{
    return kittest::paintAlone (component, false);
}

// Highest pixel brightness in the area, 0 for an empty area; tells light text from dimmed text.
float brightestText (const juce::Image& image, juce::Rectangle<int> area)
{
    float brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());

    return brightest;
}

// Sum of pixel brightnesses, a measure of how much ink the area holds; more or longer text gives a
// larger sum.
float totalBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();

    return sum;
}

// Whether any pixel of the area is within `tolerance` of the colour: text strokes are thin, so
// their cores are what carry the colour.
bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (kittest::coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}

TEST_F (ValueFieldTest, PaintsLabelLeftValueRightAndDimsWhenDisabled)
{
    const auto labelColour = mw::ui::Palette::bandColours[0];
    // 100 pixels wide, so the area from x 50 to 94 holds the value drawn at the right, while the
    // label IN sits in the area from x 6 to 22.
    auto field = std::make_unique<mw::ui::ValueField> (parameter (gainId), mw::ui::decibelFormat(), "IN", labelColour, gainId);
    field->setSize (100, 20);
    const auto image = render (*field);

    // The label's ink is in its colour at the left; the value's light ink at the right.
    EXPECT_TRUE (containsColour (image, { 6, 4, 16, 12 }, labelColour, 40));
    EXPECT_FALSE (containsColour (image, { 50, 4, 44, 12 }, labelColour, 40));
    const auto enabledBrightness = brightestText (image, { 50, 4, 44, 12 });
    // Enabled value text is drawn light, above 0.7 brightness.
    EXPECT_GT (enabledBrightness, 0.7f);

    field->setEnabled (false);
    const auto disabledBrightness = brightestText (render (*field), { 50, 4, 44, 12 });
    // Disabling must dim the brightest value pixel by more than 0.2.
    EXPECT_LT (disabledBrightness, enabledBrightness - 0.2f);

    field->setEnabled (true);
    field->setOverrideText ("--");
    const auto overriddenInk = totalBrightness (render (*field), { 50, 4, 44, 12 });
    // Clearing the override brings the value text back, here 0.0 dB.
    field->setOverrideText ({});
    const auto valueInk = totalBrightness (render (*field), { 50, 4, 44, 12 });
    // "--" carries far less ink than "0.0 dB".
    EXPECT_LT (overriddenInk, valueInk * 0.8f) << "the override text replaces the value";
}

// One fitting case: the field width, the gain to show, an override text (empty keeps the value),
// whether every glyph is kept, and the bounds on the narrowest horizontal scale drawn.
struct FittedCase
{
    const char* what;
    int width;
    float gain;
    const char* overrideText;
    bool whole;
    float narrowestScale, widestScale;
};

// A text wider than the text area is narrowed to fit, never cut, down to a readable limit; a text
// that fits keeps its width; only a text past the limit is cut, to an ellipsis.
TEST_F (ValueFieldTest, TextsWiderThanTheFieldAreNarrowedToFit)
{
    // At 10.5 pixels a mono character is 4.85 pixels wide: "-20.0 dB" needs 38.8 of the 36 a
    // 48 pixel field has for text.
    for (const auto& row : { FittedCase { "a text that fits", 48, -9.9f, "", true, 1.0f, 1.0f },
                             FittedCase { "the widest gain", 48, -20.0f, "", true, 0.9f, 0.95f },
                             FittedCase { "past the limit", 48, 0.0f, "-20.00000 dB", false, 0.8f, 0.8f } })
    {
        // Worked through: -9.9 dB is 7 characters, 33.95 pixels, and fits the 36 at full width.
        // -20.0 dB needs a scale of 36/38.8, about 0.93. The 12 character override needs 58.2
        // pixels, a scale near 0.62, which is past the limit, so it is cut and drawn at 0.8.
        SCOPED_TRACE (row.what);
        setPlainValue (gainId, row.gain);
        auto field = makeField (gainId, mw::ui::decibelFormat());
        field->setOverrideText (row.overrideText);
        field->setSize (row.width, 16);
        // Records the glyphs drawn at the tested width, and then with 200 more pixels, where every
        // text fits at full width.
        const auto own = kittest::recordPaint (*field);
        field->setSize (row.width + 200, 16);
        const auto wider = kittest::recordPaint (*field);

        // Identical glyph sequences in both recordings mean nothing was cut at the narrow width.
        EXPECT_EQ (own.glyphNumbers() == wider.glyphNumbers(), row.whole);
        EXPECT_GE (own.smallestHorizontalScale(), row.narrowestScale);
        EXPECT_LE (own.smallestHorizontalScale(), row.widestScale);
        EXPECT_FLOAT_EQ (wider.smallestHorizontalScale(), 1.0f);
    }
}
} // namespace
