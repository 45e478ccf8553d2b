/*
 * A value field for a frequency parameter. It shows the formatted frequency, drags it on an octave
 * scale, steps it by a factor on the arrow keys, resets it on a double-click, and opens a
 * command-passing text box on a click or Return. mouseDown records the start. mouseDrag waits for
 * a 3 px movement before it begins a gesture, and mouseUp then either ends that gesture or, for a
 * plain click, opens the box. hideTextEditor closes the box, commits only text the user changed,
 * and leaves the deletion to a posted call. paint draws either a boxed readout with optional
 * markers or an unboxed one with a hover or focus outline, and skips the text while the box is
 * open.
 */
#include "FreqField.h"

#include "DrawingHelpers.h"
#include "HighlightFade.h"
#include "Palette.h"
#include "Typefaces.h"
#include "ValueFormat.h"

#include <cmath>

namespace mw::ui
{
namespace
{
    // A press that moves less than this is a click and opens the text box.
    constexpr float dragThreshold = 3.0f;
    // Pixels of drag per octave, coarse and with Shift.
    constexpr float pixelsPerOctave = 80.0f;
    // With Shift an octave takes 400 px instead of 80, so the drag is five times finer.
    constexpr float finePixelsPerOctave = 400.0f;
    // Arrow-key factors: 3 %, and 0.5 % with Shift.
    constexpr float stepFactor = 1.03f;
    // For example, 1000 Hz steps up to 1030 Hz and down to 1000 / 1.03, about 970.9 Hz; with
    // Shift, to 1005 Hz and about 995 Hz.
    constexpr float fineStepFactor = 1.005f;

    constexpr float readoutFontHeight = 10.0f;
    // Space around the readout text, and what each shown marker adds.
    constexpr int readoutPadding = 12;
    constexpr int markerAllowance = 6;

    constexpr float boxCorner = 4.0f;
    constexpr float unboxedCorner = 3.0f;
    constexpr float boxTextInset = 5.5f;
    constexpr float boxTextMargins = 10.0f;
    constexpr float markerWidth = 2.0f;
    constexpr float markerHeight = 8.0f;
    constexpr float markerCorner = 1.0f;
    constexpr float markerSlot = 6.0f;
    // The right marker sits at the middle of its slot less the 4-pixel gap next to the text.
    constexpr float rightMarkerGap = 4.0f;
    // Unboxed: the focus ring's and the hover outline's strengths, the text's inset and squeeze.
    constexpr float focusOutlineAlpha = 0.6f;
    constexpr float hoverOutlineAlpha = 0.25f;
    constexpr int unboxedTextInset = 3;
    constexpr float minimumHorizontalScale = 0.8f;

    // A marker colour with zero alpha means no marker: it takes no width in getPreferredWidth and
    // no slot in paint.
    bool isShown (juce::Colour marker)
    {
        return marker.getAlpha() != 0;
    }

} // namespace

FreqField::FreqField (juce::RangedAudioParameter& parameterToControl, juce::String title, juce::Justification textJustification) :
    ParameterHandle (parameterToControl, std::move (title)),
    justification (textJustification),
    attachment (parameterToControl, [this] (float)
                { repaint(); })
{
    attachment.sendInitialUpdate();
}

FreqField::~FreqField()
{
    // Deleting an open box takes its focus away, which it would report to this half-destroyed field.
    if (textEditor != nullptr)
        textEditor->removeListener (this);

    // A field destroyed in the middle of a drag would otherwise leave its gesture open.
    endGesture();
}

int FreqField::getPreferredWidth() const
{
    const auto textWidth = makeMonoFont (readoutFontHeight, true).getStringWidthFloat (formatFrequency (getValue()));
    // For example, text 40 px wide with both markers shown gives 40 + 12 + 2 × 6 = 64 px.
    const int markers = (isShown (leftMarkerColour) ? 1 : 0) + (isShown (rightMarkerColour) ? 1 : 0);
    return juce::roundToInt (textWidth + static_cast<float> (readoutPadding + markerAllowance * markers));
}

//==============================================================================
void FreqField::showTextEditor()
{
    // A second click while the box is open does nothing, and a disabled field never opens one.
    if (textEditor != nullptr || ! isEnabled())
        return;

    textEditor = makeCmdPassingTextEditor();
    auto& editor = *textEditor;

    editor.setFont (makeMonoFont (readoutFontHeight));
    editor.setJustification (justification);
    editor.setIndents (2, 0);
    editor.setColour (juce::TextEditor::backgroundColourId, Palette::fieldFill);
    // The resting outline is the focused one at 60 % (0x99).
    constexpr juce::uint8 restingOutlineAlpha = 0x99;
    editor.setColour (juce::TextEditor::outlineColourId, Palette::steelBlue.withAlpha (restingOutlineAlpha));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::steelBlue);
    editor.setColour (juce::TextEditor::textColourId, Palette::brightText);
    editor.setTitle (getTitle());

