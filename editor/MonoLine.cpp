/*
 * Implements the mono-below line: it maps the parameter's value to an x on the shared logarithmic
 * axis and back, turns presses, drags, arrow keys, double-clicks and typed text into parameter
 * values, and paints the track, handle, value text and name. mouseDown either keeps the pointer's
 * offset to the handle or jumps to the press, and mouseDrag subtracts that offset. A click on the
 * value text without a drag opens an inline editor; Return or focus loss applies its text through
 * applyText, and Escape drops it. Each value change repaints both this line and its parent.
 */
#include "MonoLine.h"

#include "FrequencyAxis.h"
#include "Palette.h"
#include "Typefaces.h"
#include "ValueFormat.h"

namespace qm::ui
{
namespace
{
    using mw::ui::Palette;

    // Below 1 Hz a line that can be off is off.
    constexpr float offBelowHz = 1.0f;

    // A press this close to the handle keeps the handle's offset to the pointer instead of jumping.
    constexpr float grabRadius = 6.0f;

    // Within this distance of the left edge a drag reaches the lowest value (off where allowed).
    constexpr float offZone = 4.0f;

    // The track stays clickable this far past its end.
    constexpr float trackSlack = 8.0f;

    // Arrow keys multiply or divide the frequency by this factor: 100 Hz steps to 106 Hz or about
    // 94.3 Hz, and with Shift to 101 Hz or about 99 Hz.
    constexpr float keyFactor = 1.06f;
    constexpr float fineKeyFactor = 1.01f;

    constexpr float valueTextHeight = 8.5f;
    constexpr float nameTextHeight = 7.5f;
    constexpr float nameKerning = 0.1f;
    constexpr float editorTextHeight = 10.0f;

    // The value box is as wide as the widest value text plus a margin.
    const char* const widestValueText = "< 500 Hz";
    constexpr float valueBoxMargin = 4.0f;

    // The name sits left of the value box, 5 pixels clear of it.
    constexpr float nameBoxOffset = 100.0f;
    constexpr float nameBoxWidth = 95.0f;

    // The 6-pixel dot sits inside a 10-pixel glow. A minimum centre x of 3 keeps the whole dot
    // inside the left edge, since an off line reports x = -1.
    constexpr float handleDiameter = 6.0f;
    constexpr float glowDiameter = 10.0f;
    constexpr float handleMinimumX = 3.0f;

