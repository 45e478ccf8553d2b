/*
 * Checks the text box that makeCmdPassingTextEditor builds, which keeps editing shortcuts and
 * passes other command-key presses on. A table-driven test sends each command-modified key to a
 * fresh box holding "1200" and compares keyPressed's result, the text and, for keys passed on, the
 * caret with the row. A second test runs a real edit sequence: select all, word delete, undo, two
 * kinds of redo and a plain letter. The remaining tests cover deleteInlineTextEditorLater: it
 * detaches the box from its parent and its listener at once, and the box is destroyed only when
 * queued messages are flushed, including when the owner closes the box from inside the box's own
 * Return callback.
 */
#include "CmdPassingTextEditor.h"
#include "FieldTestSupport.h"
#include "KeyEvents.h"

#include <gtest/gtest.h>

namespace
{
// Short names for the modifier flags, used to build key presses by hand for the rows that the
// commandKey helpers don't cover.
constexpr auto command = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

using fieldtest::flushMessages;

using testsupport::commandKeyOnWindows;
using testsupport::commandKeyOnX11;

// One row of the shortcut table; name is also the gtest test-name suffix, so each must be unique
// and a valid identifier.
struct ShortcutCase
{
    const char* name;
    juce::KeyPress key;
    // The value keyPressed must return: true when the box consumes the key, false when it must
    // travel on to the parent and host.
    bool handled;
    // Whether the text must come out as it was (a paste inserts whatever the clipboard holds).
    bool keepsText = true;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
std::ostream& operator<< (std::ostream& stream, const ShortcutCase& row)
{
    return stream << row.name;
}

class CommandShortcut : public ::testing::TestWithParam<ShortcutCase>
{
};

// Each row starts from the same box, so one row's effect can't leak into another.
TEST_P (CommandShortcut, OnlyEditingShortcutsStayInTheBox)
{
    const auto& row = GetParam();
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->setText ("1200", false);
    // The caret sits between "12" and "00", so a typed character, a word move or a word delete
    // would show up as changed text or a moved caret.
    editor->setCaretPosition (2);

    EXPECT_EQ (editor->keyPressed (row.key), row.handled);

    if (row.keepsText)
    {
        EXPECT_EQ (editor->getText(), "1200") << "neither a passed-on key nor a shortcut may type into the box";
    }

    // A key passed on must leave the box exactly as it was, caret included; handled keys may move
    // the caret, so they are not checked here.
    if (! row.handled)
    {
        EXPECT_EQ (editor->getCaretPosition(), 2);
    }
}

// The last lambda names each instance after its row, so a failure reads as, for example,
// CommandShortcut/saveOnX11.
INSTANTIATE_TEST_SUITE_P (
    CmdPassingTextEditor,
    CommandShortcut,
    ::testing::Values (
        // The editing shortcuts stay in the box in every form a platform delivers, also when the
        // fresh box has nothing to undo or redo: passed on, they would undo the plug-in.
        ShortcutCase { "selectAllOnX11", commandKeyOnX11 ('a'), true },
        ShortcutCase { "selectAllOnWindows", commandKeyOnWindows ('a'), true },
        ShortcutCase { "copyOnX11", commandKeyOnX11 ('c'), true },
        ShortcutCase { "copyOnWindows", commandKeyOnWindows ('c'), true },
        ShortcutCase { "pasteOnX11", commandKeyOnX11 ('v'), true, false },
        ShortcutCase { "pasteOnWindows", commandKeyOnWindows ('v'), true, false },
        ShortcutCase { "cutOnX11", commandKeyOnX11 ('x'), true },
        ShortcutCase { "cutOnWindows", commandKeyOnWindows ('x'), true },
        ShortcutCase { "undoOnX11", commandKeyOnX11 ('z'), true },
        ShortcutCase { "undoOnWindows", commandKeyOnWindows ('z'), true },
        ShortcutCase { "redoOnX11", commandKeyOnX11 ('y'), true },
        ShortcutCase { "redoOnWindows", commandKeyOnWindows ('y'), true },
        ShortcutCase { "redoWithShiftOnX11", commandKeyOnX11 ('z', shift), true },
        ShortcutCase { "redoWithShiftOnWindows", commandKeyOnWindows ('z', shift), true },
        // A platform that sends the letter itself as the character: the box must not type it.
        ShortcutCase { "undoWithTheLetter", juce::KeyPress ('z', command, 'z'), true },
        ShortcutCase { "wordBackspace", juce::KeyPress (juce::KeyPress::backspaceKey, command, 0), true, false },
        ShortcutCase { "wordLeft", juce::KeyPress (juce::KeyPress::leftKey, command, 0), true },
        ShortcutCase { "wordRight", juce::KeyPress (juce::KeyPress::rightKey, command, 0), true },
        ShortcutCase { "up", juce::KeyPress (juce::KeyPress::upKey, command, 0), true },
        ShortcutCase { "down", juce::KeyPress (juce::KeyPress::downKey, command, 0), true },
        // The host's shortcuts travel on, including keys a plain text box would act on.
        ShortcutCase { "saveOnX11", commandKeyOnX11 ('s'), false },
        ShortcutCase { "saveOnWindows", commandKeyOnWindows ('s'), false },
        ShortcutCase { "saveWithTheLetter", juce::KeyPress ('s', command, 's'), false },
        ShortcutCase { "quitOnX11", commandKeyOnX11 ('q'), false },
        ShortcutCase { "digit", juce::KeyPress ('1', command, '1'), false },
        ShortcutCase { "return", juce::KeyPress (juce::KeyPress::returnKey, command, 0), false },
        ShortcutCase { "home", juce::KeyPress (juce::KeyPress::homeKey, command, 0), false },
        ShortcutCase { "end", juce::KeyPress (juce::KeyPress::endKey, command, 0), false },
        ShortcutCase { "forwardDelete", juce::KeyPress (juce::KeyPress::deleteKey, command, 0), false },
        ShortcutCase { "space", juce::KeyPress (juce::KeyPress::spaceKey, command, ' '), false },
        // Without the command key the box types and edits as any text box.
        ShortcutCase { "plainLetter", juce::KeyPress ('k', {}, 'k'), true, false },
        ShortcutCase { "plainHome", juce::KeyPress (juce::KeyPress::homeKey), true }),
    [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

// Traces one edit history through the shortcuts: with the caret at 4, a word backspace removes
// "1200" and leaves " Hz"; undo restores "1200 Hz", and the Windows-form redo removes it again.
// The shift form of redo then has nothing left to redo, so the text stays " Hz".
TEST (CmdPassingTextEditor, EditingShortcutsActOnTheText)
{
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->setText ("1200 Hz", false);
    editor->setCaretPosition (4);

    ASSERT_TRUE (editor->keyPressed (commandKeyOnX11 ('a')));
    EXPECT_EQ (editor->getHighlightedText(), "1200 Hz");

    // Resetting the caret drops the select-all selection, so the word backspace removes only the
    // word before the caret, not the whole text.
    editor->setCaretPosition (4);
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, command, 0)));
    EXPECT_EQ (editor->getText(), " Hz");

