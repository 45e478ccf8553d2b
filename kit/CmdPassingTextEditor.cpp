#include "CmdPassingTextEditor.h"

namespace mw::ui
{
bool CmdPassingTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return juce::TextEditor::keyPressed (key);

    // A command key with a letter arrives differently on each platform: with the letter as its
    // text character, with a control character (Ctrl+Z as 0x1a on X11) and the letter as key code,
    // or with no character and the upper-case letter as key code. Key codes of keys without a
    // character lie outside the character range and match no letter.
    const auto keyCode = key.getKeyCode();
    const auto textCharacter = key.getTextCharacter();
    const auto letter = juce::CharacterFunctions::toLowerCase (textCharacter >= ' ' ? textCharacter
                                                                                    : static_cast<juce::juce_wchar> (keyCode));

    if (juce::String ("acvxzy").containsChar (letter))
    {
        // Without its character, so that a shortcut never types its letter into the box.
        juce::TextEditor::keyPressed (juce::KeyPress (keyCode, key.getModifiers(), 0));
        return true;
    }

    const bool editingKey = keyCode == juce::KeyPress::backspaceKey
                            || keyCode == juce::KeyPress::leftKey
                            || keyCode == juce::KeyPress::rightKey
                            || keyCode == juce::KeyPress::upKey
                            || keyCode == juce::KeyPress::downKey;

    if (editingKey)
        return juce::TextEditor::keyPressed (key);

    return false;
}

void CmdPassingTextEditor::setStartingText (const juce::String& text)
{
    startingText = text;
    setText (text, false);
}

bool CmdPassingTextEditor::isTextChanged() const
{
    return getText() != startingText;
}

std::unique_ptr<CmdPassingTextEditor> makeCmdPassingTextEditor()
{
    auto editor = std::make_unique<CmdPassingTextEditor>();
    editor->setInputRestrictions (CmdPassingTextEditor::maximumTextLength);
    return editor;
}

void deleteInlineTextEditorLater (std::unique_ptr<juce::TextEditor> editor, juce::TextEditor::Listener* listener)
{
    if (editor == nullptr)
        return;

    // The listener goes first: leaving the parent takes the keyboard focus away, and the box
    // reports that focus loss to its listeners.
    if (listener != nullptr)
        editor->removeListener (listener);

    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor.get());

    // A shared owner, because posted function objects must be copyable; the last copy deletes the
    // box whether the call runs or is dropped unrun.
    std::shared_ptr<juce::TextEditor> pending (std::move (editor));
    juce::MessageManager::callAsync ([pending]() mutable
                                     { pending.reset(); });
}
} // namespace mw::ui
