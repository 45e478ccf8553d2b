#include "ValueField.h"

#include "Palette.h"
#include "Typefaces.h"

#include <cmath>

namespace mw::ui
{
namespace
{
    // A press that moves less than this vertically is a click and opens the text box.
    constexpr float dragThreshold = 3.0f;
    // Pixels of vertical drag for the whole range, and the fine factor with Shift (960 pixels).
    constexpr float pixelsPerRange = 240.0f;
    constexpr float fineDragScale = 0.25f;

    constexpr float boxCorner = 5.0f;
    constexpr int textInset = 6;
    constexpr float labelFontHeight = 10.0f;
    constexpr float valueFontHeight = 10.5f;
    // A value text wider than the text area is narrowed to fit, as a label narrows its text, but
    // to no less than this share of its width: the mono digits at 10.5 pixels stay apart even at
    // the editor's smallest scale (75 %). The product's widest text, "-20.0 dB" in a gain field,
    // needs 0.93 of its width. Only a text past this limit loses characters, at its end, to an
    // ellipsis.
    constexpr float narrowestTextScale = 0.8f;
    constexpr float editorFontHeight = 11.0f;
    // The text box sits inside the outline: 4 pixels in from the sides, 2 from top and bottom.
    constexpr int editorInsetX = 4;
    constexpr int editorInsetY = 2;
    constexpr int editorTopIndent = 2;

    // The value text is drawn at half alpha (128) while the field is disabled.
    constexpr juce::uint8 disabledAlpha = 128;
} // namespace

ValueField::ValueField (juce::RangedAudioParameter& parameterToShow,
                        ValueFormat valueFormat,
                        juce::String labelText,
                        juce::Colour colourOfLabel,
                        juce::String title) :
    parameter (parameterToShow),
    format (std::move (valueFormat)),
    label (std::move (labelText)),
    labelColour (colourOfLabel),
    attachment (parameterToShow, [this] (float plainValue)
                {
                    cachedValue = plainValue;
                    repaint(); })
{
    setTitle (title);
    setDescription ("Click to type a value.");
    setWantsKeyboardFocus (false);
    attachment.sendInitialUpdate();
}

ValueField::~ValueField()
{
    // Deleting an open box takes its focus away, which it would report to this half-destroyed field.
    if (textEditor != nullptr)
        textEditor->removeListener (this);

    if (dragging)
        attachment.endGesture();
}

void ValueField::setOverrideText (juce::String text)
{
    overrideText = std::move (text);
    repaint();
}

void ValueField::setDraggable (bool shouldDrag)
{
    draggable = shouldDrag;
}

//==============================================================================
void ValueField::showTextEditor()
{
    if (textEditor != nullptr || ! isEnabled() || overrideText.isNotEmpty())
        return;

    textEditor = makeCmdPassingTextEditor();
    auto& editor = *textEditor;

    editor.setFont (makeMonoFont (editorFontHeight));
    editor.setJustification (juce::Justification::centredRight);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, Palette::brightText);
    editor.setIndents (0, editorTopIndent);
    editor.setTitle (getTitle());
    editor.setStartingText (format.edit ? format.edit (cachedValue) : juce::String());

    editor.addListener (this);
    addAndMakeVisible (editor);
    editor.setBounds (getEditorBounds());
    editor.selectAll();

    if (isShowing())
        editor.grabKeyboardFocus();

    repaint();
}

void ValueField::hideTextEditor (bool commit)
{
    if (textEditor == nullptr)
        return;

    auto editor = std::move (textEditor);
    editor->removeListener (this);

    // The edit text is the value rounded for typing: left as it was, it commits nothing.
    if (commit && format.parse && editor->isTextChanged())
    {
        // A format that returns not-a-number has read nothing; infinities are limited like any
        // other value beyond the range.
        if (const auto typed = format.parse (editor->getText()); typed.has_value() && ! std::isnan (*typed))
        {
            const auto& range = parameter.getNormalisableRange();
            const auto limited = *typed < range.start ? range.start : std::min (*typed, range.end);
            attachment.setValueAsCompleteGesture (limited);
        }
    }

    repaint();
    deleteInlineTextEditorLater (std::move (editor), this);
}

void ValueField::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideTextEditor (true);
}

void ValueField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideTextEditor (false);
}

void ValueField::textEditorFocusLost (juce::TextEditor&)
{
    hideTextEditor (true);
}

juce::Rectangle<int> ValueField::getEditorBounds() const
{
    return { editorInsetX, editorInsetY, std::max (getWidth() - 2 * editorInsetX, 0), std::max (getHeight() - 2 * editorInsetY, 0) };
}

void ValueField::resized()
{
    if (textEditor != nullptr)
        textEditor->setBounds (getEditorBounds());
}

//==============================================================================
void ValueField::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    dragging = false;
    dragStartY = e.position.y;
    dragStartValue = parameter.getValue();
}

void ValueField::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggable || ! pressed || overrideText.isNotEmpty())
        return;

    if (! dragging)
    {
        if (std::abs (e.position.y - dragStartY) < dragThreshold)
            return;

        dragging = true;
        attachment.beginGesture();

        if (onDragStateChanged)
            onDragStateChanged (true);

        repaint();
    }

    const auto scale = e.mods.isShiftDown() ? fineDragScale : 1.0f;
    const auto normalised = juce::jlimit (0.0f, 1.0f, dragStartValue + (dragStartY - e.position.y) * scale / pixelsPerRange);
    const auto& range = parameter.getNormalisableRange();
    attachment.setValueAsPartOfGesture (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

void ValueField::mouseUp (const juce::MouseEvent&)
{
    pressed = false;

    if (dragging)
    {
        endDrag();
        return;
    }

    if (overrideText.isEmpty())
        showTextEditor();
}

void ValueField::endDrag()
{
    dragging = false;
    attachment.endGesture();

    if (onDragStateChanged)
        onDragStateChanged (false);

    repaint();
}

void ValueField::mouseDoubleClick (const juce::MouseEvent&)
{
    // The first click of the two has opened the text box; a double-click adds nothing.
}

juce::MouseCursor ValueField::getMouseCursor()
{
    return draggable ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::IBeamCursor;
}

//==============================================================================
void ValueField::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const juce::Rectangle<float> box { 0.5f, 0.5f, std::max (static_cast<float> (getWidth()) - 1.0f, 0.0f), std::max (static_cast<float> (getHeight()) - 1.0f, 0.0f) };

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (Palette::fieldOutline.interpolatedWith (Palette::dimText, enabled ? highlight.getHighlightAmount() : 0.0f));
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    if (textEditor != nullptr)
        return;

    const juce::Rectangle<int> textArea { textInset, 0, std::max (getWidth() - 2 * textInset, 0), getHeight() };

    if (label.isNotEmpty())
    {
        g.setFont (makeMonoFont (labelFontHeight, true));
        g.setColour (labelColour);
        g.drawText (label, textArea, juce::Justification::centredLeft, false);
    }

    const auto text = overrideText.isNotEmpty() ? overrideText : (format.display ? format.display (cachedValue) : juce::String());
    g.setFont (makeMonoFont (valueFontHeight));
    g.setColour (Palette::valueText.withAlpha (enabled ? juce::uint8 { 255 } : disabledAlpha));
    g.drawFittedText (text, textArea, label.isNotEmpty() ? juce::Justification::centredRight : juce::Justification::centred, 1, narrowestTextScale);
}
} // namespace mw::ui
