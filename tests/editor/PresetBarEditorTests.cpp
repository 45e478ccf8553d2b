#include "AboutPanel.h"
#include "EditorTestSupport.h"
#include "QuillmontAudioProcessorEditor.h"
#include "QuillmontContent.h"

#include <gtest/gtest.h>

// The preset bar and the about panel inside the plug-in's editor, in a real window, driven through
// the window's peer as the windowing system drives it: clicks and keys take the framework's whole
// path of focus and key dispatch.

namespace
{
bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

class EditorOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "no display";

        processor.getPresetManager()->loadPreset ("Basic");
        processor.getEditHistory().clear();
        editor = std::make_unique<QuillmontAudioProcessorEditor> (processor);
        EXPECT_TRUE (qmtest::showFocusedOnDisplay (*editor)) << "the window never got the keyboard focus";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        testsupport::flushMessageLoop();
    }

    QuillmontContent& content() { return *editor->getQuillmontContent(); }

    /** Opens the about panel and waits until it holds the keyboard focus, which it takes on opening. */
    kelo::AboutPanel* openAbout()
    {
        editor->showAbout();

        const auto panelHasTheFocus = [this]
        {
            auto* panel = editor->getAboutPanel();
            return panel != nullptr && panel->hasKeyboardFocus (true);
        };

        EXPECT_TRUE (testsupport::runMessageLoopUntil (panelHasTheFocus));
        return editor->getAboutPanel();
    }

    /** Whether a desktop window other than the editor is shown: an open menu. */
    bool menuIsOpen() const
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != editor.get() && window->isVisible())
                return true;

        return false;
    }

    /** A click at a point of a component, through the editor window's peer. */
    void click (juce::Component& component, juce::Point<int> local)
    {
        auto* peer = editor->getPeer();
        const auto at = editor->getLocalPoint (&component, local).toFloat();
        const auto time = juce::Time::getMillisecondCounter();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time + 5);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time + 40);
    }

    void click (juce::Component& component) { click (component, component.getLocalBounds().getCentre()); }

    bool pressCtrlZ() { return editor->getPeer()->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); }

    void writeScreenshot (const juce::String& name)
    {
        const juce::File folder (QUILLMONT_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), stream));
    }

    /** Makes the processor a VST3 plug-in's, as the module makes it, and leaves the next ones alone. */
    struct MadeAsVst3
    {
        MadeAsVst3() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
    };

    struct BackToUndefined
    {
        BackToUndefined() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    MadeAsVst3 madeAsVst3;
    QuillmontAudioProcessor processor;
    BackToUndefined backToUndefined;
    std::unique_ptr<QuillmontAudioProcessorEditor> editor;
};

TEST_F (EditorOnDisplay, CtrlZStillUndoesAfterClickingAnyPresetBarButton)
{
    auto& c = content();

    struct Row
    {
        juce::Button* button;
        bool opensMenu;
    };

    for (const auto& [button, opensMenu] : { Row { &c.optionsButton, true }, Row { &c.undoButton, false }, Row { &c.redoButton, false }, Row { &c.previousButton, false }, Row { &c.nextButton, false }, Row { &c.presetNameButton, true }, Row { &c.lockMenuButton, true } })
    {
        qmtest::editParameter (processor, "Width 2", 0.3f);
        qmtest::editParameter (processor, "Width 2", 0.6f);
        click (*button);

        if (opensMenu)
        {
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                           { return menuIsOpen(); }))
                << button->getTitle();
            juce::PopupMenu::dismissAllActiveMenus();
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                           { return ! menuIsOpen(); }))
                << button->getTitle();
        }

        // Whatever the click posted (the menu's focus hand-back among it) has run.
        testsupport::flushMessageLoop();

        // A menu that opened took the focus while it was open; the button never has it.
        EXPECT_FALSE (button->hasKeyboardFocus (true)) << button->getTitle();

        const auto undoSteps = processor.getEditHistory().getUndoCount();
        ASSERT_GT (undoSteps, 0u);
        EXPECT_TRUE (pressCtrlZ()) << button->getTitle();
        EXPECT_EQ (processor.getEditHistory().getUndoCount(), undoSteps - 1) << button->getTitle();
    }
}

TEST_F (EditorOnDisplay, AboutPanelShowsTheProductAndLetsUndoThrough)
{
    auto* panel = openAbout();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getCardBounds(), juce::Rectangle<int> (290, 33, 460, 360));

    const auto& lines = panel->getInfo().lines;
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[2].text, "(c) 2026 Kelo Vanta");
    EXPECT_TRUE (lines[2].dim);

    writeScreenshot ("about-panel.png");

    qmtest::editParameter (processor, "Width 3", 0.4f);
    EXPECT_TRUE (pressCtrlZ());
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 0u);
    EXPECT_NE (editor->getAboutPanel(), nullptr);

    // At the smallest size the card shrinks to fit.
    editor->setWindowScale (0.75f);
    EXPECT_EQ (panel->getCardBounds(), juce::Rectangle<int> (160, 20, 460, 280));
}

TEST_F (EditorOnDisplay, AboutPanelLinksOpenWithoutClosingItAndAClickElsewhereCloses)
{
    auto* panel = openAbout();
    ASSERT_NE (panel, nullptr);
    std::vector<juce::String> opened;
    panel->openUrl = [&opened] (const juce::URL& url)
    { opened.push_back (url.toString (false)); };

    click (panel->webLink);
    click (panel->mailLink);
    // Whatever the link clicks posted has run (the panel closes through a posted call): it stays.
    testsupport::flushMessageLoop();
    EXPECT_EQ (opened, (std::vector<juce::String> { "https://kelovanta.example", "mailto:support@kelovanta.example" }));
    ASSERT_EQ (editor->getAboutPanel(), panel);

    click (*panel, panel->getCardBounds().getCentre());
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return editor->getAboutPanel() == nullptr; }));
}

TEST_F (EditorOnDisplay, AboutPanelCloseButtonCloses)
{
    ASSERT_NE (openAbout(), nullptr);

    click (editor->getAboutPanel()->closeButton);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return editor->getAboutPanel() == nullptr; }));
}
} // namespace
