#pragma once

#include "CmdPassingTextEditor.h"
#include "ParameterHandle.h"

#include <memory>

namespace mw::ui
{
/** Where one arrow-key step takes a frequency: `current` multiplied (upward) or divided by
    `factor`. A step that the range's snapping would take back to `current` (a fine step low on a
    whole-hertz range) moves one interval in its direction instead, within the range. */
float stepFrequency (const juce::NormalisableRange<float>& range, float current, bool upward, float factor);

/** A small readout of a frequency parameter that is also its editor.

    Dragging sideways or vertically changes the frequency exponentially: one octave per 80 pixels
    (400 with Shift), right and up raising it. The arrow keys step it by 3 % (0.5 % with Shift); a
    step that the parameter's snapping would swallow moves one interval instead. A click without a
    drag, or Return, opens a text box in place where 250, 1200 or 1.2k can be typed; Return and
    focus loss commit it, Escape and a double-click discard it. Every change passes through the
    handle's constraint and snapping, and each drag, step and typed value is one change gesture.

    Boxed fields (the owner sets `boxed`) draw a box with optional colour markers at either end.
*/
class FreqField : public ParameterHandle, public juce::SettableTooltipClient, private juce::TextEditor::Listener
{
public:
    FreqField (juce::RangedAudioParameter& parameter, juce::String title, juce::Justification justification);
    ~FreqField() override;

    /** The width that shows the readout with its padding and markers. */
    int getPreferredWidth() const;

    /** Opens the text box over the whole field, its text selected and focused. Nothing while one
        is open or while the field is disabled. */
    void showTextEditor();

    /** Closes the text box; with `commit`, a readable frequency typed into it is set as one
        gesture, anything else (the text it opened with among it) leaves the parameter as it was. */
    void hideTextEditor (bool commit);

    bool isTextEditorOpen() const noexcept { return textEditor != nullptr; }
    juce::TextEditor* getTextEditor() const noexcept { return textEditor.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Placement of the unboxed readout and of the text box's text. */
    juce::Justification justification;
    /** Draws the field as a box with markers. */
    bool boxed = false;
    /** Marker colours at the box's ends; fully transparent shows no marker. */
    juce::Colour leftMarkerColour { juce::Colours::transparentBlack };
    juce::Colour rightMarkerColour { juce::Colours::transparentBlack };

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void stepBy (bool upward, float factor);

    juce::Point<float> mouseDownPosition;
    float dragStartValue = 1000.0f;
    bool dragging = false;
    std::unique_ptr<CmdPassingTextEditor> textEditor;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqField)
};
} // namespace mw::ui
