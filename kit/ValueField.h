#pragma once

#include "CmdPassingTextEditor.h"
#include "HighlightFade.h"
#include "ValueFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace mw::ui
{
/** A numeric readout of one parameter that opens a text box on a click.

    Shows the value through its `ValueFormat`, optionally with a label at the left. A value text
    wider than the field's text area is narrowed to fit, as a label narrows its text, down to four
    fifths of its width: the whole text is drawn, at every window scale, and the layout stays as it
    is. Only a text that needs more than that ends in an ellipsis.

    Sets the parameter from typed text: Return and focus loss commit, Escape discards, a text the
    format cannot read leaves the parameter as it was, and a value outside the range is limited to
    it. A draggable field also changes the value by vertical drags (the whole range in 240 pixels,
    960 with Shift). An override text, when set, is shown in place of the value, and the field then
    neither drags nor opens its text box; a disabled field opens none either.

    Every typed value and every drag is one change gesture, set through the field's parameter
    attachment; a field destroyed mid-drag ends its gesture.
*/
class ValueField : public juce::Component, public juce::SettableTooltipClient, private juce::TextEditor::Listener
{
public:
    ValueField (juce::RangedAudioParameter& parameter, ValueFormat format, juce::String label, juce::Colour labelColour, juce::String title);
    ~ValueField() override;

    /** Opens the text box with the format's edit text, all selected. Nothing while one is open,
        while the field is disabled or shows an override text. */
    void showTextEditor();

    /** Closes the text box; with `commit`, a value the format reads is limited to the range and set
        as one gesture. A box left with the text it opened with sets nothing: that text is the
        value rounded for typing. */
    void hideTextEditor (bool commit);

    bool isTextEditorOpen() const noexcept { return textEditor != nullptr; }
    juce::TextEditor* getTextEditor() const noexcept { return textEditor.get(); }

    /** The shown value: the parameter's plain value as last reported by its attachment. */
    float getCachedValue() const noexcept { return cachedValue; }

    void setOverrideText (juce::String text);
    void setDraggable (bool shouldDrag);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Called with true when a drag starts and with false when it ends. */
    std::function<void (bool)> onDragStateChanged;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::Rectangle<int> getEditorBounds() const;
    void endDrag();

    juce::RangedAudioParameter& parameter;
    ValueFormat format;
    juce::String label;
    juce::String overrideText;
    juce::Colour labelColour;
    bool draggable = false;
    juce::ParameterAttachment attachment;
    float cachedValue = 0.0f;
    std::unique_ptr<CmdPassingTextEditor> textEditor;
    bool dragging = false;
    bool pressed = false;
    HighlightFade highlight { *this };
    float dragStartY = 0.0f;
    float dragStartValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueField)
};
} // namespace mw::ui