    ASSERT_TRUE (editor->keyPressed (commandKeyOnX11 ('z')));
    EXPECT_EQ (editor->getText(), "1200 Hz");

    ASSERT_TRUE (editor->keyPressed (commandKeyOnWindows ('y')));
    EXPECT_EQ (editor->getText(), " Hz");

    ASSERT_TRUE (editor->keyPressed (commandKeyOnX11 ('z', shift)));
    EXPECT_EQ (editor->getText(), " Hz") << "nothing left to redo";

    // The return value isn't checked; the test only needs the letter to appear somewhere in the
    // text.
    editor->keyPressed (juce::KeyPress ('k', {}, 'k'));
    EXPECT_TRUE (editor->getText().contains ("k"));
}

//==============================================================================
struct CountingListener : juce::TextEditor::Listener
{
    // Counts Return notifications; a nonzero count after deletion would mean the queued call still
    // reached the listener.
    void textEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLosses; }

    int returns = 0;
    int focusLosses = 0;
};

// The box is added to an owner and has a listener, and a Return is pressed before it is closed.
// The owner must lose the child at once, the box must survive until the queue is flushed, and
// after the flush it must be gone with neither the Return nor a focus loss reported.
TEST (InlineTextEditorDeletion, LeavesTheOwnerAndItsListenerAtOnceAndIsDeletedLater)
{
    juce::Component owner;
    CountingListener listener;
    auto editor = mw::ui::makeCmdPassingTextEditor();
    editor->addListener (&listener);
    owner.addAndMakeVisible (*editor);
    // The SafePointer turns null when the component is deleted, so it observes the deletion
    // without owning the box.
    juce::Component::SafePointer<juce::Component> watch (editor.get());

    // A Return whose listener call is already queued when the box is closed.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The unique_ptr is moved in, so from here the box is reachable only through watch.
    mw::ui::deleteInlineTextEditorLater (std::move (editor), &listener);

    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_NE (watch.getComponent(), nullptr) << "deleted inside the caller's callback";

    // Runs the queued messages, which include both the pending Return notification and the
    // deferred deletion.
    flushMessages();

    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (listener.returns, 0);
    EXPECT_EQ (listener.focusLosses, 0);
}

// The usual case: the owner closes the box from inside the box's own Return callback, and the box
// still runs code of its own after that callback returns.
struct ClosingOwner : juce::Component, juce::TextEditor::Listener
{
    // The constructor registers the owner as listener and sets onReturnKey, so a Return reaches
    // both the listener and the lambda.
    ClosingOwner()
    {
        editor = mw::ui::makeCmdPassingTextEditor();
        editor->addListener (this);
        editor->onReturnKey = [this]
        { ++returnHandlersAfterListener; };
        addAndMakeVisible (*editor);
    }

    // editor is null once textEditorReturnKeyPressed has handed it off, so the listener is removed
    // only while the owner still holds the box.
    ~ClosingOwner() override
    {
        if (editor != nullptr)
            editor->removeListener (this);
    }

    // Hands the box off while its own Return notification is still running; moving it out nulls
    // the member, which the destructor relies on.
    void textEditorReturnKeyPressed (juce::TextEditor&) override
    {
        ++closes;
        mw::ui::deleteInlineTextEditorLater (std::move (editor), this);
    }

    std::unique_ptr<mw::ui::CmdPassingTextEditor> editor;
    int closes = 0;
    int returnHandlersAfterListener = 0;
};

// The Return's listener call runs during the flush, so the flush covers both the close and the
// deletion: afterwards the owner has closed once, lost its child and the box is gone.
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

// A null box and a null listener must each be accepted; the test passes when neither call nor the
// flush crashes.
TEST (InlineTextEditorDeletion, NoEditorIsNothingToDo)
{
    CountingListener listener;
    mw::ui::deleteInlineTextEditorLater (nullptr, &listener);
    mw::ui::deleteInlineTextEditorLater (std::make_unique<juce::TextEditor>(), nullptr);
    flushMessages();
}
} // namespace
