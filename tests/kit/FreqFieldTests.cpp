/*
 * Exercises the frequency field against real parameters of the processor fixture, looked up by id.
 * The field is driven through its mouse, key and text-editor entry points, and each test reads
 * back the plain value, the number of undo steps and sometimes the gestures. Dragging maps
 * distance exponentially, small moves open a text editor, arrow keys step by a ratio, and typed
 * text is parsed, snapped into range and committed or discarded. The last tests check the
 * preferred width and paint the field alone to find its markers and readout by pixel.
 */
#include "FieldTestSupport.h"
#include "FreqField.h"
#include "GestureCounter.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "Palette.h"
#include "Typefaces.h"
#include "ValueFormat.h"

#include <gtest/gtest.h>

using fieldtest::flushMessages;
using kittest::makeMouseEvent;

namespace
{
// A crossover frequency: 25 Hz to 22 kHz in whole hertz, 1 kHz by default.
const juce::String frequencyId { "Freq 3" };
// 20 to 500 Hz in whole hertz: low enough for a fine step to be smaller than the interval.
const juce::String monoBelowId { "Mono Below" };

class FreqFieldTest : public kittest::ProcessorFixture
{
protected:
    std::unique_ptr<mw::ui::FreqField> makeField (const juce::String& id = frequencyId)
    {
        // 60 by 18 pixels, so the drag start used below, (30, 9), is the field's centre.
        auto field = std::make_unique<mw::ui::FreqField> (parameter (id), id, juce::Justification::centred);
        field->setSize (60, 18);
        return field;
    }

    void drag (mw::ui::FreqField& field, juce::Point<float> offset, juce::ModifierKeys mods = {})
    {
        const juce::Point<float> start { 30.0f, 9.0f };
        // Events go straight to the handlers with no window, so the result does not depend on a
        // display or on real pointer input.
        field.mouseDown (makeMouseEvent (field, start, mods));
        // Through a point halfway, as a real drag arrives in many small moves.
        field.mouseDrag (makeMouseEvent (field, start + offset / 2.0f, mods, 1, start, true));
        field.mouseDrag (makeMouseEvent (field, start + offset, mods, 1, start, true));
        field.mouseUp (makeMouseEvent (field, start + offset, mods, 1, start, true));
    }

    void typeAndPress (mw::ui::FreqField& field, const juce::String& text, int keyCode)
    {
        ASSERT_TRUE (field.isTextEditorOpen());
        auto* editor = field.getTextEditor();
        // False keeps the text editor from sending a change message, so the only thing the field
        // reacts to is the key that follows.
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (keyCode));
        // Delivers whatever the key posted, so a commit or close has happened before the caller
        // checks anything.
        flushMessages();
    }
};

// One drag: offsets in pixels, whether Shift is held, and the plain frequency expected after the
// drag starts from 1000 Hz.
struct DragCase
{
    float dx;
    float dy;
    bool shift;
    float expectedHz;
};

TEST_F (FreqFieldTest, DragsExponentiallyOneOctavePerEightyPixels)
{
    // The rows fit hz = 1000 * 2^((dx - dy) / 80), which Shift slows to a fifth. 80 right or 80 up
    // gives 2000, 160 down gives 250, and 40 right plus 40 up adds to 80. With Shift, 400 pixels
    // is one octave and 80 pixels is 2^0.2 = 1.1487, which rounds to 1149 Hz.
    for (const auto& row : { DragCase { 80.0f, 0.0f, false, 2000.0f },
                             DragCase { 0.0f, -80.0f, false, 2000.0f },
                             DragCase { -80.0f, 0.0f, false, 500.0f },
                             DragCase { 0.0f, 160.0f, false, 250.0f },
                             DragCase { 40.0f, -40.0f, false, 2000.0f },
                             DragCase { 400.0f, 0.0f, true, 2000.0f },
                             DragCase { 80.0f, 0.0f, true, 1149.0f },
                             // Far past the range's end: limited to it, never infinite.
                             DragCase { 20000.0f, 0.0f, false, 22000.0f } })
    {
        SCOPED_TRACE (juce::String (row.dx) + ", " + juce::String (row.dy) + (row.shift ? " with Shift" : ""));
        setPlainValue (frequencyId, 1000.0f);
        const auto stepsBefore = undoSteps();
        auto field = makeField();

        drag (*field, { row.dx, row.dy }, row.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys {});

        EXPECT_NEAR (plainValue (frequencyId), row.expectedHz, 0.5f);
        // Each drag must add exactly one undo step, however many drag events it carries.
        EXPECT_EQ (undoSteps(), stepsBefore + 1) << "one drag, one undo step";
        EXPECT_FALSE (field->isGestureOpen());
        EXPECT_FALSE (field->isTextEditorOpen());
    }
}