    editor.setStartingText (formatFrequencyForEdit (getValue()));
    // Everything is selected, so the first typed character replaces the whole value.
    editor.selectAll();
    editor.addListener (this);
    addAndMakeVisible (editor);
    editor.setBounds (getLocalBounds());

    // A component that is not on screen cannot take the keyboard focus.
    if (isShowing())
        editor.grabKeyboardFocus();

    repaint();
}

void FreqField::hideTextEditor (bool commit)
{
    if (textEditor == nullptr)
        return;

    // Moving the box out first empties textEditor, so a nested call, such as the focus loss when
    // the box is removed, returns at the null check.
    auto editor = std::move (textEditor);
    editor->removeListener (this);

    // The starting text is the value rounded for reading: left as it was, it commits nothing.
    if (commit && editor->isTextChanged())
        if (const auto typed = parseFrequencyText (editor->getText()))
            setValue (*typed);

    repaint();
    // Deletion waits for a posted call because this runs from inside the box's own Return, Escape
    // or focus-loss callbacks.
    deleteInlineTextEditorLater (std::move (editor), this);
}

void FreqField::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideTextEditor (true);
}

void FreqField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideTextEditor (false);
}

void FreqField::textEditorFocusLost (juce::TextEditor&)
{
    // Clicking away commits the typed value, as Return does; only Escape discards it.
    hideTextEditor (true);
}

//==============================================================================
void FreqField::mouseDown (const juce::MouseEvent& e)
{
    mouseDownPosition = e.position;
    dragStartValue = getValue();
    // Until the pointer moves 3 px from here, the press counts as a click.
    dragging = false;
}

void FreqField::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = e.position - mouseDownPosition;

    if (! dragging)
    {
        // For example, an offset of (2, 2) is about 2.83 px, still a click; (3, 0) starts the
        // drag.
        if (std::hypot (offset.x, offset.y) < dragThreshold)
            return;

        dragging = true;
        beginGesture();
    }

    const auto pixels = e.mods.isShiftDown() ? finePixelsPerOctave : pixelsPerOctave;
    // Rightward and upward movement both raise the value. Starting at 1000 Hz, 80 px right gives
    // exp2 (1), so 2000 Hz; 40 px down gives 1000 / √2, about 707 Hz.
    auto target = dragStartValue * std::exp2 ((offset.x - offset.y) / pixels);

    // A drag far past the range's end must not hand an infinite frequency to the constraint.
    if (! std::isfinite (target))
        target = getParameter().getNormalisableRange().end;

    setValue (target);
}

void FreqField::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
    {
        // A press that never passed the threshold began no gesture, so there is none to end.
        showTextEditor();
        return;
    }

    endGesture();
}

void FreqField::mouseDoubleClick (const juce::MouseEvent&)
{
    // The first click of the double-click has already opened the box; it is closed uncommitted
    // before the reset.
    hideTextEditor (false);

    resetToDefault();
}

juce::MouseCursor FreqField::getMouseCursor()
{
    return juce::MouseCursor::LeftRightResizeCursor;
}

bool FreqField::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Command shortcuts belong to the editor frame and the host.
    if (mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        // Shift+Return and Alt+Return are left unhandled and travel on to the parents.
        if (mods.isShiftDown() || mods.isAltDown())
            return false;

        showTextEditor();
        return true;
    }

    const auto factor = mods.isShiftDown() ? fineStepFactor : stepFactor;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        stepBy (true, factor);
        return true;
    }

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        stepBy (false, factor);
        return true;
    }

    return false;
}