    // The box grows this far above and below the 8-pixel line so that the text fits.
    constexpr int editorOverhang = 3;
} // namespace

MonoLine::MonoLine (juce::RangedAudioParameter& parameterToControl,
                    juce::String labelText,
                    juce::Colour lineColour,
                    bool lineCanBeOff,
                    juce::String title) :
    ParameterHandle (parameterToControl, title),
    label (std::move (labelText)),
    colour (lineColour),
    canBeOff (lineCanBeOff),
    attachment (parameterToControl,
                [this] (float)
                {
                    repaint();

                    // The strip draws this line's dashed marker across the bands.
                    if (auto* parent = getParentComponent())
                        parent->repaint();
                })
{
    setDescription ("Drag left or right; the left edge is the lowest (Source mono: off). Double-click resets.");
}

MonoLine::~MonoLine()
{
    // The listener is removed before the editor member is destroyed, so no editor callback reaches
    // this line while it is being torn down.
    if (textEditor != nullptr)
        textEditor->removeListener (this);
}

bool MonoLine::isOff() const
{
    // A line that cannot be off shows values under 1 Hz as a frequency; frequencyToX then places
    // them at x = 0.
    return canBeOff && getValue() < offBelowHz;
}

float MonoLine::getValueX() const
{
    if (isOff())
        return -1.0f;

    return FrequencyAxis::frequencyToX (getValue(), static_cast<float> (getWidth()));
}

float MonoLine::getMaxX() const
{
    return FrequencyAxis::frequencyToX (getParameter().getNormalisableRange().end, static_cast<float> (getWidth()));
}

juce::Rectangle<float> MonoLine::getLabelBounds() const
{
    // The box is sized from the widest possible value text in the mono font, so its width never
    // follows the current value. It sits flush right and spans the full height.
    const auto boxWidth = mw::ui::makeMonoFont (valueTextHeight).getStringWidthFloat (widestValueText) + valueBoxMargin;
    return { static_cast<float> (getWidth()) - boxWidth, 0.0f, boxWidth, static_cast<float> (getHeight()) };
}

juce::String MonoLine::getValueText() const
{
    if (isOff())
        return "off";

    return "< " + mw::ui::formatFrequency (getValue());
}

float MonoLine::getLowestFrequency() const
{
    // A range starting at 0 Hz gives 20 Hz here, while a range starting at 40 Hz gives 40 Hz.
    return std::max (getParameter().getNormalisableRange().start, FrequencyAxis::lowestHz);
}

void MonoLine::setValueFromX (float x)
{
    const auto& range = getParameter().getNormalisableRange();

    if (x < offZone)
    {
        // An off-capable line gets 0 Hz, which is below 1 Hz and so off.
        setValue (canBeOff ? 0.0f : range.start);
        return;
    }

    const auto lowest = getLowestFrequency();
    // The width is held at 1 or more so xToFrequency's rule that width is above 0 holds even
    // before layout.
    const auto hz = FrequencyAxis::xToFrequency (x, std::max (static_cast<float> (getWidth()), 1.0f));
    // With a width of 1100 and x = 100, x / width is about 0.091, giving 20 · 1100^0.091 ≈ 37.8
    // Hz. Results below the lowest frequency rise to it, and results above the range's end fall to
    // the end.
    setValue (lowest > hz ? lowest : std::min (range.end, hz));
}

void MonoLine::applyText (const juce::String& text)
{
    // Removes "<" and any case of "hz", so "< 150 Hz" reaches the parser as " 150 ".
    const auto cleaned = text.removeCharacters ("<").replace ("hz", "", true);
    const auto number = mw::ui::frequencyOrOffFormat (canBeOff).parse (cleaned);

    if (! number.has_value())
        return;

    const auto& range = getParameter().getNormalisableRange();

    if (canBeOff && *number < offBelowHz)
    {
        setValue (0.0f);
        return;
    }

    // On an off-capable line the typed floor is 20 Hz: typing 10 gives 20 Hz, while 0.5 turns the
    // line off.
    const auto lowest = canBeOff ? FrequencyAxis::lowestHz : range.start;
    setValue (*number < lowest ? lowest : std::min (*number, range.end));
}

bool MonoLine::isInLabel (float x) const
{
    const auto box = getLabelBounds();
    return x >= box.getX() && x < box.getRight();
}

//==============================================================================
void MonoLine::mouseDown (const juce::MouseEvent& e)
{
    // A press on the value text starts no drag, which leaves mouseUp free to open the text editor.
    if (isInLabel (e.position.x))
        return;

    beginDrag (e.position);

    const auto handleX = std::max (getValueX(), 0.0f);
    const auto distance = e.position.x - handleX;

    // With the handle at x 200 and a press at 204, the offset is 4. A later drag to 250 then sets
    // the value for x 246, so the handle keeps its distance from the pointer.
    if (std::abs (distance) <= grabRadius)
    {
        grabOffset = distance;
    }
    else
    {
        grabOffset = 0.0f;
        setValueFromX (e.position.x);
    }
}

void MonoLine::mouseDrag (const juce::MouseEvent& e)
{
    if (isDragging())
        setValueFromX (e.position.x - grabOffset);
}

void MonoLine::mouseUp (const juce::MouseEvent& e)
{
    if (endDrag())
        return;

    // The editor opens only for a press and release on the value text with no movement in between.
    if (isInLabel (e.position.x) && ! e.mouseWasDraggedSinceMouseDown())
        showTextEditor();
}

void MonoLine::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Keeps a double-click on the value text from resetting the value.
    if (isInLabel (e.position.x))
        return;

    resetToDefault();
}

bool MonoLine::hitTest (int x, int)
{
    // Clicks between the track's end and the value text reach what lies below.
    return static_cast<float> (x) <= getMaxX() + trackSlack || isInLabel (static_cast<float> (x));
}

juce::MouseCursor MonoLine::getMouseCursor()
{
    // Unlike isInLabel, this test checks both coordinates against the label box.
    if (getLabelBounds().contains (getMouseXYRelative().toFloat()))
        return juce::MouseCursor::IBeamCursor;

    return juce::MouseCursor::LeftRightResizeCursor;
}

bool MonoLine::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Command and Ctrl keys return false, so shortcuts reach the components above.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown())
        return false;

    const auto code = key.getKeyCode();
    const auto factor = modifiers.isShiftDown() ? fineKeyFactor : keyFactor;
    const auto& range = getParameter().getNormalisableRange();
    const auto lowest = getLowestFrequency();
    const auto value = getValue();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        // Every press moves at least 1 Hz, so the range's 1 Hz steps cannot swallow it.
        const auto next = std::min (value / factor, value - 1.0f);

        // At 20.5 Hz the step gives min(19.34, 19.5) = 19.34, which is below 20 Hz, so an
        // off-capable line turns off and any other line takes the range's start.
        if (next < lowest)
            setValue (canBeOff ? 0.0f : range.start);
        else
            setValue (next);

        return true;
    }

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        // From off, the first step up lands on the lowest frequency. At 10 Hz with Shift, the step
        // gives max(10.1, 11) = 11 Hz.
        if (isOff())
            setValue (lowest);
        else
            setValue (std::min (std::max (value * factor, value + 1.0f), range.end));

        return true;
    }

    return false;
}