TEST_F (FreqFieldTest, OppositeMovesCancelAndTheDragPassesThroughTheConstraint)
{
    auto field = makeField();
    // Forty right and forty down give dx - dy = 0, so the value stays at 1000 Hz.
    drag (*field, { 40.0f, 40.0f });
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1000.0f);

    // 160 pixels would be two octaves, 4000 Hz; the constraint caps it at 1500, so the drag's
    // value must pass through it before reaching the parameter.
    field->constraint = [] (float hz)
    { return juce::jlimit (500.0f, 1500.0f, hz); };
    drag (*field, { 160.0f, 0.0f });
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1500.0f);
}

TEST_F (FreqFieldTest, AClickUnderThreePixelsOpensTheEditorAndChangesNothing)
{
    auto field = makeField();
    const juce::Point<float> start { 30.0f, 9.0f };

    field->mouseDown (makeMouseEvent (*field, start));
    // Two pixels on each axis stays under the threshold the test name gives, so the gesture counts
    // as a click.
    field->mouseDrag (makeMouseEvent (*field, start + juce::Point<float> { 2.0f, 2.0f }, {}, 1, start, true));
    field->mouseUp (makeMouseEvent (*field, start + juce::Point<float> { 2.0f, 2.0f }, {}, 1, start, true));

    ASSERT_TRUE (field->isTextEditorOpen());
    // 1000 Hz is shown in the editor as "1.00k" and is all selected, so typing replaces it.
    EXPECT_EQ (field->getTextEditor()->getText(), "1.00k");
    EXPECT_EQ (field->getTextEditor()->getHighlightedText(), "1.00k");
    EXPECT_EQ (field->getTextEditor()->getBounds(), field->getLocalBounds());
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1000.0f);
    // Zero undo steps and no open gesture: opening the editor must not touch the parameter.
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_FALSE (field->isGestureOpen());

    // Three pixels is a drag, which opens no editor.
    auto other = makeField();
    other->mouseDown (makeMouseEvent (*other, start));
    other->mouseDrag (makeMouseEvent (*other, start + juce::Point<float> { 3.0f, 0.0f }, {}, 1, start, true));
    other->mouseUp (makeMouseEvent (*other, start + juce::Point<float> { 3.0f, 0.0f }, {}, 1, start, true));
    EXPECT_FALSE (other->isTextEditorOpen());
    // 1000 * 2^(3/80) is about 1026.3 Hz, so a three-pixel move already changes the value through
    // the drag mapping.
    EXPECT_NEAR (plainValue (frequencyId), 1000.0f * std::exp2 (3.0f / 80.0f), 0.5f);
}

struct KeyCase
{
    const char* name;
    const char* id;
    float startHz;
    juce::KeyPress key;
    bool handled;
    float expectedHz;
};