// For example, on a range with an interval of 1 at 20 Hz, a fine step up gives 20.1, which snaps
// back to 20. The step therefore returns 21, never past the range's end. Stepping down at the
// range's start stays at the start.
float stepFrequency (const juce::NormalisableRange<float>& range, float current, bool upward, float factor)
{
    const auto target = upward ? current * factor : current / factor;

    // Low on a whole-hertz range a fine step is smaller than half a hertz and would snap back to
    // where it started: it moves one interval in its direction instead.
    if (range.interval > 0.0f && range.snapToLegalValue (target) == current)
        return upward ? std::min (current + range.interval, range.end)
                      : std::max (current - range.interval, range.start);

    return target;
}

void FreqField::stepBy (bool upward, float factor)
{
    setValue (stepFrequency (getParameter().getNormalisableRange(), getValue(), upward, factor));
}

void FreqField::resized()
{
    // The open box always covers the whole field.
    if (textEditor != nullptr)
        textEditor->setBounds (getLocalBounds());
}

//==============================================================================
void FreqField::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The size less one pixel, so that a 1 px outline drawn at the half-pixel offset stays inside
    // the bounds.
    const auto d = std::max (w - 1.0f, 0.0f);
    const auto e = std::max (h - 1.0f, 0.0f);
    const auto hl = highlight.getHighlightAmount();
    const bool focused = shouldDrawFocusRing();
    const auto text = formatFrequency (getValue());
    const juce::Rectangle<float> outline { 0.5f, 0.5f, d, e };

    if (boxed)
    {
        g.setColour (Palette::fieldFill);
        g.fillRoundedRectangle (outline, boxCorner);
        // The outline is fully steel blue when focused; otherwise it moves toward steel blue with
        // the hover highlight.
        g.setColour (Palette::softOutline.interpolatedWith (Palette::steelBlue, std::max (focused ? 1.0f : 0.0f, hl)));
        g.drawRoundedRectangle (outline, boxCorner, 1.0f);

        // While the box is open it shows the text itself, so only the frame is painted here.
        if (textEditor != nullptr)
            return;

        auto x = boxTextInset;
        auto tw = std::max (d - boxTextMargins, 0.0f);
        const auto th = e;
        const auto markerTop = (th - markerHeight) / 2.0f + 0.5f;

        if (isShown (leftMarkerColour))
        {
            // Each marker takes a 6 px slot out of the text width, but never more than the width
            // that remains.
            const auto slot = std::min (tw, markerSlot);
            tw -= slot;
            g.setColour (leftMarkerColour);
            g.fillRoundedRectangle ({ boxTextInset, markerTop, markerWidth, markerHeight }, markerCorner);
            x = boxTextInset + slot;
        }

        if (isShown (rightMarkerColour))
        {
            const auto slot = std::min (tw, markerSlot);
            const auto slotStart = x + tw - slot;
            tw -= slot;
            // With a full 6 px slot, the marker sits at slotStart + 4 + (2 − 2) / 2, which is 4 px
            // into its slot.
            const auto markerX = slotStart + rightMarkerGap + (std::max (slot - rightMarkerGap, 0.0f) - markerWidth) / 2.0f;
            g.setColour (rightMarkerColour);
            g.fillRoundedRectangle ({ markerX, markerTop, markerWidth, markerHeight }, markerCorner);
        }

        g.setFont (makeMonoFont (readoutFontHeight, true));
        g.setColour (Palette::labelText.interpolatedWith (Palette::brightText, hl));
        g.drawText (text, juce::Rectangle<float> { x, 0.5f, tw, th }, juce::Justification::centred, false);
        return;
    }

    if (hl > 0.0f || focused)
    {
        // Focus gives 0.6 alpha; hover alone gives at most 0.25, so a full highlight is 0.25 ×
        // 255, rounded to 64.
        g.setColour (Palette::steelBlue.withAlpha (alphaByte (std::max (focused ? focusOutlineAlpha : 0.0f, hoverOutlineAlpha * hl))));
        g.drawRoundedRectangle (outline, unboxedCorner, 1.0f);
    }

    if (textEditor != nullptr)
        return;

    g.setFont (makeMonoFont (readoutFontHeight, true));
    g.setColour (Palette::dimText.interpolatedWith (Palette::brightText, hl));
    // On one line, the text may be squeezed down to 0.8 of its width before it is cut.
    g.drawFittedText (text,
                      juce::Rectangle<int> { unboxedTextInset, 0, std::max (getWidth() - 2 * unboxedTextInset, 0), getHeight() },
                      justification,
                      1,
                      minimumHorizontalScale);
}
} // namespace mw::ui