void MonoLine::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto centreY = height / 2.0f;
    const auto hl = mw::ui::highlightAmount (highlight.hover, highlight.press);
    const auto off = isOff();

    // The track up to the range's end, brighter while hovered or pressed.
    g.setColour (colour.withAlpha (0.13f + 0.12f * hl));
    g.fillRoundedRectangle (0.0f, centreY - 1.0f, getMaxX(), 2.0f, 1.0f);

    // The part below the frequency.
    const auto handleX = getValueX();

    // An off line (x = -1) draws no filled part. The 1-pixel minimum keeps a value at 20 Hz (x =
    // 0) visible.
    if (handleX >= 0.0f)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (0.0f, centreY - 1.0f, std::max (handleX, 1.0f), 2.0f, 1.0f);
    }

    // An off handle rests just inside the left edge.
    const auto handleCentreX = std::max (handleX, handleMinimumX);

    if (hl > 0.0f)
    {
        g.setColour ((off ? Palette::dimText : colour).withAlpha (hl * 0.25f));
        g.fillEllipse (juce::Rectangle<float> (glowDiameter, glowDiameter).withCentre ({ handleCentreX, centreY }));
    }

    g.setColour (off ? Palette::outline : colour);
    g.fillEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre ({ handleCentreX, centreY }));

    const auto box = getLabelBounds();

    // While the editor is open, the value text is left out so it cannot show through the editor.
    if (textEditor == nullptr)
    {
        g.setColour (off ? Palette::dimText : colour);
        g.setFont (mw::ui::makeMonoFont (valueTextHeight));
        g.drawText (getValueText(), box, juce::Justification::centredRight, false);
    }

    g.setColour (Palette::dimText);
    g.setFont (mw::ui::makeSansFont (nameTextHeight, mw::ui::sansSemiBoldWeight).withExtraKerningFactor (nameKerning));
    g.drawText (label, juce::Rectangle<float> (box.getX() - nameBoxOffset, 0.0f, nameBoxWidth, height), juce::Justification::centredRight, false);

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 1.0f);
    }
}

void MonoLine::resized()
{
    if (textEditor != nullptr)
    {
        // On an 8-pixel line the editor is 14 pixels tall and starts 3 pixels above the line's
        // top.
        const auto box = getLabelBounds().toNearestInt();
        textEditor->setBounds (box.getX(),
                               box.getY() - editorOverhang,
                               std::max (box.getWidth(), 0),
                               std::max (box.getHeight() + 2 * editorOverhang, 0));
    }
}

//==============================================================================
void MonoLine::showTextEditor()
{
    // A further click on the value text while the editor is open changes nothing.
    if (textEditor != nullptr)
        return;

    textEditor = mw::ui::makeCmdPassingTextEditor();
    textEditor->setFont (mw::ui::makeMonoFont (editorTextHeight));
    textEditor->setJustification (juce::Justification::centredRight);
    textEditor->setColour (juce::TextEditor::backgroundColourId, Palette::fieldFill);
    textEditor->setColour (juce::TextEditor::textColourId, Palette::brightText);
    textEditor->setColour (juce::TextEditor::outlineColourId, Palette::focus);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::focus);
    textEditor->setIndents (2, 0);
    // The starting text is "off" or the value rounded to whole hertz, the same text
    // closeTextEditor tests for a change.
    textEditor->setStartingText (isOff() ? juce::String ("off") : juce::String (juce::roundToInt (getValue())));
    textEditor->selectAll();
    textEditor->addListener (this);
    addAndMakeVisible (*textEditor);
    // Calls resized so the new editor is placed over the label box at once.
    resized();
    repaint();

    if (isShowing())
        textEditor->grabKeyboardFocus();
}

void MonoLine::closeTextEditor (bool apply)
{
    if (textEditor == nullptr)
        return;

    // The text and the change flag are read before the move below, which leaves the textEditor
    // member empty.
    const auto text = textEditor->getText();
    // The starting text is the value in whole hertz: left as it was, it applies nothing.
    const bool changed = textEditor->isTextChanged();
    // Deletion is posted because this method runs inside the editor's own Return, Escape and
    // focus-lost callbacks.
    mw::ui::deleteInlineTextEditorLater (std::move (textEditor), this);

    if (apply && changed)
        applyText (text);

    repaint();
}

void MonoLine::textEditorReturnKeyPressed (juce::TextEditor&)
{
    closeTextEditor (true);
}

void MonoLine::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeTextEditor (false);
}

void MonoLine::textEditorFocusLost (juce::TextEditor&)
{
    // Losing focus applies the text just as Return does; only Escape discards it.
    closeTextEditor (true);
}
} // namespace qm::ui