TEST_F (FreqFieldTest, ArrowKeysStepByThreeAndHalfAPercent)
{
    using juce::KeyPress;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    constexpr auto command = juce::ModifierKeys::commandModifier;

    // Plain steps fit multiplying or dividing by 1.03 and Shift steps by 1.005. 1000 down becomes
    // 970.87, which whole hertz makes 971; 1000 up with Shift becomes exactly 1005. At 30 Hz with
    // Shift, 30.15 would snap back to 30, yet the rows expect 31, so a step moves at least one
    // whole hertz. Rows at a range end stay put but still report the key as handled.
    for (const auto& row : { KeyCase { "up", "Freq 3", 1000.0f, KeyPress (KeyPress::upKey), true, 1030.0f },
                             KeyCase { "right", "Freq 3", 1000.0f, KeyPress (KeyPress::rightKey), true, 1030.0f },
                             KeyCase { "fine up", "Freq 3", 1000.0f, KeyPress (KeyPress::upKey, shift, 0), true, 1005.0f },
                             KeyCase { "down", "Freq 3", 1030.0f, KeyPress (KeyPress::downKey), true, 1000.0f },
                             KeyCase { "left", "Freq 3", 1000.0f, KeyPress (KeyPress::leftKey), true, 971.0f },
                             KeyCase { "fine down", "Freq 3", 1000.0f, KeyPress (KeyPress::downKey, shift, 0), true, 995.0f },
                             // Below 100 Hz half a percent is less than the whole-hertz interval.
                             KeyCase { "fine up, low", "Mono Below", 30.0f, KeyPress (KeyPress::upKey, shift, 0), true, 31.0f },
                             KeyCase { "fine down, low", "Mono Below", 30.0f, KeyPress (KeyPress::leftKey, shift, 0), true, 29.0f },
                             KeyCase { "up, lower still", "Mono Below", 20.0f, KeyPress (KeyPress::upKey), true, 21.0f },
                             KeyCase { "down at the start", "Mono Below", 20.0f, KeyPress (KeyPress::downKey, shift, 0), true, 20.0f },
                             KeyCase { "up at the end", "Freq 3", 22000.0f, KeyPress (KeyPress::upKey), true, 22000.0f },
                             // Command shortcuts and other keys travel on.
                             KeyCase { "command up", "Freq 3", 1000.0f, KeyPress (KeyPress::upKey, command, 0), false, 1000.0f },
                             KeyCase { "letter", "Freq 3", 1000.0f, KeyPress ('k', {}, 'k'), false, 1000.0f },
                             KeyCase { "shift return", "Freq 3", 1000.0f, KeyPress (KeyPress::returnKey, shift, 0), false, 1000.0f } })
    {
        SCOPED_TRACE (row.name);
        setPlainValue (row.id, row.startHz);
        const auto stepsBefore = undoSteps();
        auto field = makeField (row.id);

        EXPECT_EQ (field->keyPressed (row.key), row.handled);
        EXPECT_FLOAT_EQ (plainValue (row.id), row.expectedHz);
        // An undo step is expected only when the value really moved, so a handled key that changes
        // nothing adds none.
        EXPECT_EQ (undoSteps(), stepsBefore + (row.expectedHz != row.startHz ? 1u : 0u));
        EXPECT_FALSE (field->isTextEditorOpen());
    }
}

