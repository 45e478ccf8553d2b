#include "EditorTestSupport.h"
#include "KeyEvents.h"
#include "MouseEvents.h"
#include "QuillmontAudioProcessorEditor.h"
#include "QuillmontContent.h"
#include "VirtualKeyboard.h"

#include <gtest/gtest.h>

// The editor's text boxes in a real window, with the frame's undo keys above them: keys arrive
// through the window's peer in the forms the platforms send, and from the display's own keyboard.

namespace
{
bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

const juce::String widthId { "Width 1" };

/** The plug-in's editor in a window with the keyboard focus, "Width 1" edited twice and the second
    edit undone: the plug-in has a step to undo and one to redo. */
class TextBoxOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "no display";

        editor = std::make_unique<QuillmontAudioProcessorEditor> (processor);
        ASSERT_TRUE (qmtest::showFocusedOnDisplay (*editor)) << "the window never got the keyboard focus";

        qmtest::editParameter (processor, widthId, 0.5f);
        qmtest::editParameter (processor, widthId, 0.25f);
        processor.getEditHistory().undo();
        ASSERT_FLOAT_EQ (width(), 0.5f);
    }

    void TearDown() override
    {
        editor.reset();
        testsupport::flushMessageLoop();
    }

    QuillmontContent& content() { return *editor->getQuillmontContent(); }

    /** Rests the pointer on a point of a component and clicks there once the component is the
        one under the pointer (the crossover fields fade in while the pointer is over their strip),
        all through the window's peer. */
    void clickWhenShown (juce::Component& component, juce::Point<int> local)
    {
        auto* peer = editor->getPeer();
        const auto at = editor->getLocalPoint (&component, local);
        const auto time = juce::Time::getMillisecondCounter();
        testsupport::movePointerTo (*editor, at.toFloat());
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
                                                       { return editor->getComponentAt (at) == &component; }))
            << "never shown under the pointer";
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time + 5);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {}, 0.0f, 0.0f, time + 40);
    }

    float width()
    {
        auto* parameter = processor.getValueTreeState().getParameter (widthId);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    QuillmontAudioProcessor processor;
    std::unique_ptr<QuillmontAudioProcessorEditor> editor;
};

/** One of the editor's text boxes: the component a click opens it on, where, and the box. */
struct BoxCase
{
    const char* name;
    juce::Component& (*field) (QuillmontContent&);
    juce::Point<int> (*clickPoint) (juce::Component&);
    juce::TextEditor* (*box) (juce::Component&);
};

std::ostream& operator<< (std::ostream& stream, const BoxCase& row)
{
    return stream << row.name;
}

juce::Point<int> centre (juce::Component& field)
{
    return field.getLocalBounds().getCentre();
}

const BoxCase boxCases[] {
    { "BandWidthField",
      [] (QuillmontContent& c) -> juce::Component&
      { return c.bandCards[0]->widthField; },
      centre,
      [] (juce::Component& field) -> juce::TextEditor*
      { return static_cast<mw::ui::ValueField&> (field).getTextEditor(); } },
    { "CrossoverField",
      [] (QuillmontContent& c) -> juce::Component&
      { return c.controlStrip.crossoverStrip.getFreqField (0); },
      centre,
      [] (juce::Component& field) -> juce::TextEditor*
      { return static_cast<mw::ui::FreqField&> (field).getTextEditor(); } },
    { "SpreadMonoLine",
      [] (QuillmontContent& c) -> juce::Component&
      { return c.controlStrip.crossoverStrip.getSpreadMonoLine(); },
      // The value text at the line's right end opens the box.
      [] (juce::Component& line)
      { return static_cast<qm::ui::MonoLine&> (line).getLabelBounds().getCentre().roundToInt(); },
      [] (juce::Component& line) -> juce::TextEditor*
      { return static_cast<qm::ui::MonoLine&> (line).getTextEditor(); } },
};

class EachTextBoxOnDisplay : public TextBoxOnDisplay, public ::testing::WithParamInterface<BoxCase>
{
};

/** Records the keys that reach a component and passes each on. */
struct KeyRecorder : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.push_back (key);
        return false;
    }

    std::vector<juce::KeyPress> keys;
};
} // namespace

