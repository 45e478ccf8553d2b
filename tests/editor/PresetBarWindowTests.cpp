#include "DefaultLookAndFeelScope.h"
#include "EditorTestSupport.h"
#include "LockMenuRow.h"
#include "PresetSaveDialog.h"
#include "QuillmontContent.h"

#include <gtest/gtest.h>

// The preset bar's menus and dialog as a user meets them: shown in real windows on the (virtual)
// display, written as images for people to look at.

namespace
{
bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

void writeScreenshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (QUILLMONT_SCREENSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

/** The content in a desktop window of its own, as the editor frame shows it at 100 %. */
class PresetBarOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "no display";

        lookAndFeel = mw::ui::DefaultLookAndFeelScope::acquire();
        processor.getPresetManager()->loadPreset ("Basic");
        content = std::make_unique<QuillmontContent> (processor, [] {});
        content->setTopLeftPosition (100, 100);
        content->addToDesktop (0);
        content->setVisible (true);
        // Menus close at once when the process is not the active application.
        content->getPeer()->grabFocus();
        EXPECT_TRUE (testsupport::waitUntilForegroundProcess()) << "the window never got the keyboard focus";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        content.reset();
        testsupport::flushMessageLoop();
        lookAndFeel.reset();
    }

    /** The desktop windows other than the content: open menus and dialogs. */
    std::vector<juce::Component*> otherWindows() const
    {
        std::vector<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != content.get() && window->isVisible())
                windows.push_back (window);

        return windows;
    }

    /** The content with a window drawn over it where it stands on the screen, cut to `area`. */
    juce::Image compose (juce::Component* window, juce::Rectangle<int> area)
    {
        auto image = content->createComponentSnapshot (content->getLocalBounds());

        if (window != nullptr)
        {
            juce::Graphics g (image);
            const auto offset = window->getScreenPosition() - content->getScreenPosition();
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds()), offset.x, offset.y);
        }

        return image.getClippedImage (area);
    }

    std::shared_ptr<mw::ui::DefaultLookAndFeelScope> lookAndFeel;
    QuillmontAudioProcessor processor;
    std::unique_ptr<QuillmontContent> content;
};

TEST_F (PresetBarOnDisplay, HeaderShowsThePresetAndItsPosition)
{
    EXPECT_EQ (content->presetNameButton.getButtonText(), "Basic");
    EXPECT_EQ (content->presetNameButton.counterText, "2 / 16");
    writeScreenshot (compose (nullptr, { 0, 0, 1040, 52 }), "preset-bar-header.png");
}

TEST_F (PresetBarOnDisplay, LockMenuStaysOpenWhileARowIsClicked)
{
    content->lockMenuButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return ! otherWindows().empty(); }));

    const auto windows = otherWindows();
    ASSERT_EQ (windows.size(), 1u);
    auto* menu = windows.front();
    // Opened under the lock menu button, at least as wide as a row.
    EXPECT_GE (menu->getScreenY(), content->lockMenuButton.getScreenBounds().getBottom() - 1);
    EXPECT_GE (menu->getWidth(), mw::ui::LockMenuRow::idealWidth);

    // A real click on the "Input" row, through the menu window's peer.
    mw::ui::LockMenuRow* input = nullptr;

    for (auto* child : menu->getChildren())
        for (auto* grandChild : child->getChildren())
            if (auto* row = dynamic_cast<mw::ui::LockMenuRow*> (grandChild); row != nullptr && row->label == "Input")
                input = row;

    ASSERT_NE (input, nullptr);
    auto* peer = menu->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto centre = menu->getLocalPoint (input, input->getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::getMillisecondCounter();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, {}, 0.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time + 10);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, {}, 0.0f, 0.0f, time + 60);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return content->lockMenuButton.lastLockCount == 1; }));
    // The menu stays open after the click: what the click posted runs, and so do several ticks of
    // the menu's own timer, any of which would close a menu whose item was taken as chosen.
    testsupport::flushMessageLoop();
    EXPECT_FALSE (testsupport::runMessageLoopUntil ([this]
                                                    { return otherWindows().empty(); },
                                                    150))
        << "the menu closed";

    EXPECT_EQ (processor.getPresetLocks(), 1);
    EXPECT_EQ (content->lockMenuButton.lastLockCount, 1);
    ASSERT_EQ (otherWindows().size(), 1u) << "the menu closed";

    writeScreenshot (compose (otherWindows().front(), { 0, 0, 800, 160 }), "preset-lock-menu.png");
}

TEST_F (PresetBarOnDisplay, PresetMenuOpensUnderTheNameAndADismissalChangesNothing)
{
    const auto changeCount = processor.getPresetManager()->changeCount;
    content->presetNameButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return ! otherWindows().empty(); }));

    const auto windows = otherWindows();
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_GE (windows.front()->getScreenY(), content->presetNameButton.getScreenBounds().getBottom() - 1);
    writeScreenshot (compose (windows.front(), { 0, 0, 1040, 426 }), "preset-menu.png");

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return otherWindows().empty(); }));
    EXPECT_EQ (processor.getPresetManager()->changeCount, changeCount);
    EXPECT_EQ (content->presetNameButton.getButtonText(), "Basic");
}

TEST_F (PresetBarOnDisplay, SaveDialogClosesWithTheEditor)
{
    // The dialog over the content, on a preset manager whose folder is a scratch folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("QuillmontSaveDialogWindow-" + juce::Uuid().toString());
    auto config = qm::PresetManager::makeConfig();
    config.presetsFolder = folder;
    qm::PresetManager presets (processor, config);
    presets.loadPreset ("Basic");
    int completions = 0;

    juce::Component::SafePointer<juce::AlertWindow> dialog (qm::ui::showSavePresetDialog (*content, presets, [&completions]
                                                                                          { ++completions; }));
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&dialog]
                                                   { return dialog != nullptr && dialog->isShowing(); }));
    ASSERT_NE (dialog, nullptr);
    // Centred over the editor.
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - content->getScreenBounds().getCentreX()), 2);

    writeScreenshot (compose (dialog.getComponent(), content->getLocalBounds()), "preset-save-dialog.png");

    content.reset();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_TRUE (otherWindows().empty());
    // Everything the closed dialog had posted has run: no completion arrives late.
    testsupport::flushMessageLoop();
    EXPECT_EQ (completions, 0);
    folder.deleteRecursively();
}
} // namespace