TEST_F (FreqFieldTest, ReturnOpensTheEditor)
{
    setPlainValue (frequencyId, 440.0f);
    auto field = makeField();

    EXPECT_TRUE (field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (field->isTextEditorOpen());
    // 440 Hz is shown as "440", while 1000 Hz is shown as "1.00k".
    EXPECT_EQ (field->getTextEditor()->getText(), "440");
}

struct TypedCase
{
    const char* text;
    int keyCode;
    float expectedHz;
};

TEST_F (FreqFieldTest, ReturnCommitsEscapeDiscardsAndUnreadableTextChangesNothing)
{
    // A 1 followed by 38 zeros and a k is 1e41, past the largest float.
    const auto overflow = "1" + juce::String::repeatedString ("0", 38) + "k";

    // Text is read with a k suffix, a comma as decimal mark, an ignored unit and an ignored minus
    // sign. "1e3" is expected to land at 25 Hz like "3", not at 1000. Text that cannot be read, is
    // empty or overflows leaves 1000, and Escape discards a readable entry.
    for (const auto& row : { TypedCase { "1.2k", juce::KeyPress::returnKey, 1200.0f },
                             TypedCase { "1,5k", juce::KeyPress::returnKey, 1500.0f },
                             TypedCase { "250 Hz", juce::KeyPress::returnKey, 250.0f },
                             TypedCase { "-500", juce::KeyPress::returnKey, 500.0f },
                             TypedCase { "1e3", juce::KeyPress::returnKey, 25.0f },
                             // Outside the range: brought into it by snapping.
                             TypedCase { "50k", juce::KeyPress::returnKey, 22000.0f },
                             TypedCase { "3", juce::KeyPress::returnKey, 25.0f },
                             TypedCase { "off", juce::KeyPress::returnKey, 1000.0f },
                             TypedCase { "", juce::KeyPress::returnKey, 1000.0f },
                             TypedCase { overflow.toRawUTF8(), juce::KeyPress::returnKey, 1000.0f },
                             TypedCase { "1.2k", juce::KeyPress::escapeKey, 1000.0f } })
    {
        SCOPED_TRACE (juce::String (row.text) + (row.keyCode == juce::KeyPress::escapeKey ? " and Escape" : " and Return"));
        setPlainValue (frequencyId, 1000.0f);
        const auto stepsBefore = undoSteps();
        auto field = makeField();
        field->showTextEditor();

        typeAndPress (*field, row.text, row.keyCode);

        EXPECT_FALSE (field->isTextEditorOpen());
        // No child components may be left behind once the editor closes, whichever key closed it.
        EXPECT_EQ (field->getNumChildComponents(), 0);
        EXPECT_FLOAT_EQ (plainValue (frequencyId), row.expectedHz);
        // As with keys, exactly one undo step is expected whenever the committed value differs
        // from 1000.
        EXPECT_EQ (undoSteps(), stepsBefore + (row.expectedHz != 1000.0f ? 1u : 0u));
    }
}

TEST_F (FreqFieldTest, ABoxLeftAsItOpenedChangesNothing)
{
    struct LookCase
    {
        float hz;
        // The edit text: kilohertz with two decimals, which committed would round the value.
        const char* shown;
    };

    // Committing "2.35k" would turn 2345 Hz into 2350, so the field must see that the text was
    // left untouched and change nothing.
    for (const auto& row : { LookCase { 2345.0f, "2.35k" }, LookCase { 12345.0f, "12.35k" } })
    {
        for (const bool byFocusLoss : { false, true })
        {
            SCOPED_TRACE (juce::String (row.hz) + (byFocusLoss ? " and focus lost" : " and Return"));
            setPlainValue (frequencyId, row.hz);
            kittest::GestureCounter gestures (parameter (frequencyId));
            auto field = makeField();
            field->showTextEditor();
            ASSERT_TRUE (field->isTextEditorOpen());
            ASSERT_EQ (field->getTextEditor()->getText(), row.shown);

            if (byFocusLoss)
            {
                field->getTextEditor()->focusLost (juce::Component::focusChangedByMouseClick);
                flushMessages();
            }
            else
            {
                typeAndPress (*field, row.shown, juce::KeyPress::returnKey);
            }

            EXPECT_FALSE (field->isTextEditorOpen());
            EXPECT_FLOAT_EQ (plainValue (frequencyId), row.hz);
            // Not even a gesture may begin, so a host sees no touch on the parameter.
            EXPECT_EQ (gestures.begins, 0);
            EXPECT_EQ (undoSteps(), 0u);
        }
    }
}

TEST_F (FreqFieldTest, LosingTheFocusCommits)
{
    auto field = makeField();
    field->showTextEditor();
    field->getTextEditor()->setText ("2.5 kHz", false);

    // Calls the editor's focus handler directly; losing the focus commits "2.5 kHz" as 2500 Hz,
    // the same as Return would.
    field->getTextEditor()->focusLost (juce::Component::focusChangedByMouseClick);
    flushMessages();

    EXPECT_FALSE (field->isTextEditorOpen());
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 2500.0f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (FreqFieldTest, AnOverflowingTextNeverReachesTheConstraint)
{
    auto field = makeField();
    int constraintCalls = 0;
    // A constraint that keeps a crossover apart from its neighbours by a ratio: an infinite input
    // would come out as not-a-number.
    field->constraint = [&constraintCalls] (float hz)
    {
        ++constraintCalls;
        // For any finite hz this returns hz, since the second term is zero; for infinity, (inf -
        // 5000) * 0 is NaN, so an overflowed value that reached it would come out as NaN.
        return hz - (hz - 5000.0f) * 0.0f;
    };
    field->showTextEditor();

    typeAndPress (*field, "1" + juce::String::repeatedString ("0", 38) + "k", juce::KeyPress::returnKey);

    // The overflowing text must be rejected before the constraint is called at all, leaving the
    // value at 1000 and never NaN.
    EXPECT_EQ (constraintCalls, 0);
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1000.0f);
    EXPECT_FALSE (std::isnan (parameter (frequencyId).getValue()));
}

TEST_F (FreqFieldTest, DoubleClickDiscardsTheEditorAndResetsToTheDefault)
{
    setPlainValue (frequencyId, 2000.0f);
    auto field = makeField();
    field->showTextEditor();
    field->getTextEditor()->setText ("5k", false);

    // The 2 marks a double click; it throws away the typed "5k" and moves from 2000 Hz to the 1000
    // Hz default in one undo step.
    field->mouseDoubleClick (makeMouseEvent (*field, { 30.0f, 9.0f }, {}, 2));
    flushMessages();

    EXPECT_FALSE (field->isTextEditorOpen());
    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1000.0f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (FreqFieldTest, ADisabledFieldOpensNoEditor)
{
    auto field = makeField();
    field->setEnabled (false);

    field->showTextEditor();

    EXPECT_FALSE (field->isTextEditorOpen());
}

TEST_F (FreqFieldTest, DestroyedWithItsEditorOpenOrAQueuedCommit)
{
    auto field = makeField();
    field->showTextEditor();
    field->getTextEditor()->setText ("3k", false);
    // Return is pressed without delivering messages, so anything the key left on the message queue
    // is still pending when the field is destroyed; flushing afterwards must leave the value at
    // 1000.
    field->getTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    field.reset();
    flushMessages();

    EXPECT_FLOAT_EQ (plainValue (frequencyId), 1000.0f);
}

TEST_F (FreqFieldTest, PreferredWidthIsTheTextWidthPlusPaddingAndMarkers)
{
    auto field = makeField();
    const auto textWidth = mw::ui::makeMonoFont (10.0f, true).getStringWidthFloat ("1.00 kHz");

    // Six pixels of padding on each side of the text of 1000 Hz. Boxed, each marker colour that is
    // set adds another 6 pixels: 18 with one marker, 24 with two.
    EXPECT_EQ (field->getPreferredWidth(), juce::roundToInt (textWidth + 12.0f));

    field->boxed = true;
    field->leftMarkerColour = juce::Colours::orange;
    EXPECT_EQ (field->getPreferredWidth(), juce::roundToInt (textWidth + 18.0f));

    field->rightMarkerColour = juce::Colours::green;
    EXPECT_EQ (field->getPreferredWidth(), juce::roundToInt (textWidth + 24.0f));
}

//==============================================================================
juce::Image render (juce::Component& component)
{
    return kittest::paintAlone (component, false);
}

TEST_F (FreqFieldTest, BoxedFieldDrawsBothMarkersEvenWhenNarrow)
{
    const auto left = mw::ui::Palette::bandColours[0];
    const auto right = mw::ui::Palette::bandColours[3];

    struct Row
    {
        int width;
        int rightMarkerX;
    };

    // The left marker sits at x 5.5 to 7.5. The right one is centred in the 6-pixel slot at the end
    // of the text area (x 72.5 at 80 wide); at 20 wide the text area is used up and the right
    // marker takes what remains of it (x 14.5).
    for (const auto& row : { Row { 80, 73 }, Row { 20, 15 } })
    {
        SCOPED_TRACE (row.width);
        auto field = makeField();
        field->boxed = true;
        field->leftMarkerColour = left;
        field->rightMarkerColour = right;
        field->setSize (row.width, 18);
        const auto image = render (*field);

        // Tolerance 40 per channel allows for antialiasing at the edges of the 2-pixel markers.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (6, 9), left, 40));
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (row.rightMarkerX, 9), right, 40));
    }
}

TEST_F (FreqFieldTest, AnOpenEditorHidesTheReadout)
{
    auto field = makeField();
    field->setSize (80, 18);
    const juce::Rectangle<int> textArea { 10, 3, 60, 12 };
    const auto closedInk = kittest::inkAmount (render (*field), textArea);

    field->showTextEditor();
    // The editor is hidden so the snapshot shows only the field's own painting, which must leave
    // the text area almost empty while the editor is open.
    field->getTextEditor()->setVisible (false);
    const auto openInk = kittest::inkAmount (render (*field), textArea);

    // Above 5 when closed and below 0.5 when open.
    EXPECT_GT (closedInk, 5.0);
    EXPECT_LT (openInk, 0.5);
}
} // namespace