// The undo and redo keys stay in an open box, which has nothing to undo yet; once the box is
// closed, Ctrl+Z is the plug-in's again.
TEST_P (EachTextBoxOnDisplay, UndoKeysStayInTheOpenBox)
{
    const auto& row = GetParam();
    auto& field = row.field (content());
    clickWhenShown (field, row.clickPoint (field));
    juce::Component::SafePointer<juce::TextEditor> box (row.box (field));
    ASSERT_NE (box.getComponent(), nullptr);
    ASSERT_TRUE (box->hasKeyboardFocus (false));
    const auto text = box->getText();
    auto* peer = editor->getPeer();
    constexpr auto shift = juce::ModifierKeys::shiftModifier;

    for (const auto& key : { testsupport::commandKeyOnX11 ('z'),
                             testsupport::commandKeyOnWindows ('z'),
                             testsupport::commandKeyOnX11 ('y'),
                             testsupport::commandKeyOnWindows ('y'),
                             testsupport::commandKeyOnX11 ('z', shift),
                             testsupport::commandKeyOnWindows ('z', shift) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_TRUE (peer->handleKeyPress (key));
        EXPECT_FLOAT_EQ (width(), 0.5f);
        ASSERT_NE (box.getComponent(), nullptr);
        EXPECT_TRUE (box->hasKeyboardFocus (false));
        EXPECT_EQ (box->getText(), text);
    }

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&box]
                                                   { return box == nullptr; }));
    EXPECT_TRUE (peer->handleKeyPress (testsupport::commandKeyOnX11 ('z')));
    EXPECT_FLOAT_EQ (width(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Editor, EachTextBoxOnDisplay, ::testing::ValuesIn (boxCases), [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });

// The whole road of a key: the display's keyboard, the window, the open box and the frame's undo
// keys above it. Typing into the box and undoing it acts on the text alone, and so does Ctrl+Z
// once the box has nothing left to undo.
TEST_F (TextBoxOnDisplay, UndoKeysFromTheKeyboardActOnTheOpenBoxOnly)
{
    testsupport::VirtualKeyboard keyboard;

    if (! keyboard.isAvailable())
        GTEST_SKIP() << "no keyboard through the display's test extension";

    // A first key to the window: the framework handles the window's focus event, which may still
    // wait in its queue, before this key, and that event would take the focus from an open box.
    {
        KeyRecorder windowKeys;
        editor->addKeyListener (&windowKeys);
        constexpr unsigned long f12 = 0xffc9;
        keyboard.type (f12);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&windowKeys]
                                                       { return ! windowKeys.keys.empty(); }))
            << "no key from the keyboard reached the window";
        editor->removeKeyListener (&windowKeys);
    }

    auto& field = content().bandCards[0]->widthField;
    clickWhenShown (field, field.getLocalBounds().getCentre());
    juce::Component::SafePointer<juce::TextEditor> box (field.getTextEditor());
    ASSERT_NE (box.getComponent(), nullptr);
    ASSERT_TRUE (box->hasKeyboardFocus (false));
    ASSERT_EQ (box->getText(), "50");

    KeyRecorder recorder;
    box->addKeyListener (&recorder);

    struct Stroke
    {
        const char* name;
        unsigned long keysym;
        bool control, shift;
        const char* text;
    };

    for (const auto& stroke : { Stroke { "7", '7', false, false, "7" },
                                Stroke { "Ctrl+Z", 'z', true, false, "50" },
                                Stroke { "Ctrl+Z with nothing to undo", 'z', true, false, "50" },
                                Stroke { "Ctrl+Y", 'y', true, false, "7" },
                                Stroke { "Ctrl+Shift+Z with nothing to redo", 'z', true, true, "7" } })
    {
        SCOPED_TRACE (stroke.name);
        const auto received = recorder.keys.size();
        keyboard.type (stroke.keysym, stroke.control, stroke.shift);
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
                                                       { return box == nullptr || recorder.keys.size() > received; }))
            << "the key never reached the box";
        ASSERT_NE (box.getComponent(), nullptr);

        EXPECT_EQ (recorder.keys.back().getModifiers().isCtrlDown(), stroke.control);
        EXPECT_EQ (box->getText(), juce::String (stroke.text));
        EXPECT_TRUE (field.isTextEditorOpen());
        EXPECT_FLOAT_EQ (width(), 0.5f);
    }

    box->removeKeyListener (&recorder);
}
