#pragma once

#include "CmdPassingTextEditor.h"
#include "Palette.h"
#include "ValueFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mw::ui
{
/** A small readout for products with a drive and a level per band: the name and value of the
    control touched last, fading after three quiet seconds to an idle view of two halves, drive on
    the left and level on the right. A click opens an inline text box for the value shown (in the
    idle view, for the half clicked); Return or a click elsewhere commits it as one gesture, Escape
    discards it, and text the format cannot read changes nothing.

    The owner fills the entries, renews `lastTouchTime` on a touch, sets the accent colour and the
    drive override, and starts the timer at a period of its choice (the fade takes twelve ticks).
    The text box is deleted through a posted call, never inside its own callback. Message thread
    only.
*/
class BandReadout : public juce::Component, public juce::SettableTooltipClient, public juce::TextEditor::Listener, public juce::Timer
{
public:
    struct Entry
    {
        /** Shown, not owned; may be null. */
        juce::RangedAudioParameter* param = nullptr;
        /** Shown in capitals. */
        juce::String name;
        ValueFormat format;
        /** Shown instead of a value when there is no parameter. */
        juce::String text;
    };

    BandReadout();
    ~BandReadout() override;

    /** In the idle view, index 1 gives the level and any other index the drive; otherwise the
        touched entry. */
    const Entry& getEntry (int index) const;

    void showTextEditor (int index);
    /** Closes the text box; with `commit`, a changed text is committed as by `commitText`. */
    void hideTextEditor (bool commit);
    /** The commit of a typed text for an entry alone: parsed, limited to the range, snapped and set
        as one gesture; text that cannot be read changes nothing. */
    void commitText (const juce::String& text, int index);

    CmdPassingTextEditor* getTextEditor() const noexcept { return editor.get(); }
    int getEditingIndex() const noexcept { return editingIndex; }

    /** The value a half of the idle view shows: the override when not empty, else the entry's
        display text, cut before a " dB" so that the half shows the number alone. */
    static juce::String idleValueText (const Entry& entry, const juce::String& overrideText);

    /** Seconds on the clock the readout measures quiet time with. */
    static double now();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void timerCallback() override;

    Entry drive;
    Entry level;
    Entry touched;
    juce::Colour accentColour { Palette::focus };
    /** When not empty, the drive half's value instead of the parameter's. */
    juce::String driveText;
    double lastTouchTime = 0.0;
    /** 0 shows the touched view, 1 the idle view. */
    float idleAmount = 0.0f;

private:
    juce::Rectangle<int> textEditorBounds() const;

    int editingIndex = -1;
    std::unique_ptr<CmdPassingTextEditor> editor;
    int tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandReadout)
};
} // namespace mw::ui
