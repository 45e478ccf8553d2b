#pragma once

#include "CmdPassingTextEditor.h"
#include "ParameterHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qm::ui
{
/** A slim horizontal control for a mono-below frequency along the crossover strip's frequency axis:
    a track up to the range's end, a handle at the value, and the value text with a name at the
    right end. The handle is dragged (a press more than 6 pixels away jumps to the press), stepped
    with the arrow keys, reset by a double-click, or the value typed after a click on its text.

    A line that can be off treats values below 1 Hz as off ("off" at the left edge); stepping or
    dragging below 20 Hz turns it off, stepping up from off gives 20 Hz. Every edit is one change
    gesture; a text box closed with the text it opened with applies nothing. The inline text box
    is deleted by a posted call, never inside its own callback.
*/
class MonoLine : public mw::ui::ParameterHandle, public juce::SettableTooltipClient, private juce::TextEditor::Listener
{
public:
    MonoLine (juce::RangedAudioParameter& parameter, juce::String label, juce::Colour colour, bool canBeOff, juce::String title);
    ~MonoLine() override;

    /** Whether the line can be off and its value is below 1 Hz. */
    bool isOff() const;

    /** x of the value on the axis, or -1 when the line is off. */
    float getValueX() const;

    /** x of the range's end on the axis, where the track stops. */
    float getMaxX() const;

    /** The box of the value text at the right end, the line's full height. */
    juce::Rectangle<float> getLabelBounds() const;

    /** "off", or "< " followed by the frequency ("< 120 Hz"). */
    juce::String getValueText() const;

    /** Sets the value for a handle at x: within 4 pixels of the left edge the lowest value (off
        where the line can be off), else the axis frequency limited to the range and to 20 Hz. */
    void setValueFromX (float x);

    /** Sets the value from typed text ("150", "< 150 Hz", "150hz", and "off" where the line can be
        off); text without a number changes nothing. Values are limited to the range. */
    void applyText (const juce::String& text);

    void showTextEditor();
    bool isTextEditorOpen() const noexcept { return textEditor != nullptr; }
    juce::TextEditor* getTextEditor() const noexcept { return textEditor.get(); }

    juce::Colour getColour() const noexcept { return colour; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void closeTextEditor (bool apply);
    bool isInLabel (float x) const;

    /** The lowest frequency the handle shows: the range's start, but never below 20 Hz. */
    float getLowestFrequency() const;

    juce::String label;
    juce::Colour colour;
    bool canBeOff;
    float grabOffset = 0.0f;
    std::unique_ptr<mw::ui::CmdPassingTextEditor> textEditor;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoLine)
};
} // namespace qm::ui
