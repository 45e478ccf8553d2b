#include "CmdPassingTextEditor.h"

namespace mw::ui
{
bool CmdPassingTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return juce::TextEditor::keyPressed (key);

    // Letters arrive as text characters on some platforms and only as key codes on others. Key
    // codes of keys without a character lie outside the character range and match no letter.
    const auto textCharacter = key.getTextCharacter();
    const auto character = juce::CharacterFunctions::toLowerCase (textCharacter != 0 ? textCharacter
                                                                                     : static_cast<juce::juce_wchar> (key.getKeyCode()));
    const auto keyCode = key.getKeyCode();
    const bool editingShortcut = juce::String ("acvxzy").containsChar (character);
    const bool editingKey = keyCode == juce::KeyPress::backspaceKey
                            || keyCode == juce::KeyPress::leftKey
                            || keyCode == juce::KeyPress::rightKey
                            || keyCode == juce::KeyPress::upKey
                            || keyCode == juce::KeyPress::downKey;

    if (editingShortcut || editingKey)
        return juce::TextEditor::keyPressed (key);

    return false;
}

std::unique_ptr<CmdPassingTextEditor> makeCmdPassingTextEditor()
{
    return std::make_unique<CmdPassingTextEditor>();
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
