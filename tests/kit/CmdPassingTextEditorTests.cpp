#include "CmdPassingTextEditor.h"
#include "FieldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto command = juce::ModifierKeys::commandModifier;

using fieldtest::flushMessages;

struct ShortcutCase
{
    const char* name;
    juce::KeyPress key;
    bool handled;
};

std::ostream& operator<< (std::ostream& stream, const ShortcutCase& row)
{
    return stream << row.name;
}

class CommandShortcut : public ::testing::TestWithParam<ShortcutCase>
{
};

TEST_P (CommandShortcut, OnlyEditingShortcutsStayInTheBox)
{
    const auto& row = GetParam();
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->setText ("1200", false);
    editor->setCaretPosition (2);

    EXPECT_EQ (editor->keyPressed (row.key), row.handled);

    if (! row.handled)
    {
        EXPECT_EQ (editor->getText(), "1200") << "a passed-on key must leave the text alone";
        EXPECT_EQ (editor->getCaretPosition(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P (
    CmdPassingTextEditor,
    CommandShortcut,
    ::testing::Values (
        ShortcutCase { "selectAll", juce::KeyPress ('a', command, 'a'), true },
        // Some platforms deliver the letter as an upper-case key code without a character.
        ShortcutCase { "selectAllAsKeyCode", juce::KeyPress ('A', command, 0), true },
        ShortcutCase { "copy", juce::KeyPress ('c', command, 'c'), true },
        ShortcutCase { "paste", juce::KeyPress ('v', command, 'v'), true },
        ShortcutCase { "cut", juce::KeyPress ('x', command, 'x'), true },
        ShortcutCase { "undo", juce::KeyPress ('z', command, 'z'), true },
        ShortcutCase { "redo", juce::KeyPress ('y', command, 'y'), true },
        ShortcutCase { "redoWithShift", juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 'Z'), true },
        ShortcutCase { "wordBackspace", juce::KeyPress (juce::KeyPress::backspaceKey, command, 0), true },
        ShortcutCase { "wordLeft", juce::KeyPress (juce::KeyPress::leftKey, command, 0), true },
        ShortcutCase { "wordRight", juce::KeyPress (juce::KeyPress::rightKey, command, 0), true },
        ShortcutCase { "up", juce::KeyPress (juce::KeyPress::upKey, command, 0), true },
        ShortcutCase { "down", juce::KeyPress (juce::KeyPress::downKey, command, 0), true },
        // The host's shortcuts travel on, including keys a plain text box would act on.
        ShortcutCase { "save", juce::KeyPress ('s', command, 's'), false },
        ShortcutCase { "quit", juce::KeyPress ('q', command, 'q'), false },
        ShortcutCase { "digit", juce::KeyPress ('1', command, '1'), false },
        ShortcutCase { "return", juce::KeyPress (juce::KeyPress::returnKey, command, 0), false },
        ShortcutCase { "home", juce::KeyPress (juce::KeyPress::homeKey, command, 0), false },
        ShortcutCase { "end", juce::KeyPress (juce::KeyPress::endKey, command, 0), false },
        ShortcutCase { "forwardDelete", juce::KeyPress (juce::KeyPress::deleteKey, command, 0), false },
        ShortcutCase { "space", juce::KeyPress (juce::KeyPress::spaceKey, command, ' '), false },
        // Without the command key the box types and edits as any text box.
        ShortcutCase { "plainLetter", juce::KeyPress ('k', {}, 'k'), true },
        ShortcutCase { "plainHome", juce::KeyPress (juce::KeyPress::homeKey), true }),
    [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

TEST (CmdPassingTextEditor, EditingShortcutsActOnTheText)
{
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->setText ("1200 Hz", false);
    editor->setCaretPosition (4);

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('a', command, 'a')));
    EXPECT_EQ (editor->getHighlightedText(), "1200 Hz");

    editor->setCaretPosition (4);
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, command, 0)));
    EXPECT_EQ (editor->getText(), " Hz");

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('z', command, 'z')));
    EXPECT_EQ (editor->getText(), "1200 Hz");

    editor->keyPressed (juce::KeyPress ('k', {}, 'k'));
    EXPECT_TRUE (editor->getText().contains ("k"));
}

//==============================================================================
struct CountingListener : juce::TextEditor::Listener
{
    void textEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLosses; }

    int returns = 0;
    int focusLosses = 0;
};

TEST (InlineTextEditorDeletion, LeavesTheOwnerAndItsListenerAtOnceAndIsDeletedLater)
{
    juce::Component owner;
    CountingListener listener;
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->addListener (&listener);
    owner.addAndMakeVisible (*editor);
    juce::Component::SafePointer<juce::Component> watch (editor.get());

    // A Return whose listener call is already queued when the box is closed.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    mw::ui::deleteInlineTextEditorLater (std::move (editor), &listener);

    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_NE (watch.getComponent(), nullptr) << "deleted inside the caller's callback";

    flushMessages();

    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (listener.returns, 0);
    EXPECT_EQ (listener.focusLosses, 0);
}

// The usual case: the owner closes the box from inside the box's own Return callback, and the box
// still runs code of its own after that callback returns.
struct ClosingOwner : juce::Component, juce::TextEditor::Listener
{
    ClosingOwner()
    {
        editor = mw::ui::makeCmdPassingTextEditor();
        editor->addListener (this);
        editor->onReturnKey = [this]
        { ++returnHandlersAfterListener; };
        addAndMakeVisible (*editor);
    }

    ~ClosingOwner() override
    {
        if (editor != nullptr)
            editor->removeListener (this);
    }

    void textEditorReturnKeyPressed (juce::TextEditor&) override
    {
        ++closes;
        mw::ui::deleteInlineTextEditorLater (std::move (editor), this);
    }

    std::unique_ptr<mw::ui::CmdPassingTextEditor> editor;
    int closes = 0;
    int returnHandlersAfterListener = 0;
};

TEST (InlineTextEditorDeletion, ClosingFromTheBoxesOwnCallbackIsSafe)
{
    ClosingOwner owner;
    juce::Component::SafePointer<juce::Component> watch (owner.editor.get());

    owner.editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    flushMessages();

    EXPECT_EQ (owner.closes, 1);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (InlineTextEditorDeletion, NoEditorIsNothingToDo)
{
    CountingListener listener;
    mw::ui::deleteInlineTextEditorLater (nullptr, &listener);
    mw::ui::deleteInlineTextEditorLater (std::make_unique<juce::TextEditor>(), nullptr);
    flushMessages();
}
} // namespace
