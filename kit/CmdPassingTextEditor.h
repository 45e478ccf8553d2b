#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mw::ui
{
/** The text box that the kit's fields open for typing a value.

    While the command key (Ctrl) is held it handles only the editing shortcuts (select all, copy,
    paste, cut, undo, redo, Backspace and the arrow keys) and leaves every other shortcut unhandled,
    so that it travels on to the parent components and the host: saving the project or the host's
    transport keys keep working while a value is being typed. The six editing shortcuts are always
    consumed, also when the box has nothing to undo or redo: the editor frame above it would
    otherwise take Ctrl+Z for the plug-in's own undo. Keys without the command key behave as in any
    juce::TextEditor.

    The box remembers the text it was opened with, so that its owner can tell whether the user
    changed anything: that text is a rounded form of the value, and committing it unchanged would
    move the value.
*/
class CmdPassingTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    /** The most characters the box takes from typing or a paste: more than any number a value
        field shows or reads needs (a float written out in full with its decimals stays under 50),
        so that a stray paste of a long text neither stalls the window nor reaches a reader. */
    static constexpr int maximumTextLength = 64;

    bool keyPressed (const juce::KeyPress& key) override;

    /** Sets the text the box opens with, without a change message, and remembers it. */
    void setStartingText (const juce::String& text);

    /** Whether the text differs from the one the box was opened with. */
    bool isTextChanged() const;

private:
    juce::String startingText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CmdPassingTextEditor)
};

/** A new command-passing text box, unnamed, without a password character, and taking at most
    `CmdPassingTextEditor::maximumTextLength` characters. */
std::unique_ptr<CmdPassingTextEditor> makeCmdPassingTextEditor();

/** Closes an inline text box safely from inside one of its own callbacks.

    At once: `listener` (may be null) stops hearing the box and the box leaves its parent, so that
    neither the owner nor the box's focus loss can reach the listener again. The box itself is
    deleted by a call posted to the message thread, after the callback that closed it has returned
    into the box. Should the posted call never run (the message loop ends first), the box is
    deleted with the pending message. The box's own listener calls are posted messages too; those
    still queued are dropped with the box. Message thread only.
*/
void deleteInlineTextEditorLater (std::unique_ptr<juce::TextEditor> editor, juce::TextEditor::Listener* listener);
} // namespace mw::ui
